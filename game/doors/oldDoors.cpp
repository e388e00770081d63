/*
 * Door state here follows animation: each frame the update methods ask the clip player what is
 * playing, and an opening or closing clip flips the open flag. For the old doors that flip also
 * clears the tag, switches the door collider off, passes the carve flag to the component on
 * doorStop and starts a timer that brings tag and collider back. The carving component copies its
 * flag to its own obstacle on its next update.
 */
#include "doors/oldDoors.h"

#include "core/MyHelper.h"
#include "doors/door_common.h"

using namespace eng;

void enableDisableCarve::describe(Fields& f) {
    f.field("doorOpenCarve", doorOpenCarve);
    f.field("Innerdoor", Innerdoor);
    f.optional("Innerdoor");  // its own NavObstacle, taken at start
}
void enableDisableCarve::start() { Innerdoor = getComponent<NavObstacle>(); }
void enableDisableCarve::update() { doors::setCarve(Innerdoor.get(), doorOpenCarve); }

void OldDoorController::describe(Fields& f) {
    f.field("DoorOpen", DoorOpen);
    f.field("DoorBlocked", DoorBlocked);
    f.field("doorStop", doorStop);
    f.field("anim", anim);
    f.op("timerDooropen", &OldDoorController::timerDooropen);
    f.op("timerDoorclosed", &OldDoorController::timerDoorclosed);
    f.optional("anim");  // its own ClipPlayer, taken at start
}

void OldDoorController::start() { anim = getComponent<ClipPlayer>(); }

void OldDoorController::update() {
    ClipPlayer* a = anim.get();
    // The DoorOpen test makes this fire once per opening; without it every frame of the clip would
    // start another timer.
    if (a && !DoorOpen && MyHelper::IsPlaying(a, m_openClip)) {
        DoorOpen = true;
        object().setTag("Untagged");
        setCarve(true);
        setDoorCollider(false);
        startRoutine(timerDooropen());
    }
    if (a && DoorOpen && MyHelper::IsPlaying(a, m_closeClip)) {
        DoorOpen = false;
        object().setTag("Untagged");
        setCarve(false);
        setDoorCollider(false);
        startRoutine(timerDoorclosed());
    }
    // Runs after both branches, so a blocked door loses the Untagged they set within the same
    // frame.
    if (DoorBlocked) object().setTag("doorLockedNoKey");
}

Routine OldDoorController::timerDooropen() {
    co_await wait(2);
    object().setTag(m_openTag);
    setDoorCollider(true);
}

Routine OldDoorController::timerDoorclosed() {
    // Read before any wait: blocking the door during the two seconds below does not stop the
    // closed tag from being set, though update overwrites it on its next pass.
    if (DoorBlocked) {
        co_await wait(1);
        setDoorCollider(true);
        co_return;
    }
    co_await wait(2);
    object().setTag(m_closedTag);
    setDoorCollider(true);
}

void OldDoorController::setCarve(bool on) {
    if (auto* c = doors::on<enableDisableCarve>(doorStop)) c->doorOpenCarve = on;
}

void OldDoorController::setDoorCollider(bool on) {
    if (Collider* c = doors::solidCollider(object())) c->setEnabled(on);
}

void lockerdoorscript::describe(Fields& f) {
    f.field("doorOpen", doorOpen);
    f.field("anim", anim);
    f.optional("anim");  // its own ClipPlayer, taken at start
}
void lockerdoorscript::start() { anim = getComponent<ClipPlayer>(); }
void lockerdoorscript::update() {
    if (!doorOpen && MyHelper::IsPlaying(anim.get(), "LockerDoorOpen")) {
        doorOpen = true;
        object().setTag("Untagged");
    }
    if (doorOpen && MyHelper::IsPlaying(anim.get(), "LockerDoorClose")) doorOpen = false;
}
