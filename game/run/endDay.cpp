/*
 * Runs the end of a day as one coroutine: the ambience fades, the screen goes black, the death
 * clip is rewound, and then the scene is reset in one step and the next morning starts. EndDay
 * does all the waiting; morningState has no wait in it, so no frame falls between two of its
 * steps. The dayend functions hold steps that work only on the references handed to them, and the
 * component passes its fields in. enDayStart spans the whole sequence and turns a second start
 * away. An unset reference skips its own step and the rest goes on.
 */
#include "core/refs.h"
#include "run/endDay.h"

#include "audio/backgroundSound.h"
#include "audio/music_faders.h"
#include "core/MyHelper.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/spiderControll.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "items/PickUp.h"
#include "player/CameraFollowExample.h"
#include "player/FPSControllerNEW.h"
#include "player/hidingPlaces.h"
#include "run/furnitureControlls.h"
#include "run/playerCaught.h"
#include "run/resetDay.h"
#include "run/startNewDay.h"

using namespace eng;

namespace dayend {

// The matches are copied into `scratch` first, so the destroying loop does not walk the result of
// the tag search. Each reference is tested again just before its object is destroyed. `scratch`
// keeps its entries after the call; the next call clears them.
void destroyBeartraps(Engine& e, std::vector<Ref<SceneObject>>& scratch) {
    scratch.clear();
    for (SceneObject* o : e.findAllWithTag("BearTrapActivated")) scratch.emplace_back(o);
    for (auto& o : scratch)
        if (o) e.destroy(*o);
}

// The two holders are handled independently, so a missing one does not keep the other's music
// playing. The flags are only raised here, not lowered.
void stopChaseMusic(const Ref<SceneObject>& teddy, const Ref<SceneObject>& hunt) {
    if (teddy)
        if (auto* m = teddy->getComponent<fadeUpDownTeddyMusic>()) m->playerCaught = true;
    if (hunt)
        if (auto* m = hunt->getComponent<fadeUpDownVorlaHunt>()) m->playerCaught = true;
}

// The conditional picks the member itself and not its value: `up` true sets fadeUp, false sets
// fadeDown. The opposite flag is left as it was.
void fadeAmbience(const Ref<SceneObject>& holder, bool up) {
    if (!holder) return;
    if (auto* b = holder->getComponent<backgroundSound>()) (up ? b->fadeUp : b->fadeDown) = true;
}

// The tidy-up does not depend on the day counter, so it starts even without `daysCountHolder`.
// Each routine is started on the component that owns it, not on endDay.
void nextMorning(const Ref<SceneObject>& furnitureHolder, const Ref<SceneObject>& daysCountHolder) {
    if (furnitureHolder)
        if (auto* fc = furnitureHolder->getComponent<furnitureControlls>()) fc->startRoutine(fc->cleanUp());
    if (!daysCountHolder) return;
    if (auto* day = daysCountHolder->getComponent<startNewDay>()) day->startRoutine(day->newDay());
    if (auto* rd = daysCountHolder->getComponent<resetDay>()) rd->resetDays();
}

void putBack(const Ref<SceneObject>& player, const Ref<SceneObject>& playerStart, const Ref<SceneObject>& vorla,
             const Ref<SceneObject>& vorlaStart) {
    if (player) {
        player->setActive(false);  // the morning wakes it
        if (playerStart) player->setPositionAndRotation(playerStart->position(), playerStart->rotation());
    }
    if (vorla) {
        // She is moved while switched off, then switched on whatever her state was before, even if
        // she has no start place. Only her position is set; her rotation stays as it was, unlike
        // the player's.
        vorla->setActive(false);
        if (vorlaStart) vorla->setPosition(vorlaStart->position());
        vorla->setActive(true);
    }
}

}  // namespace dayend

using game::setActive;

// Ties members and operations to string names. A renamed member keeps its registered name until
// the string is changed too.
void endDay::describe(Fields& f) {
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
    f.field("playerStopscript", playerStopscript);
    f.field("playerStop", playerStop);
    f.field("swipe", swipe);
    f.field("furnitureHolder", furnitureHolder);
    f.field("DoorHolder", DoorHolder);
    f.field("PickUpHolder", PickUpHolder);
    f.field("beartraps", beartraps);
    f.field("bedButton1", bedButton1);
    f.field("bedButton2", bedButton2);
    f.field("bedButton3", bedButton3);
    f.field("dropButtonHolder", dropButtonHolder);
    f.field("shootButtonHolder", shootButtonHolder);
    f.field("coffinButton1", coffinButton1);
    f.field("coffinButton2", coffinButton2);
    f.field("carButton", carButton);
    f.field("trapButtonGUI", trapButtonGUI);
    f.field("trapButton", trapButton);
    f.field("trapBar", trapBar);
    f.field("enDayStart", enDayStart);
    f.field("soundHolder2", soundHolder2);
    f.field("Sound1", Sound1);
    f.field("Sound2", Sound2);
    f.field("Sound3", Sound3);
    f.field("cameraSee", cameraSee);
    f.field("prisonDoorTrigger", prisonDoorTrigger);
    f.field("prisonDoor", prisonDoor);
    f.field("prisonGaller", prisonGaller);
    f.field("prisonGallerColliders", prisonGallerColliders);
    f.field("teddyMusicHolder", teddyMusicHolder);
    f.field("vorlaHuntMusicHolder", vorlaHuntMusicHolder);
    f.field("brunnsvevButton", brunnsvevButton);
    f.field("bastuSteamHolder", bastuSteamHolder);
    f.field("Spider", Spider);
    f.field("VorlaEyeLock", VorlaEyeLock);
    f.field("VorlaBlindSensor", VorlaBlindSensor);
    f.field("spraySoundHolder", spraySoundHolder);
    f.field("sprayButton", sprayButton);
    f.field("remoteButton", remoteButton);
    f.field("remoteAndSprayButtonParent", remoteAndSprayButtonParent);
    f.op("EndDay", &endDay::EndDay);
    f.op("beartrapDestroy", &endDay::beartrapDestroy);
    // The looked-up names have to match the strings passed to find() in EndDay and morningState.
    f.looksUp("Main Camera", "playerStop");
    f.optional("playerStopscript");  // playerStop's camera, taken at start
    f.optional("beartraps");         // gathered by tag when the day ends
    f.looksUp("prisonDoor");
}

// Also registered as an operation, so the traps can be cleared without ending the day.
void endDay::beartrapDestroy() { dayend::destroyBeartraps(engine(), beartraps); }

// The waits add up to 2 + 2 + 3 = 7 seconds from the start to morningState. kHoldOnHer in
// playerCaught is measured against the first wait and the black fade, so a change to either has to
// be carried over there.
Routine endDay::EndDay() {
    // The test and the set both come before the first wait, so a second start cannot slip in
    // between them. The flag falls only after morningState has finished.
    if (enDayStart) co_return;
    enDayStart = true;
    dayend::fadeAmbience(soundHolder2, false);
    co_await wait(kFadeWait);

    // Searched anew for each day's end, which replaces whatever the two fields held. Without a
    // main camera both end up empty, and the later steps that use the look script are skipped.
    playerStop = Obj(engine().find("Main Camera"));
    playerStopscript = playerStop ? Ref<CameraFollowExample>(playerStop->getComponent<CameraFollowExample>())
                                  : Ref<CameraFollowExample>();
    dayend::stopChaseMusic(teddyMusicHolder, vorlaHuntMusicHolder);
    // Zeroed before morningState enables the look script again, so the script does not resume with
    // the angle of the capture.
    if (playerStopscript) playerStopscript->rotationx = 0;
    // The fade takes 0.8 s of the 2 s wait below, which leaves 1.2 s of full black before the
    // rewind begins.
    if (blackScreenTexture) blackScreenTexture->crossFadeAlpha(1, kBlackFade, false);
    co_await wait(kBlackWait);

    // The camera's death clip runs back to its start.
    if (playerCam) {
        // A negative speed plays the clip backwards. At 50 times normal speed the 3 s wait has
        // room for 150 s of clip. The speed stays on the clip state, which is why
        // playerCaught::playDieClip sets it back to 1.
        if (ClipState* s = MyHelper::AnimState(playerCam.get(), "PlayerDie")) s->speed = kRewindSpeed;
        MyHelper::PlayAnim(playerCam.get(), "PlayerDie");
    }
    co_await wait(kRewindWait);

    morningState();
    enDayStart = false;
}

// Undoes what the caught sequences and the day left behind. The player's components are reset
// first, then the bodies are moved, then the controls and the enemy's flags are put back, and the
// morning is started near the end.
void endDay::morningState() {
    setActive(playerInBedCam, true);
    if (playerStopscript) playerStopscript->setEnabled(true);
    // A grab narrows the view to about 30; the day starts at 60, the value faceVorla also sets
    // before the last death clip.
    if (playerCam)
        if (auto* cam = playerCam->getComponent<Camera>()) cam->fieldOfView = 60;
    setActive(swipe, true);
    if (playerCam) playerCam->setLocalRotation(identityQuat());
    if (playerHead) playerHead->setLocalRotation(identityQuat());
    if (Player)
        if (auto* c = Player->getComponent<FPSControllerNEW>()) c->standingSpeeds();

    // Lowers the flags that playerCaught::caughtFirstStep raised on the doors and the item pickup.
    if (DoorHolder)
        if (auto* od = DoorHolder->getComponent<openDoors>()) od->playerTaken = false;
    if (PickUpHolder)
        if (auto* pu = PickUpHolder->getComponent<PickUp>()) pu->playerTaken = pu->dropObject = false;
    if (Player)
        if (auto* pc = Player->getComponent<playerCaught>()) {
            // While this is true, faceVorla plays no capture sound, so it has to fall before the
            // next capture.
            pc->soundPlaying = false;
            pc->stopFOV = false;  // the next capture zooms in again
        }

    dayend::putBack(Player, PlayerStartPos, Vorla, VorlaStartPos);

    // Only the alpha changes, so the tint is kept. Switching the joystick object on again does not
    // by itself make these images visible.
    if (joystickTexture) joystickTexture->color.a = 0;
    if (joystickRingTexture) joystickRingTexture->color.a = 0;
    for (Obj* o : {&joystick, &crouchButton, &optionButton, &brunnsvevButton, &bedButton1, &bedButton2, &bedButton3,
                   &bastuSteamHolder, &spraySoundHolder, &sprayButton, &remoteButton})
        setActive(*o, false);
    // trapButton is switched on as an object while the image in trapButtonGUI is disabled right
    // after, so the button is active without that image being drawn.
    for (Obj* o : {&dropButtonHolder, &shootButtonHolder, &remoteAndSprayButtonParent, &trapButton})
        setActive(*o, true);
    if (trapButtonGUI) trapButtonGUI->setEnabled(false);
    // The trap's bar is for a player held in a trap: the morning starts without it (switched on
    // here it stood on the screen all of the next day).
    setActive(trapBar, false);

    // Each of these buttons has a component type of its own, so the flags are cleared one by one;
    // the objects can then share a loop.
    if (coffinButton1)
        if (auto* b = coffinButton1->getComponent<coffinButton>()) b->PlayerHiding = false;
    if (coffinButton2)
        if (auto* b = coffinButton2->getComponent<coffinButtonBackyard>()) b->PlayerHiding = false;
    if (carButton)
        if (auto* b = carButton->getComponent<insideCarButton>()) b->PlayerHiding = false;
    for (Obj* o : {&coffinButton1, &coffinButton2, &carButton}) setActive(*o, false);

    // Null without an enemy or without her component. Both the flag reset and the prison reset
    // below depend on it.
    EnemyAIVorla* ai = Vorla ? Vorla->getComponent<EnemyAIVorla>() : nullptr;
    if (ai) {
        ai->playerGetCaught = ai->attackingPlayer = ai->huntPlayer = false;
        // putBack has just left her object active, so it is this switch alone that stops her AI
        // until morning.
        ai->setEnabled(false);  // the morning wakes her
        // dontHitPlayer is raised by playerCaught::update for a bite or an explosion; left up, it
        // would carry over into the new day.
        ai->playerFallDeath = ai->dontHitPlayer = ai->playerInHole = ai->spiderIsDead = false;
        ai->hitByPepper = ai->hitByPepperStart = ai->vorlaPepperReact = false;
        ai->VorlaGonnaSmack = ai->vorlaStandBesideCar = false;
    }
    setActive(VorlaEyeLock, false);
    setActive(VorlaBlindSensor, false);

    // A spider that is switched off is not reset.
    if (Spider && Spider->activeSelf())
        if (auto* s = Spider->getComponent<spiderControll>()) s->vorlaCaughtPlayerReset();

    // playerInPrison is not among the flags cleared above, so it still tells how the day ended.
    // Clearing it inside the block makes the prison reset run once per imprisonment.
    if (ai && ai->playerInPrison) {
        ai->playerInPrison = ai->prisondoorClosed = false;
        setActive(cameraSee, false);
        setActive(prisonDoorTrigger, false);
        if (prisonGaller)
            if (auto* c = prisonGaller->getComponent<Collider>()) c->setEnabled(true);
        setActive(prisonGallerColliders, false);
        // The search only checks that an object of that name exists; the tag is changed on the
        // object held in the field.
        if (engine().find("prisonDoor") && prisonDoor) prisonDoor->setTag("Untagged");
    }

    setActive(mittPrick, false);
    if (playerBedAnim) {
        // Rewound at the same speed as the death clip, but with no wait after it: the rest of the
        // reset goes on while it runs.
        if (ClipState* s = MyHelper::AnimState(playerBedAnim.get(), "PlayerInBed")) s->speed = kRewindSpeed;
        MyHelper::PlayAnim(playerBedAnim.get(), "PlayerInBed");
    }

    // Comes after putBack and the flag resets because the morning wakes the player and the enemy's
    // AI; started earlier, that waking could be undone by the steps above.
    dayend::nextMorning(furnitureHolder, daysCountHolder);
    dayend::fadeAmbience(Sound1, false);
    dayend::fadeAmbience(Sound3, false);
    dayend::fadeAmbience(Sound2, true);
    beartrapDestroy();
}
