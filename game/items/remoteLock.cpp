/*
 * Unlocks a door from a button press made close to its lock, and clears a tunnel lock out of the
 * player's way. start() binds the button to TaskOnClick(), which reads the flag kept by
 * remoteLocktrigger and either unlocks the door or shows a hint and starts remoteTextScript's
 * countdown. moveTunnellock works on its own: its trigger starts a single routine that ends by
 * destroying its object.
 */
#include "items/remoteLock.h"

#include "audio/soundEffects.h"
#include "core/MyHelper.h"
#include "core/press.h"
#include "core/refs.h"
#include "doors/door_common.h"

using namespace eng;
using game::isPlayer;
using game::on;
using game::setActive;

void UseRemote::describe(Fields& f) {
    f.field("doorLock", doorLock);
    f.field("lamp", lamp);
    f.field("doorLockCollider", doorLockCollider);
    f.field("lockSound", lockSound);
    f.field("door", door);
    f.field("doorLockOpen", doorLockOpen);
    f.field("doorLockClosed", doorLockClosed);
    f.field("soundHolder", soundHolder);
    f.field("needToGetCloserText", needToGetCloserText);
    f.field("remoteTextHolder", remoteTextHolder);
    f.field("doorUnlocked", doorUnlocked);
    f.field("btn1", btn1);
    f.field("textTimerOnOff", textTimerOnOff);
    f.field("textTimer", textTimer);
    f.op("TaskOnClick", &UseRemote::TaskOnClick);
}

void UseRemote::start() { game::onPress(btn1.get(), this, &UseRemote::TaskOnClick); }

void UseRemote::TaskOnClick() {
    const auto* near = on<remoteLocktrigger>(doorLock);
    // A missing lock or trigger component counts as being too far away.
    const bool close = near && near->playerNearDoorLock;
    if (!close && !doorUnlocked) {
        setActive(needToGetCloserText, true);
        if (auto* t = on<remoteTextScript>(remoteTextHolder)) {
            // Starting from zero gives each press the full time: a second press 2 s into the hint
            // keeps it up until about second 5.
            t->textTimer = 0;
            t->textTimerOnOff = true;
        }
    } else if (close && !doorUnlocked) {
        // Once set, neither branch runs again, so later presses only click.
        doorUnlocked = true;
        // An ordinary closed small door from now on, for the hand that opens doors.
        if (door) door->setTag("smalldoorClosed");
        setActive(doorLockOpen, true);
        setActive(doorLockClosed, false);
        setActive(doorLockCollider, false);
        setActive(lockSound, true);
        // Material 0 exists only if the renderer has at least one, hence the count check.
        if (MeshRenderer* r = lamp.get(); r && r->materialCount() > 0) r->material(0).color = Color{0, 1, 0, 1};
    }
    if (auto* fx = on<soundEffects>(soundHolder)) fx->clickRemote();
}

void remoteLocktrigger::describe(Fields& f) { f.field("playerNearDoorLock", playerNearDoorLock); }
void remoteLocktrigger::onTriggerEnter(Collider& other) {
    if (isPlayer(other)) playerNearDoorLock = true;
}
void remoteLocktrigger::onTriggerExit(Collider& other) {
    if (isPlayer(other)) playerNearDoorLock = false;
}

void remoteTextScript::describe(Fields& f) {
    f.field("needToGetCloserText", needToGetCloserText);
    f.field("textTimerOnOff", textTimerOnOff);
    f.field("textTimer", textTimer);
}

void remoteTextScript::update() {
    if (!textTimerOnOff) return;
    textTimer += deltaTime();
    if (textTimer > 3.0f) {
        textTimerOnOff = false;
        textTimer = 0;
        setActive(needToGetCloserText, false);
    }
}

void moveTunnellock::describe(Fields& f) {
    f.field("LockMoved", LockMoved);
    f.field("ObjectLjud", ObjectLjud);
}

void moveTunnellock::onTriggerEnter(Collider& other) {
    if (!isPlayer(other) || LockMoved) return;
    // Set before the routine starts, so coming in again during the 20 s wait does not replay the
    // clip or start a second removal.
    LockMoved = true;
    // Passed as a Ref by value, so the routine keeps its own copy and does not depend on this
    // call's argument.
    startRoutine(moveAside(Ref<Collider>(&other)));
}

Routine moveTunnellock::moveAside(Ref<Collider> player) {
    MyHelper::PlayAnim(&object(), "TunnelLock");
    doors::playOnce(object(), ObjectLjud);
    // Done before the wait, so the player can already pass while the lock is still there.
    if (Collider* mine = doors::solidCollider(object()); mine && player)
        engine().module<PhysicsModule>()->ignoreCollision(*mine, *player, true);
    co_await wait(kGoneSeconds);
    // This destroys the object the component sits on, so it has to stay the last step.
    engine().destroy(object());
}
