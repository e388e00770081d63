#pragma once
// The player's "caught" sequences (on the player), one per cause: the enemy's grab, a deadly
// fall, an explosion and the spider's bite. Each freezes the player, hides the controls, drops
// the held item, turns the view to the attacker where there is one, and 0.2 s later hands the
// end of the day to `endDay.EndDay` on the game controller.
#include "engine/engine.h"
#include "engine/ui.h"

class CameraFollowExample;

class playerCaught : public eng::Behaviour {
    ENGINE_COMPONENT(playerCaught)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    // Causes, set by the starters and cleared by the sequence 0.2 s later.
    bool vorlaTakePlayer = false;   // the enemy grabs the player
    bool spiderBitePlayer = false;  // the spider's bite
    bool explodingPlayer = false;   // the explosion trap
    // Where the view turns.
    Obj vorla;  // the enemy's root, has EnemyAIVorla
    Obj vorlaEye, spiderPos, playerEye;
    float speed = 0;  // turn rate of the view, radians per second
    // Controls hidden during the sequence.
    Obj joystick, swipe, duckaKnapp;
    Obj playerHukaKnapp;  // the crouch button, has playerCrawl
    Obj optionButton;
    Obj footstepScriptHolder;  // has Footsteps
    Obj player;                // has FPSControllerNEW
    Obj dooropener;            // has openDoors
    Obj seeHolder;             // has PickUp
    eng::Ref<eng::Image> removeBar;
    Obj trapButton, trapBar;
    Obj playerStop;                                  // "Main Camera", its camera zooms in
    Obj MainCam;                                     // its clip player has "PlayerDie"
    eng::Ref<CameraFollowExample> playerStopscript;  // the look control
    bool stopFOV = false;
    bool startFOV = false;  // set with a grab: the view narrows
    float timer = 0;
    Obj soundHolder;            // has soundEffects
    bool soundPlaying = false;  // the capture sound played for this capture
    Obj gameController;         // has endDay, playerInBeartrap, vorlaRestart
    Obj bedButton1, bedButton2, bedButton3, CoffinButton1, CoffinButton2, CarButton;

    static constexpr float kCaughtDelay = 0.2f;    // from the first step to the end of the day
    static constexpr float kLastTimeDelay = 0.8f;  // to the death clip when there is no next day
    /// After the day's end has started: its 2 s wait and 0.8 s fade to black, and a frame more.
    static constexpr float kHoldOnHer = 2.85f;
    static constexpr float kZoomRate = 100;  // field of view per second
    static constexpr float kZoomEnd = 30;

    void describe(eng::Fields& f) override;
    void update() override;

    eng::Routine faceVorla();
    /// A deadly fall (started directly by the movement).
    eng::Routine fallingDead();
    eng::Routine playerExplode();
    eng::Routine faceSpider();

private:
    // One sequence per capture: a cause flag stays set for 0.2 s, and a sequence started on each
    // of those frames would turn the view that many times as fast and repeat every call.
    bool sequenceRunning_ = false;

    void caughtFirstStep();
    void hideHidingButtons();
    void turnView(const Obj& toward);
    void playDieClip();
    void dieAfterFallOrBlast();
    eng::Routine turnFor(Obj toward, float seconds);
    void endTheDay();
    class EnemyAIVorla* enemy() const;
};
