/*
 * Decides which extra locks the main door carries, and runs the escape once all of them are gone.
 * Each frame the stored difficulty and extra-locks option are read, and a one-shot flag per
 * difficulty keeps the setup from repeating. Putting a lock on also sets its "placed" flag, which
 * is what makes allLocksGone() ask for that lock. The coroutine openExitdoor() tests this, then
 * either shows the hint or freezes the game's controls and loads the end scene after a wait. A
 * small key counter that logs its value sits at the end.
 */
#include "run/CheckExitDoor.h"

#include "audio/soundEffects.h"
#include "core/difficulty.h"
#include "core/refs.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/mesh_renderer.h"
#include "run/enemy_body.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "items/PickUp.h"
#include "player/CameraFollowExample.h"
#include "player/FPSControllerNEW.h"
#include "player/Footsteps.h"

using namespace eng;
using game::setActive;

void CheckExitDoor::describe(Fields& f) {
    f.field("lampa1ok", lampa1ok);
    f.field("lampa2ok", lampa2ok);
    f.field("planka1Bort", planka1Bort);
    f.field("planka2Bort", planka2Bort);
    f.field("hangLockBort", hangLockBort);
    f.field("DpadlockBort", DpadlockBort);
    f.field("batteryLockOk", batteryLockOk);
    f.field("extremeLockOk", extremeLockOk);
    f.field("extraLockPlaced", extraLockPlaced);
    f.field("extraLockHardPlaced", extraLockHardPlaced);
    f.field("extraLockExtremePlaced", extraLockExtremePlaced);
    f.field("extraLock", extraLock);
    f.field("extraLockHard", extraLockHard);
    f.field("extraLockExtreme", extraLockExtreme);
    f.field("padlockCodePL1", padlockCodePL1);
    f.field("padlockCodePL2", padlockCodePL2);
    f.field("padlockCodePL3", padlockCodePL3);
    f.field("padlockCodePL4", padlockCodePL4);
    f.field("padlockCodePL5", padlockCodePL5);
    f.field("battery1", battery1);
    f.field("battery2", battery2);
    f.field("battery3", battery3);
    f.field("battery4", battery4);
    f.field("battery5", battery5);
    f.field("easyDiff", easyDiff);
    f.field("normalDiff", normalDiff);
    f.field("hardDiff", hardDiff);
    f.field("extremeDiff", extremeDiff);
    f.field("practiseDiff", practiseDiff);
    f.field("blackScreenTexture", blackScreenTexture);
    f.field("Vorla", Vorla);
    f.field("VorlaSkin", VorlaSkin);
    f.field("VorlaBone", VorlaBone);
    f.field("player", player);
    f.field("playerStop", playerStop);
    f.field("playerStopscript", playerStopscript);
    f.field("swipe", swipe);
    f.field("footstepScriptHolder", footstepScriptHolder);
    f.field("joystick", joystick);
    f.field("crouchButton", crouchButton);
    f.field("removeBar", removeBar);
    f.field("trapButton", trapButton);
    f.field("trapBar", trapBar);
    f.field("dooropener", dooropener);
    f.field("seeHolder", seeHolder);
    f.field("soundHolder", soundHolder);
    f.field("CantopenDoorYetText", CantopenDoorYetText);
    f.field("gameController", gameController);
    // The escape finds the camera and its look control itself.
    f.looksUp("Main Camera", "playerStop");
    f.optional("playerStopscript");
    f.op("openExitdoor", &CheckExitDoor::openExitdoor);
    f.op("ExtralockTimer", &CheckExitDoor::ExtralockTimer);
    f.op("ExtralockTimerHard", &CheckExitDoor::ExtralockTimerHard);
}

void CheckExitDoor::update() { setUpLevel(); }

// Runs every frame, and the guards are separate for each difficulty. If the stored level changed
// during a run, the new level's locks would be added to those already on, since nothing here takes
// a lock off.
void CheckExitDoor::setUpLevel() {
    const int level = storedInt(engine(), keys::DiffData);
    // Any stored value other than 1 counts as off.
    const bool extraLocks = storedInt(engine(), keys::twoLocksOnOff) == 1;
    switch (level) {
        case difficulty::Easy:
            // Easy asks again every frame until the option is on, then puts all three on at once.
            if (easyDiff || !extraLocks) return;
            easyDiff = true;
            ExtralockTimerHard();
            ExtralockExtreme();
            ExtralockTimer();
            return;
        case difficulty::Normal:
        case difficulty::Practice: {
            // The reference lets both difficulties share this code while each sets its own flag.
            bool& done = level == difficulty::Normal ? normalDiff : practiseDiff;
            if (done) return;
            // Set on the first pass whether or not the option is on, so switching the option on
            // later adds nothing here, unlike on Easy.
            done = true;
            ExtralockTimer();
            if (extraLocks) {
                ExtralockTimerHard();
                ExtralockExtreme();
            }
            if (level == difficulty::Practice) hideEnemy();
            return;
        }
        case difficulty::Hard:
            if (hardDiff) return;
            hardDiff = true;
            ExtralockTimer();
            ExtralockTimerHard();
            if (extraLocks) ExtralockExtreme();
            return;
        case difficulty::Extreme:
            if (extremeDiff) return;
            extremeDiff = true;
            ExtralockTimer();
            ExtralockTimerHard();
            ExtralockExtreme();
            return;
        default: return;  // another stored level puts no extra lock on
    }
}

int CheckExitDoor::cluePlace() {
    // The result is 1-based and callers subtract 1 to index their arrays. A stored 2 gives place
    // 3, index 2, so the code lies at padlockCodePL3 and the battery at battery3.
    const int stored = storedInt(engine(), keys::randomNR);
    if (stored >= 1 && stored <= 5) return stored == 5 ? 1 : stored + 1;
    // Outside 1..5 the run still needs the code and the battery somewhere.
    if (drawnPlace_ == 0) {
        // A drawnPlace_ of 0 means nothing has been drawn yet. Keeping the draw gives the code and
        // the battery the same place number and logs the warning once.
        drawnPlace_ = engine().random().randomInt(1, 5);
        logWarn("CheckExitDoor: settings \"", keys::randomNR, "\" holds ", stored,
                ", outside 1..5; the clues lie at place ", drawnPlace_, " this run");
    }
    return drawnPlace_;
}

void CheckExitDoor::ExtralockTimer() {
    // From here on allLocksGone() also needs DpadlockBort.
    extraLockPlaced = true;
    setActive(extraLock, true);
    const Obj* places[] = {&padlockCodePL1, &padlockCodePL2, &padlockCodePL3, &padlockCodePL4, &padlockCodePL5};
    setActive(*places[cluePlace() - 1], true);
}

void CheckExitDoor::ExtralockTimerHard() {
    extraLockHardPlaced = true;
    setActive(extraLockHard, true);
    const Obj* places[] = {&battery1, &battery2, &battery3, &battery4, &battery5};
    setActive(*places[cluePlace() - 1], true);
}

void CheckExitDoor::ExtralockExtreme() {
    // This lock has no clue place to show, so cluePlace() is not asked.
    extraLockExtremePlaced = true;
    setActive(extraLockExtreme, true);
}

void CheckExitDoor::hideEnemy() {
    // Her whole body, not only the skin: every part she is drawn with.
    game::hideEnemyWhole(Vorla, VorlaBone);
    // The skin is handled apart from the body: its renderer is switched off, while the object
    // itself is not deactivated here.
    if (VorlaSkin)
        if (auto* r = VorlaSkin->getComponent<MeshRenderer>()) r->setEnabled(false);
}

bool CheckExitDoor::allLocksGone() const {
    // An extra lock that was not put on passes whatever its own flag says. On Normal with the
    // option off, just extraLockPlaced is true, so the five basic flags and DpadlockBort decide,
    // and batteryLockOk and extremeLockOk do not matter.
    return lampa1ok && lampa2ok && planka1Bort && planka2Bort && hangLockBort && (!extraLockPlaced || DpadlockBort) &&
           (!extraLockHardPlaced || batteryLockOk) && (!extraLockExtremePlaced || extremeLockOk);
}

Routine CheckExitDoor::openExitdoor() {
    if (!allLocksGone()) {
        setActive(CantopenDoorYetText, true);
        if (auto* pu = game::on<PickUp>(seeHolder)) {
            // The timer goes back to 0 on every refused try, whatever it had reached.
            pu->textTimerOnOff = true;
            pu->textTimer = 0;
        }
        co_return;
    }
    // Everything in escape() is started before the wait, so the controls are already gone while
    // the coroutine sleeps.
    escape();
    // Must outlast the fade: the black comes up within 0.1 s, which leaves about 4.9 s of the 5 s
    // before the scene changes.
    co_await wait(kToEndScene);
    engine().loadScene("EndScene");
}

// Component lookups are tested one by one, so an object lacking its component skips its own step
// and the rest of the escape still runs.
void CheckExitDoor::escape() {
    // 1. The camera and its look control.
    playerStop = engine().find("Main Camera");
    // Both fields are overwritten here, so values set earlier are not used; without a camera the
    // look control becomes null and is skipped below.
    playerStopscript = playerStop ? playerStop->getComponent<CameraFollowExample>() : nullptr;
    // 2. Nobody moves.
    if (auto* ai = game::on<EnemyAIVorla>(Vorla)) ai->setEnabled(false);
    if (auto* fs = game::on<Footsteps>(footstepScriptHolder)) fs->stopwalk();
    // Movement is stopped by zeroing all three speeds; the controller component itself stays
    // enabled here.
    if (auto* c = game::on<FPSControllerNEW>(player)) c->forwardSpeed = c->backwardSpeed = c->sidestepSpeed = 0;
    if (playerStopscript) playerStopscript->setEnabled(false);
    // 3. The controls go.
    for (const Obj* o : {&swipe, &joystick, &crouchButton, &trapButton, &trapBar}) setActive(*o, false);
    if (removeBar) removeBar->setFillAmount(0);
    // The same flag is set on two components, the door opener here and PickUp below.
    if (auto* od = game::on<openDoors>(dooropener)) od->playerTaken = true;
    if (auto* pu = game::on<PickUp>(seeHolder)) pu->playerTaken = true;
    // 4. The door opens and the screen goes black.
    if (auto* sfx = game::on<soundEffects>(soundHolder)) sfx->openExitDoor();
    if (blackScreenTexture) blackScreenTexture->crossFadeAlpha(1, kBlackSeconds, false);
}

void CountKeys::describe(Fields& f) {
    f.field("keys", keys);
    f.field("keyCounterParent", keyCounterParent);
    f.optional("keyCounterParent");
    f.op("countUpkeys", &CountKeys::countUpkeys);
    f.op("countDownkeys", &CountKeys::countDownkeys);
}

// The count has no lower limit: countDownkeys() at 0 gives -1, and that is what gets logged.
void CountKeys::update() { logInfo("CountKeys: ", keys); }
