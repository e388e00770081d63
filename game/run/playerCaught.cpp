/*
 * Turns a capture into a fixed run of steps. update watches three cause flags and starts the
 * matching coroutine; the coroutine freezes the player through caughtFirstStep, turns the view or
 * plays the death clip, and hands over to endDay through endTheDay, which also clears the causes.
 * sequenceRunning_ ties the two sides together: the first step raises it and update lowers it once
 * no cause is set. The last-time grab is the exception, as it stops at the death clip and never
 * reaches endTheDay.
 */
#include "run/playerCaught.h"

#include "audio/soundEffects.h"
#include "core/MyHelper.h"
#include "core/settings_keys.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/vorlaRestart.h"
#include "engine/camera.h"
#include "engine/settings_store.h"
#include "items/PickUp.h"
#include "player/CameraFollowExample.h"
#include "player/FPSControllerNEW.h"
#include "player/Footsteps.h"
#include "player/playerCrawl.h"
#include "player/playerInBeartrap.h"
#include "run/endDay.h"

using namespace eng;

void playerCaught::describe(Fields& f) {
    f.field("vorlaTakePlayer", vorlaTakePlayer);
    f.field("spiderBitePlayer", spiderBitePlayer);
    f.field("explodingPlayer", explodingPlayer);
    f.field("vorla", vorla);
    f.field("vorlaEye", vorlaEye);
    f.field("spiderPos", spiderPos);
    f.field("playerEye", playerEye);
    f.field("speed", speed);
    f.field("joystick", joystick);
    f.field("swipe", swipe);
    f.field("duckaKnapp", duckaKnapp);
    f.field("playerHukaKnapp", playerHukaKnapp);
    f.field("optionButton", optionButton);
    f.field("footstepScriptHolder", footstepScriptHolder);
    f.field("player", player);
    f.field("dooropener", dooropener);
    f.field("seeHolder", seeHolder);
    f.field("removeBar", removeBar);
    f.field("trapButton", trapButton);
    f.field("trapBar", trapBar);
    f.field("playerStop", playerStop);
    f.field("MainCam", MainCam);
    f.field("playerStopscript", playerStopscript);
    f.field("stopFOV", stopFOV);
    f.field("startFOV", startFOV);
    f.field("timer", timer);
    f.field("soundHolder", soundHolder);
    f.field("soundPlaying", soundPlaying);
    f.field("gameController", gameController);
    f.field("bedButton1", bedButton1);
    f.field("bedButton2", bedButton2);
    f.field("bedButton3", bedButton3);
    f.field("CoffinButton1", CoffinButton1);
    f.field("CoffinButton2", CoffinButton2);
    f.field("CarButton", CarButton);
    // Run as operations, these routines start directly, without the check of the causes in update.
    f.op("faceVorla", &playerCaught::faceVorla);
    f.op("fallingDead", &playerCaught::fallingDead);
    f.op("playerExplode", &playerCaught::playerExplode);
    f.op("faceSpider", &playerCaught::faceSpider);
}

// Looked up on every call and not cached. It can return null, so callers test the result.
EnemyAIVorla* playerCaught::enemy() const { return vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr; }

void playerCaught::update() {
    EnemyAIVorla* ai = enemy();
    // Out of every hiding place once the player object is back.
    if (player && player->activeSelf() && ai) {
        // Cleared on each update while the player object is active, so a hiding flag can last only
        // while that object is switched off.
        ai->playerHidingUnderBed = ai->playerHidingInCoffin = ai->playerHidingInCoffinBackyard = false;
        ai->playerHidingInCar = false;
        ai->hidingUnderBed1 = ai->hidingUnderBed2 = ai->hidingUnderBed3 = false;
        ai->hidingInCoffin4 = ai->hidingInCoffinBY = ai->hidingInCar = false;
    }

    // A sequence starts only when exactly one cause is set; a grab and a bite together count 2 and
    // start none.
    const int causes = int(vorlaTakePlayer) + int(spiderBitePlayer) + int(explodingPlayer);
    // Another sequence can start only after an update has seen no cause at all.
    if (causes == 0) sequenceRunning_ = false;
    if (causes == 1 && !sequenceRunning_) {
        if (vorlaTakePlayer) {
            startRoutine(faceVorla());
        } else if (spiderBitePlayer) {
            // Keeps the enemy's own attack out of a death she did not cause; endDay::morningState
            // lowers the flag again.
            if (ai) ai->dontHitPlayer = true;
            startRoutine(faceSpider());
        } else {
            if (ai) ai->dontHitPlayer = true;
            startRoutine(playerExplode());
        }
    }

    // Narrowing from 60 to 30 at 100 per second takes about 0.3 s. The last step may land a little
    // below 30. stopFOV then blocks further zooming until endDay clears it for the next capture.
    if (startFOV && !stopFOV && playerStop) {
        if (auto* cam = playerStop->getComponent<Camera>()) {
            cam->fieldOfView -= kZoomRate * deltaTime();
            if (cam->fieldOfView <= kZoomEnd) {
                stopFOV = true;
                startFOV = false;
            }
        }
    }
}

// The common start of all four sequences. Part of it is undone by endDay::morningState, which
// switches swipe, trapButton and the look script back on and lowers the playerTaken flags.
void playerCaught::caughtFirstStep() {
    sequenceRunning_ = true;
    if (footstepScriptHolder)
        if (auto* fs = footstepScriptHolder->getComponent<Footsteps>()) fs->stopwalk();
    if (player)
        if (auto* c = player->getComponent<FPSControllerNEW>()) c->freeze();
    for (Obj* o :
         {&joystick, &swipe, &duckaKnapp, &optionButton, &trapButton, &trapBar, &bedButton1, &bedButton2, &bedButton3})
        if (*o) (*o)->setActive(false);
    // The look script has to be off, or it could work against the turning of the view done here.
    if (playerStopscript) playerStopscript->setEnabled(false);
    if (removeBar) removeBar->setFillAmount(0);
    if (dooropener)
        if (auto* od = dooropener->getComponent<openDoors>()) od->playerTaken = true;
    if (seeHolder)
        if (auto* pu = seeHolder->getComponent<PickUp>()) {
            pu->playerTaken = true;
            pu->dropObject = true;  // the held item falls where the player stands
        }
}

// Used for the enemy and the spider only; a fall or an explosion leaves these buttons as they are.
void playerCaught::hideHidingButtons() {
    for (Obj* o : {&CoffinButton1, &CoffinButton2, &CarButton})
        if (*o) (*o)->setActive(false);
}

void playerCaught::turnView(const Obj& toward) {
    if (!playerEye || !toward) return;
    const Vec3 d = toward->position() - playerEye->position();
    // With the target practically at the eye, closer than 0.00001 units, there is no direction to
    // look in, so the view stays put.
    if (glm::dot(d, d) < 1e-10f) return;
    const float maxDegrees = glm::degrees(speed * deltaTime());
    playerEye->setRotation(rotateTowards(playerEye->rotation(), lookRotation(d), maxDegrees));
}

// `toward` is taken by value so that it lives in the coroutine across its waits. Without a target
// nothing turns, but the time still passes, so the callers' timing holds.
Routine playerCaught::turnFor(Obj toward, float seconds) {
    // Turns every frame until `seconds` of game time have passed.
    float t = 0;
    while (t < seconds) {
        co_await nextFrame();
        turnView(toward);
        t += deltaTime();
    }
}

void playerCaught::playDieClip() {
    if (!MainCam) return;
    // endDay rewinds this clip at a negative speed that stays on its state; without the reset the
    // next death would play backwards.
    if (ClipState* s = MyHelper::AnimState(MainCam.get(), "PlayerDie")) s->speed = 1;
    MyHelper::CrossFade(MainCam.get(), "PlayerDie");
}

// The causes are cleared before the controller is tested, so they fall even when no day's end can
// be started. The routine runs on endDay and not on this component, because it switches the player
// object off on its way.
void playerCaught::endTheDay() {
    vorlaTakePlayer = spiderBitePlayer = explodingPlayer = false;
    if (!gameController) return;
    if (auto* ed = gameController->getComponent<endDay>()) ed->startRoutine(ed->EndDay());
}

Routine playerCaught::faceVorla() {
    caughtFirstStep();
    hideHidingButtons();
    if (gameController)
        if (auto* overlay = gameController->getComponent<playerInBeartrap>()) overlay->playerHit();
    // soundPlaying is raised only when there is a component to play the sound, and it then holds
    // off a repeat until endDay lowers it.
    if (!soundPlaying && soundHolder)
        if (auto* sfx = soundHolder->getComponent<soundEffects>()) {
            soundPlaying = true;
            // A setting that was never stored reads as 0 and gives the normal sound.
            if (engine().settings().getInt(keys::NightMareOnOff, 0) == 1)
                sfx->playerCaughtNightmare();
            else
                sfx->playerCaught();
        }
    EnemyAIVorla* ai = enemy();
    // Leaving here skips endTheDay, so the cause and sequenceRunning_ both stay set and update
    // does not start the grab again.
    if (ai && ai->playerCaughtLastTime) {
        // No next day: the view drops to the floor and stays there.
        co_await turnFor(vorlaEye, kLastTimeDelay);
        if (playerStop)
            if (auto* cam = playerStop->getComponent<Camera>()) cam->fieldOfView = 60;
        playDieClip();
        co_return;
    }
    co_await turnFor(vorlaEye, kCaughtDelay);
    endTheDay();
    // The player sees who caught him: the view goes on turning to her face and stays on it
    // until the end of the day has faded the screen to black.
    co_await turnFor(vorlaEye, kHoldOnHer);
}

// A fall or an explosion has no attacker to look at, so the death clip starts at once, after the
// player has been stood up from a crouch.
void playerCaught::dieAfterFallOrBlast() {
    caughtFirstStep();
    if (gameController)
        if (auto* overlay = gameController->getComponent<playerInBeartrap>()) overlay->playerStuck();
    if (playerHukaKnapp)
        if (auto* crawl = playerHukaKnapp->getComponent<playerCrawl>()) crawl->standUp();
    playDieClip();
    EnemyAIVorla* ai = enemy();
    // vorlaRestart is told of the death only if she is lying as a ragdoll at that moment.
    if (ai && ai->ragdollSpawn && gameController)
        if (auto* back = gameController->getComponent<vorlaRestart>()) back->playerFallDead = true;
}

Routine playerCaught::fallingDead() {
    dieAfterFallOrBlast();
    co_await wait(kCaughtDelay);
    endTheDay();
}

// The same steps as a fall, but started by update. explodingPlayer stays set through the 0.2 s
// wait until endTheDay clears it.
Routine playerCaught::playerExplode() {
    dieAfterFallOrBlast();
    co_await wait(kCaughtDelay);
    endTheDay();
}

Routine playerCaught::faceSpider() {
    caughtFirstStep();
    hideHidingButtons();
    soundPlaying = true;  // the spider brings its own sound
    EnemyAIVorla* ai = enemy();
    // Here the last capture only adds the death clip; the turn to the spider and endTheDay follow
    // in either case.
    if (ai && ai->playerCaughtLastTime) playDieClip();
    co_await turnFor(spiderPos, kCaughtDelay);
    endTheDay();
}
