#pragma once
// The enemy's return after a knock-out, on the game controller. The ragdoll's fader sets the out
// time (`setTime` for the arrow, the car and the sauna, `setTime2` for the shot) and a pending
// flag; when the time has run out (or at once when the player died) she comes back at one of the
// four start positions with every knock-out flag cleared.
#include "engine/engine.h"

class vorlaRestart : public eng::Behaviour {
    ENGINE_COMPONENT(vorlaRestart)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    Obj Vorla;  // her root, with EnemyAIVorla
    Obj VorlaBody, VorlaEyeLock;
    Obj VorlaStartPos1, VorlaStartPos2, VorlaStartPos3, VorlaStartPos4;
    float timerCount = 0;
    bool startTimer = false;      // a return is pending (arrow, car, sauna)
    bool startTimer2 = false;     // a return is pending (shot)
    float RandomNR = 0;           // the last start-position draw, 1..4
    bool playerFallDead = false;  // return at once

    void describe(eng::Fields& f) override;
    void update() override;
    /// Out time after an arrow, the car or the sauna, by the stored level.
    void setTime();
    /// Out time after a shot, by the stored level.
    void setTime2();
    /// Clears every knock-out flag on her.
    void noArrow();
    /// Seconds of out time per level; negative: the level keeps whatever timerCount holds.
    static float outTime(int diffData, bool shot);

private:
    void bringBack();
};
