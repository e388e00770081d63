#pragma once
// The main door's locks (on the game controller). When the run starts it puts on the extra locks
// the difficulty and the extra-locks option ask for, each with its code or battery place; every
// lock flag is set by the held item's use on its target. Tried with the house key, the door
// either refuses with a hint or lets the player out: the controls freeze, the door sound plays,
// the screen goes black and the escape scene follows.
#include "engine/engine.h"
#include "engine/ui.h"

class CameraFollowExample;

class CheckExitDoor : public eng::Behaviour {
    ENGINE_COMPONENT(CheckExitDoor)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    // The locks, all false at the start of a run and never cleared during it.
    bool lampa1ok = false, lampa2ok = false;        // the two lamps (their cables cut)
    bool planka1Bort = false, planka2Bort = false;  // the two planks, counted as each falls
    bool hangLockBort = false;                      // the hanging lock
    bool DpadlockBort = false;                      // the code padlock
    bool batteryLockOk = false;                     // the battery lock
    bool extremeLockOk = false;                     // the extreme lock's lever
    bool extraLockPlaced = false;                   // the code padlock was put on the door
    // Which of the other two extra locks were put on: the door asks for what the run put on.
    bool extraLockHardPlaced = false, extraLockExtremePlaced = false;

    // The extra locks and their clue places.
    Obj extraLock, extraLockHard, extraLockExtreme;
    Obj padlockCodePL1, padlockCodePL2, padlockCodePL3, padlockCodePL4, padlockCodePL5;
    Obj battery1, battery2, battery3, battery4, battery5;

    // One-shot guards of the level setup.
    bool easyDiff = false, normalDiff = false, hardDiff = false, extremeDiff = false, practiseDiff = false;

    // The escape.
    eng::Ref<eng::Image> blackScreenTexture;
    Obj Vorla, VorlaSkin, VorlaBone;
    Obj player;  // has FPSControllerNEW
    Obj playerStop;
    eng::Ref<CameraFollowExample> playerStopscript;
    Obj swipe, footstepScriptHolder, joystick, crouchButton;
    eng::Ref<eng::Image> removeBar;
    Obj trapButton, trapBar;
    Obj dooropener;   // has openDoors
    Obj seeHolder;    // has PickUp
    Obj soundHolder;  // has soundEffects
    Obj CantopenDoorYetText, gameController;

    static constexpr float kBlackSeconds = 0.1f;
    static constexpr float kToEndScene = 5.0f;

    void describe(eng::Fields& f) override;
    void update() override;

    /// The door tried with the house key: the hint while a lock is left, else the escape.
    eng::Routine openExitdoor();
    /// Puts the code padlock on the door and shows its code at one place.
    void ExtralockTimer();
    /// Puts the battery lock on the door and lays its battery at one place.
    void ExtralockTimerHard();
    /// Puts the extreme lock on the door.
    void ExtralockExtreme();
    /// Every lock the run put on is gone.
    bool allLocksGone() const;
    /// The clue place number (1..5) the stored layout picks: "randomNR" n shows place n + 1
    /// (5 shows place 1). A stored value outside 1..5 still picks one, drawn once for the run.
    int cluePlace();

private:
    void setUpLevel();
    void hideEnemy();
    void escape();
    int drawnPlace_ = 0;
};

/// A key counter nobody in the house calls yet: it writes its count to the log every frame.
class CountKeys : public eng::Behaviour {
    ENGINE_COMPONENT(CountKeys)
public:
    int keys = 0;
    eng::Ref<eng::SceneObject> keyCounterParent;

    void describe(eng::Fields& f) override;
    void update() override;
    void countUpkeys() { ++keys; }
    void countDownkeys() { --keys; }
};
