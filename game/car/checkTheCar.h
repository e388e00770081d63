#pragma once
// The car's state on the game controller: the repairs the held items make, the fuel, the key in the
// hand, the engine and which run the car offers next. The start button asks it to start the engine;
// the crash sensors and the drive buttons keep the run state; the enemy reads whether the car moves
// before she looks into it.
#include <string>

#include "core/hint_timer.h"
#include "engine/engine.h"
#include "engine/ui.h"

class carDriveButton;

class checkTheCar : public eng::Behaviour {
    ENGINE_COMPONENT(checkTheCar)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    /// The cylinder head holds with exactly this many screws fastened.
    static constexpr float kScrews = 6.0f;

    Obj vorla;  // has EnemyAIVorla
    bool batteryOK = false, topplockOK = false, sparkplugOK = false, fuelOK = false;
    bool playerHaveCarKey = false;  // the car key is in the hand
    float topplocksskruvar = 0;     // cylinder-head screws fastened
    Obj startButton, forwardButton, reverseButton;
    bool forwardOK = false, reverseOK = false;  // the run offered next, written by the crash sensors
    bool engineOn = false;                      // the engine runs (getting out of the car stops it)
    Obj engineStartSound, engineOnSound;
    Obj canNotStartCarText, needCarKeyText;
    bool textTimerOnOff = false;
    float textTimer = 0;
    bool carMoving = false;  // a run is under way

    void describe(eng::Fields& f) override;
    void update() override;
    /// The start button: with every repair made, the tank filled and the key in the hand the engine
    /// starts and the next run's button shows; else a hint says what is missing.
    void startCar();
    /// The engine start: the starter, she hears it, and 0.6 s later the engine runs.
    eng::Routine startEngine();
    /// Whether everything but the key is done.
    bool repaired() const;

    /// Physics steps a run's clip may have stood still before the run counts as ended without a
    /// crash (a sensor's enter comes in the step after the clip's last pose).
    static constexpr int kStepsAfterClip = 3;
    /// Watches the run just started with `clip` on `car`: a crash sensor ends it (clearing
    /// carMoving); a clip that stops with the car still moving ends it through `by`.
    void watchRun(const Obj& car, const std::string& clip, carDriveButton* by);
    void fixedUpdate() override;

private:
    void showHint(const Obj& text);
    Obj m_runCar;
    std::string m_runClip;  // the run under way, empty when none
    eng::Ref<carDriveButton> m_runBy;
    int m_stillSteps = 0;
};

/// The start button's press handler.
class startTheCar : public eng::Behaviour {
    ENGINE_COMPONENT(startTheCar)
public:
    eng::Ref<eng::SceneObject> gameController;  // has checkTheCar
    eng::Ref<eng::Button> btn1;

    void describe(eng::Fields& f) override;
    void start() override;
    void TaskOnClick();
};
