/*
 * Runs the cell door from its clips and its pins. While a pin is still in, update watches for the
 * open and close clips, and two timer routines then set the tags and sparkles that decide what can
 * be worked. Once both pins are out, doorLoose takes over: it releases the door to physics and
 * later destroys it. The trigger callbacks let an alerted enemy reopen the door once and let the
 * player pass through it while DoorMoving is set. Two smaller components drop a pin after its clip
 * and tell the enemy whether the player is in the hiding volume.
 */
#include "doors/prisonDoor.h"

#include "core/MyHelper.h"
#include "doors/door_common.h"
#include "enemy/EnemyAIVorla.h"
#include "items/camLampBlink.h"

using namespace eng;

void prisonDoorOpenClose::describe(Fields& f) {
    f.field("DoorOpen", DoorOpen);
    f.field("DoorMoving", DoorMoving);
    f.field("doorOpen", doorOpen);
    f.field("doorClose", doorClose);
    f.field("doorLockedLjud", doorLockedLjud);
    f.field("doorLocked", doorLocked);
    f.field("sprint1Bort", sprint1Bort);
    f.field("sprint2Bort", sprint2Bort);
    f.field("sprint1", sprint1);
    f.field("sprint2", sprint2);
    f.field("doorFree", doorFree);
    f.field("sparcle1", sparcle1);
    f.field("sparcle2", sparcle2);
    f.field("galler", galler);
    f.field("gallerColliders", gallerColliders);
    f.field("doorTrigger", doorTrigger);
    f.field("camSeeTrigger", camSeeTrigger);
    f.field("camSound", camSound);
    f.field("bottomCollider", bottomCollider);
    f.field("doorOpenAgain", doorOpenAgain);
    f.field("vorla", vorla);
    f.field("anim", anim);
    f.op("timerDooropen", &prisonDoorOpenClose::timerDooropen);
    f.op("timerDoorclosed", &prisonDoorOpenClose::timerDoorclosed);
    f.op("doorLoose", &prisonDoorOpenClose::doorLoose);
    f.optional("anim");  // its own ClipPlayer, taken at start
    f.looksUp("Kameralampa");
    f.looksUpTag("vorla");
}

void prisonDoorOpenClose::start() {
    anim = getComponent<ClipPlayer>();
    // Overrides the described value. As the door counts as open, the first change update can pick
    // up is a close clip.
    DoorOpen = true;
}

void prisonDoorOpenClose::update() {
    if (sprint1Bort && sprint2Bort) {
        // doorFree keeps doorLoose from being started again every frame. The return after it ends
        // all clip handling, so a loose door no longer opens, closes or locks.
        if (!doorFree) {
            doorFree = true;
            startRoutine(doorLoose());
        }
        return;
    }
    ClipPlayer* a = anim.get();
    const bool opening = MyHelper::IsPlaying(a, "prisondoorOpen");
    const bool closing = MyHelper::IsPlaying(a, "prisondoorClose");
    if (!DoorOpen && opening) {
        doors::playOnce(object(), doorOpen);
        DoorOpen = true;
        DoorMoving = true;
        object().setTag("Untagged");
        startRoutine(timerDooropen());
    }
    if (DoorOpen && closing) {
        doors::playOnce(object(), doorClose);
        DoorOpen = false;
        DoorMoving = true;
        object().setTag("Untagged");
        startRoutine(timerDoorclosed());
    }
    // Ends the pass-through as soon as neither clip plays. The timers clear the flag too, one
    // second after the clip was noticed, so whichever comes first decides.
    if (!opening && !closing) DoorMoving = false;
    // Remembers that the locked clip has played since the door last shut; timerDoorclosed resets
    // it.
    if (!DoorOpen && !doorLocked && MyHelper::IsPlaying(a, "prisondoorLocked")) doorLocked = true;
}

Routine prisonDoorOpenClose::timerDooropen() {
    co_await wait(1);
    DoorMoving = false;
    // The pins cannot be worked while the door stands open.
    pinTag("Sprint1", sprint1, "Untagged");
    pinTag("Sprint2", sprint2, "Untagged");
    pinSparkle("Sparkle1", sparcle1, false);
    pinSparkle("Sparkle2", sparcle2, false);
}

// One second after closing, the door becomes locked and the pins workable. The sparkles come 30
// seconds later, 31 after the close clip was noticed, as a late pointer to the pins.
Routine prisonDoorOpenClose::timerDoorclosed() {
    co_await wait(1);
    object().setTag("prisondoorlocked");
    doors::setActive(doorTrigger, true);
    pinTag("Sprint1", sprint1, "sprint1");
    pinTag("Sprint2", sprint2, "sprint2");
    doorLocked = false;
    DoorMoving = false;
    co_await wait(30);
    // The door may have been reopened or have come loose during the long wait, and both change its
    // tag. The sparkles must then stay off.
    if (!object().compareTag("prisondoorlocked")) co_return;
    // The name tested is the pin's, not the sparkle's as in timerDooropen, so no sparkle appears
    // for a pin that has left the scene.
    pinSparkle("Sprint1", sparcle1, true);
    pinSparkle("Sprint2", sparcle2, true);
}

// The releases are staged: barrier colliders are swapped at once, the door falls after 2 seconds,
// and it is destroyed 15 seconds later, 17 in total.
Routine prisonDoorOpenClose::doorLoose() {
    if (galler)
        if (auto* c = galler->getComponent<Collider>()) c->setEnabled(true);
    doors::setActive(gallerColliders, false);
    doors::setActive(camSeeTrigger, false);
    co_await wait(2);
    doors::setActive(doorTrigger, false);
    if (auto* ai = doors::on<EnemyAIVorla>(vorla)) ai->playerInPrison = false;
    // Done before the body stops being kinematic, since physics engines commonly refuse concave
    // triangle meshes on moving bodies.
    for (MeshCollider* m : object().getComponentsInChildren<MeshCollider>(true)) {
        m->convex = true;
        m->refresh();
    }
    if (auto* b = getComponent<Body>()) b->setKinematic(false);
    object().setTag("Untagged");
    if (engine().find("Kameralampa"))
        if (auto* lamp = doors::on<camLampBlink>(camSound)) lamp->soundOff = true;
    co_await wait(15);
    engine().destroy(object());
}

void prisonDoorOpenClose::pinTag(const char* pinName, const Obj& pin, const char* tag) {
    if (pin && engine().find(pinName)) pin->setTag(tag);
}

void prisonDoorOpenClose::pinSparkle(const char* pinName, const Obj& sparkle, bool on) {
    if (engine().find(pinName)) doors::setActive(sparkle, on);
}

// The enemy must be seeing, following or hearing something to open the door. doorOpenAgain is not
// cleared in this class, so it happens once. The sweep rule below applies to whatever entered,
// enemy included.
void prisonDoorOpenClose::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("vorla") && !doorFree && !doorOpenAgain) {
        EnemyAIVorla* ai = doors::on<EnemyAIVorla>(vorla);
        if (ai && (ai->seePlayer || ai->vorlaIsFollow || ai->vorlaHearObject)) {
            doorOpenAgain = true;
            MyHelper::PlayAnim(anim.get(), "prisondoorOpen");
            doors::setActive(doorTrigger, false);
            ai->playerInPrison = false;
            doors::setActive(camSeeTrigger, false);
        }
    }
    sweepRule(other);
}

// As the swing doors: every step, so that a player already in the volume is let through too.
void prisonDoorOpenClose::onTriggerStay(Collider& other) { sweepRule(other); }

// While the door moves, collisions with the player are ignored and other colliders are left as
// they were. Once it rests, each collider touching the volume collides again, which undoes the
// exception for a player who is still inside.
void prisonDoorOpenClose::sweepRule(Collider& other) {
    Collider* mine = m_solid.get(object());
    if (!mine || mine == &other) return;
    if (DoorMoving) {
        if (other.object().compareTag("Player")) engine().module<PhysicsModule>()->ignoreCollision(*mine, other, true);
        return;
    }
    engine().module<PhysicsModule>()->ignoreCollision(*mine, other, false);
}

void sprintScript::describe(Fields& f) {
    f.field("sprintGone", sprintGone);
    f.field("sparcle1", sparcle1);
    f.field("anim", anim);
    f.op("pinOut", &sprintScript::pinOut);
    f.optional("anim");  // its own ClipPlayer, taken at start
}
void sprintScript::start() { anim = getComponent<ClipPlayer>(); }
void sprintScript::update() {
    // sprintGone is set on the first frame of the clip, so pinOut starts once.
    if (sprintGone || !MyHelper::IsPlaying(anim.get(), "sprintAnim")) return;
    sprintGone = true;
    startRoutine(pinOut());
}
// The pin drops one second after its clip is noticed and is destroyed five seconds later.
Routine sprintScript::pinOut() {
    co_await wait(1);
    if (auto* b = getComponent<Body>()) b->setKinematic(false);
    doors::setActive(sparcle1, false);
    co_await wait(5);
    engine().destroy(object());
}

void closePrisonDoorSimple::describe(Fields& f) { f.field("vorla", vorla); }
void closePrisonDoorSimple::onTriggerEnter(Collider& other) {
    if (auto* ai = doors::on<EnemyAIVorla>(vorla); ai && other.object().compareTag("Player")) ai->playerHiding = true;
}
void closePrisonDoorSimple::onTriggerExit(Collider& other) {
    if (auto* ai = doors::on<EnemyAIVorla>(vorla); ai && other.object().compareTag("Player")) ai->playerHiding = false;
}
