/*
 * Runs the cell camera as two components that meet in the lamp's flags. The player's first entry
 * into the view volume marks him as imprisoned, sets startBlink on the lamp, shuts and locks the
 * door and starts the timed noises. The lamp's update turns that flag into one blink cycle, which
 * raises the flag again at its end. The last noise sets soundOff, which ends the cycle.
 */
#include "items/camLampBlink.h"

#include "core/MyHelper.h"
#include "core/refs.h"
#include "doors/door_common.h"
#include "doors/prisonDoor.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/mesh_renderer.h"
#include "items/PickUp.h"

using namespace eng;
using game::on;
using game::setActive;

void camLampBlink::describe(Fields& f) {
    f.field("startBlink", startBlink);
    f.field("soundOff", soundOff);
    f.field("red", red);
    f.field("grey", grey);
    f.field("pipljud", pipljud);
    f.op("blinking", &camLampBlink::blinking);
}

// Clearing the flag before the start gives one routine per request; left set, it would start
// another cycle every frame.
void camLampBlink::update() {
    if (!startBlink) return;
    startBlink = false;
    startRoutine(blinking());
}

void camLampBlink::show(const std::string& texture) {
    if (auto* r = getComponent<MeshRenderer>(); r && r->materialCount() > 0) r->material(0).mainTexture = texture;
}

Routine camLampBlink::blinking() {
    show(grey);
    // Tested after grey is shown, so a stopped lamp rests on grey, and startBlink stays false.
    if (soundOff) co_return;
    co_await wait(0.5f);
    show(red);
    // soundOff may have been set during the wait; this cycle then shows red silently and the next
    // one ends on grey.
    if (!soundOff) doors::playOnce(object(), pipljud);
    co_await wait(0.5f);
    startBlink = true;
}

void cameraSeeTrigger::describe(Fields& f) {
    f.field("noiceObject1", noiceObject1);
    f.field("noiceObject2", noiceObject2);
    f.field("noiceObject3", noiceObject3);
    f.field("noiceObject4", noiceObject4);
    f.field("camSee", camSee);
    f.field("camActivated", camActivated);
    f.field("doorClosed", doorClosed);
    f.field("Vorla", Vorla);
    f.field("player", player);
    f.field("doorTrigger", doorTrigger);
    f.field("planka1", planka1);
    f.field("planka2", planka2);
    f.field("planka3", planka3);
    f.field("cameraAlarm", cameraAlarm);
    f.field("galler", galler);
    f.field("gallerColliders", gallerColliders);
    f.field("prisonDoor", prisonDoor);
    f.op("noises", &cameraSeeTrigger::noises);
    // The attic's planks are not in this house; the bars are the door's business.
    for (const char* n : {"planka1", "planka2", "planka3", "galler", "gallerColliders"}) f.optional(n);
    for (const char* n : {"PlankaVind", "PlankaVind2", "PlankaVind3"}) f.looksUp(n);
    f.looksUpTag("vorla");
}

void cameraSeeTrigger::onTriggerEnter(Collider& other) {
    SceneObject& o = other.object();
    // Handled before the camSee test, so the enemy's entry clears its playerInPrison flag even
    // after the camera has fired.
    if (o.compareTag("vorla")) {
        if (auto* ai = on<EnemyAIVorla>(Vorla)) ai->playerInPrison = false;
        return;
    }
    if (!o.compareTag("Player") || camSee) return;
    auto* ai = on<EnemyAIVorla>(Vorla);
    if (ai) {
        ai->playerInPrison = true;
        ai->playerHiding = true;
    }
    if (auto* pu = on<PickUp>(player)) pu->playerInPrison = true;
    setActive(doorTrigger, true);
    if (!camActivated) {
        camActivated = true;
        if (auto* lamp = on<camLampBlink>(cameraAlarm)) lamp->startBlink = true;
    }
    if (!doorClosed) {
        doorClosed = true;
        MyHelper::PlayAnim(prisonDoor.get(), "prisondoorClose");
        if (auto* d = on<prisonDoorOpenClose>(prisonDoor)) d->doorLocked = true;
    }
    const Obj* planks[] = {&planka1, &planka2, &planka3};
    const char* names[] = {"PlankaVind", "PlankaVind2", "PlankaVind3"};
    // A plank is switched off only if an object of its name is found in the scene.
    for (int i = 0; i < 3; ++i)
        if (engine().find(names[i])) setActive(*planks[i], false);
    camSee = true;
    startRoutine(noises());
}

// Switches the makers on at about 0, 15, 30 and 45 seconds; the lamp is told to stop right after
// the fourth, with no further wait.
Routine cameraSeeTrigger::noises() {
    setActive(noiceObject1, true);
    co_await wait(kNoiseSeconds);
    setActive(noiceObject2, true);
    co_await wait(kNoiseSeconds);
    setActive(noiceObject3, true);
    co_await wait(kNoiseSeconds);
    setActive(noiceObject4, true);
    if (auto* lamp = on<camLampBlink>(cameraAlarm)) lamp->soundOff = true;
}
