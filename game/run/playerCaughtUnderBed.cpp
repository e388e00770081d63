/*
 * Ends the day of a player caught under a bed as one timed coroutine. EndDayUnderBed silences the
 * chase music, fades to black and does the resetting behind the dark screen, calling the dayend
 * helpers for the steps on music, positions, morning and traps. The drop of the held item is a
 * handshake through flags on other components: they go up, one short wait passes, they come down.
 * resetBedViews runs on both sides of that wait, and the morning is started only once player and
 * enemy are back in place.
 */
#include "core/refs.h"
#include "run/playerCaughtUnderBed.h"

#include "core/MyHelper.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "items/PickUp.h"
#include "player/CameraFollowExample.h"
#include "enemy/sight_triggers.h"
#include "player/bedEyes.h"
#include "player/hidingPlaces.h"
#include "run/endDay.h"

using namespace eng;

using game::setActive;

// The registered names are string literals apart from the members, so renaming a member leaves its
// name here as it was.
void playerCaughtUnderBed::describe(Fields& f) {
    f.field("blackScreenTexture", blackScreenTexture);
    f.field("daysCountHolder", daysCountHolder);
    f.field("playerBedAnim", playerBedAnim);
    f.field("playerInBedCam", playerInBedCam);
    f.field("Vorla", Vorla);
    f.field("Player", Player);
    f.field("PlayerStartPos", PlayerStartPos);
    f.field("VorlaStartPos", VorlaStartPos);
    f.field("playerCam", playerCam);
    f.field("playerHead", playerHead);
    f.field("joystick", joystick);
    f.field("joystickTexture", joystickTexture);
    f.field("joystickRingTexture", joystickRingTexture);
    f.field("crouchButton", crouchButton);
    f.field("optionButton", optionButton);
    f.field("mittPrick", mittPrick);
    f.field("furnitureHolder", furnitureHolder);
    f.field("allBedButtons", allBedButtons);
    f.field("DoorHolder", DoorHolder);
    f.field("PickUpHolder", PickUpHolder);
    f.field("dropButtonHolder", dropButtonHolder);
    f.field("shootButtonHolder", shootButtonHolder);
    f.field("dropButton", dropButton);
    f.field("soundHolder2", soundHolder2);
    f.field("teddyMusicHolder", teddyMusicHolder);
    f.field("vorlaHuntMusicHolder", vorlaHuntMusicHolder);
    f.field("bastuSteamHolder", bastuSteamHolder);
    f.field("spraySoundholder", spraySoundholder);
    f.field("remoteAndSprayButtonParent", remoteAndSprayButtonParent);
    f.field("bedCam1Holder", bedCam1Holder);
    f.field("bedCam2Holder", bedCam2Holder);
    f.field("bedCam3Holder", bedCam3Holder);
    f.field("bedCam1", bedCam1);
    f.field("bedCam2", bedCam2);
    f.field("bedCam3", bedCam3);
    f.field("bedButton1", bedButton1);
    f.field("bedButton2", bedButton2);
    f.field("bedButton3", bedButton3);
    f.field("playerStop", playerStop);
    f.field("playerStopscript", playerStopscript);
    f.field("beartraps", beartraps);
    f.op("EndDayUnderBed", &playerCaughtUnderBed::EndDayUnderBed);
    f.op("beartrapDestroy", &playerCaughtUnderBed::beartrapDestroy);
    f.looksUp("Main Camera", "playerStop");
    f.optional("playerStopscript");  // playerStop's camera, taken at start
    f.optional("beartraps");         // gathered by tag when the day ends
}

// The trap list is handed over as the member itself. The method is also registered as an
// operation, so it can be called apart from the end of the day.
void playerCaughtUnderBed::beartrapDestroy() { dayend::destroyBeartraps(engine(), beartraps); }

// Doors and pick-up carry separate copies of the flag, so both are written here to keep them
// equal. A holder that is empty or lacks its component is skipped without affecting the other.
void playerCaughtUnderBed::setTaken(bool taken) {
    if (DoorHolder)
        if (auto* od = DoorHolder->getComponent<openDoors>()) od->playerTaken = taken;
    if (PickUpHolder)
        if (auto* pu = PickUpHolder->getComponent<PickUp>()) pu->playerTaken = taken;
}

// Works through two tables, views first and then buttons, and touches only entries whose object is
// switched on. A second call therefore passes over everything the first one switched off.
void playerCaughtUnderBed::resetBedViews() {
    struct View {
        Obj* holder;
        Obj* cam;
        // Each bed has its own component type, so a row carries a captureless lambda that does the
        // typed lookup and returns the shared base.
        BedEyesBase* (*eyes)(SceneObject&);
        // Local yaw in degrees that the bed camera is turned back to; pitch and roll become 0. The
        // third bed's 270 is the same heading as the first bed's -90.
        float yaw;
    };
    // Rows point at the Ref members instead of copying them, so the references are read as they
    // stand at the time of the call.
    const View views[] = {
        {&bedCam1Holder, &bedCam1, [](SceneObject& o) -> BedEyesBase* { return o.getComponent<bedEyes>(); }, -90},
        {&bedCam2Holder, &bedCam2, [](SceneObject& o) -> BedEyesBase* { return o.getComponent<bedEyes2>(); }, 90},
        {&bedCam3Holder, &bedCam3, [](SceneObject& o) -> BedEyesBase* { return o.getComponent<bedEyes3>(); }, 270},
    };
    for (const View& v : views) {
        // Checks for an empty reference before asking for its state; the order of the two tests
        // matters.
        if (!*v.holder || !(*v.holder)->activeSelf()) continue;
        if (*v.cam) {
            if (BedEyesBase* eyes = v.eyes(**v.cam)) {
                eyes->lookAtVorla = false;
                // The follow script that the eyes refer to is enabled again here, before the
                // holder goes off.
                if (eyes->playerStopscript) eyes->playerStopscript->setEnabled(true);
            }
            (*v.cam)->setLocalEulerAngles(Vec3(0, v.yaw, 0));
        }
        (*v.holder)->setActive(false);
    }
    struct Btn {
        Obj* obj;
        // One pointer type serves all three rows because bedButton2 and bedButton3 convert to
        // bedButton.
        bedButton* (*button)(SceneObject&);
    };
    const Btn buttons[] = {
        {&bedButton1, [](SceneObject& o) -> bedButton* { return o.getComponent<::bedButton>(); }},
        {&bedButton2, [](SceneObject& o) -> bedButton* { return o.getComponent<::bedButton2>(); }},
        {&bedButton3, [](SceneObject& o) -> bedButton* { return o.getComponent<::bedButton3>(); }},
    };
    for (const Btn& b : buttons) {
        if (!*b.obj || !(*b.obj)->activeSelf()) continue;
        // The hiding flag is cleared only for a button that is still on, and before it is switched
        // off.
        if (bedButton* bb = b.button(**b.obj)) bb->PlayerHiding = false;
        (*b.obj)->setActive(false);
    }
}

// The waits add up to 1.7 + 2 + 3 + 0.1 = 6.8 seconds before the morning is set up. Code after a
// wait runs in a later step, so references are tested where they are used.
Routine playerCaughtUnderBed::EndDayUnderBed() {
    setActive(mittPrick, false);
    co_await wait(kFirstWait);

    dayend::stopChaseMusic(teddyMusicHolder, vorlaHuntMusicHolder);
    // The fade takes 0.2 of the 2 seconds waited next, which leaves 1.8 seconds of full black
    // before the ambience fades.
    if (blackScreenTexture) blackScreenTexture->crossFadeAlpha(1, kBlackFade, false);
    co_await wait(kBlackWait);

    dayend::fadeAmbience(soundHolder2, false);
    co_await wait(kSoundWait);

    setActive(allBedButtons, true);
    resetBedViews();
    setActive(Player, true);
    setTaken(true);
    // Looked up again on each run, after Player is switched on. If nothing is found the script
    // reference is emptied too, so no pointer from an earlier day is used.
    playerStop = Obj(engine().find("Main Camera"));
    playerStopscript = playerStop ? Ref<CameraFollowExample>(playerStop->getComponent<CameraFollowExample>())
                                  : Ref<CameraFollowExample>();
    if (playerStopscript) playerStopscript->rotationx = 0;
    if (PickUpHolder)
        if (auto* pu = PickUpHolder->getComponent<PickUp>()) pu->dropObject = true;  // drops where the player lay
    // Gives other components time to see playerTaken and dropObject raised. Without a wait between
    // raising and lowering, code that polls them would never find them true.
    co_await wait(kDropWait);

    setTaken(false);
    if (PickUpHolder)
        if (auto* pu = PickUpHolder->getComponent<PickUp>()) pu->dropObject = false;
    setActive(Player, false);
    setActive(dropButtonHolder, true);
    setActive(shootButtonHolder, true);
    setActive(dropButton, false);
    setActive(playerInBedCam, true);
    dayend::putBack(Player, PlayerStartPos, Vorla, VorlaStartPos);
    // Only alpha is written, so the images keep their tint.
    if (joystickTexture) joystickTexture->color.a = 0;
    if (joystickRingTexture) joystickRingTexture->color.a = 0;
    for (Obj* o : {&joystick, &crouchButton, &optionButton, &spraySoundholder, &bastuSteamHolder}) setActive(*o, false);
    setActive(remoteAndSprayButtonParent, true);
    setActive(allBedButtons, true);
    // Catches any view or button that came on during the drop wait; those already off are skipped.
    resetBedViews();
    if (Vorla)
        if (auto* ai = Vorla->getComponent<EnemyAIVorla>()) {
            // Clears the whole hunt and hiding state, so nothing from this day's chase carries
            // over to the next.
            ai->playerGetCaught = ai->attackingPlayer = ai->huntPlayer = false;
            ai->setEnabled(false);  // the morning wakes her
            ai->vorlaLookUnderBed = false;
            ai->hidingUnderBed1 = ai->hidingUnderBed2 = ai->hidingUnderBed3 = false;
            ai->playerHidingUnderBed = ai->playerInHole = ai->spiderIsDead = false;
        }
    setActive(mittPrick, false);
    if (playerBedAnim) {
        // The speed is set before the clip starts. If the clip has no state, it is still played,
        // at whatever speed it has.
        if (ClipState* s = MyHelper::AnimState(playerBedAnim.get(), "PlayerInBed")) s->speed = endDay::kRewindSpeed;
        MyHelper::PlayAnim(playerBedAnim.get(), "PlayerInBed");
    }
    // Comes after putBack and the enemy's reset, so the new day begins with both already in place.
    dayend::nextMorning(furnitureHolder, daysCountHolder);
    beartrapDestroy();
}
