/*
 * Turns clips playing on a door's clip player into the door's state and side effects. The
 * differences between families sit in DoorRules tables, built here from a few base shapes;
 * DoorController runs the same code for all of them. update() notices a clip, flips the flags,
 * untags the door and starts a timer routine, which sets the settled tag and undoes what held only
 * during the move. The trigger callbacks read DoorMoving to decide whether a body collides with
 * the door.
 */
#include "doors/doorControllers.h"

#include "core/MyHelper.h"
#include "core/difficulty.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "doors/door_common.h"

using namespace eng;

namespace {
using D = DoorController;

// Swing doors that let the player through while they move.
constexpr DoorRules swing(const char* open, const char* close, const char* locked, const char* openTag,
                          const char* closedTag) {
    // Fills DoorRules by position, so a field added or moved in the struct must be matched here
    // and in the two builders below.
    return DoorRules{open, close, locked,  openTag,      closedTag,    1, 1, 1, true, true, true, false, false, true,
                     true, 0,     nullptr, &D::doorOpen, &D::doorClose};
}

// Cabinet doors, the fridge and the kitchen doors: their collider is off while they move.
constexpr DoorRules cabinet(const char* open, const char* close, const char* openTag, const char* closedTag, float wait,
                            bool carving, std::string D::*closeSound = &D::doorLjud) {
    // One wait serves both opening and closing. The moving rule is false, so the trigger callbacks
    // do nothing for these doors; switching the collider off does that job.
    return DoorRules{open,  close, nullptr, openTag, closedTag, wait,    wait,         0,         false, false, false,
                     false, true,  carving, false,   0,         nullptr, &D::doorLjud, closeSound};
}

constexpr DoorRules drawer(const char* open, const char* close, const char* openTag, const char* closedTag) {
    return DoorRules{open,  close, nullptr, openTag, closedTag, 0.5f, 0.5f,    0,          false,     false,
                     false, false, false,   false,   false,     0,    nullptr, &D::LodaUt, &D::LodaIn};
}

DoorRules selfClosing(DoorRules r, const char* selfCloseClip) {
    // Replaces the closedTag of the base rules: after a close the door counts as locked, so the
    // next opening plays the unlock sound.
    r.closedTag = "innerdoorLocked";
    r.lockedWait = 1.3f;
    r.selfCloseAfter = 3;
    r.selfCloseClip = selfCloseClip;
    return r;
}

DoorRules withoutLock(DoorRules r) {
    // A null clip keeps update() from testing for a rattle. closeClearsLocked stays true from
    // swing(), so doorLocked is still listed as a field.
    r.lockedClip = nullptr;
    r.unlockSound = false;
    r.practiceSwitch = false;
    r.carving = false;
    return r;
}

DoorRules smallDoor() {
    DoorRules r = swing("SmallDoorOpen", "SmallDoorClose", "SmallDoorLocked", "smalldoorOpen", "smalldoorClosed");
    r.unlockSound = false;
    r.playerCapsuleOnly = true;
    return r;
}

DoorRules backDoor() {
    DoorRules r =
        selfClosing(swing("BackDoorOpen", "BackDoorClose", "BackDoorLocked", "innerdoorOpen", ""), "InnerdoorClose");
    r.practiceSwitch = false;
    return r;
}
}  // namespace

// Each controller keeps a pointer to its family's table, not a copy, so these must live as long as
// any door, which statics do.
const DoorRules OpenCloseDoors::kRules =
    swing("InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked", "innerdoorOpen", "innerdoorClosed");
const DoorRules OpenCloseDoorVind::kRules =
    selfClosing(swing("InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked", "innerdoorOpen", ""), "InnerdoorClose");
const DoorRules OpenCloseBackdoor::kRules = backDoor();
const DoorRules OpenCloseSmallDoors::kRules = smallDoor();
const DoorRules openCloseBaklucka::kRules =
    withoutLock(swing("bakluckaOpen", "bakluckaClose", nullptr, "bakluckaOpen", "bakluckaClosed"));
const DoorRules openCloseMotorhuv::kRules =
    withoutLock(swing("motorhuvOpen", "motorhuvClose", nullptr, "motorhuvOpen", "motorhuvClosed"));
const DoorRules OpenCloseKitchenDoor1::kRules =
    cabinet("KitchenDoor1Open", "KitchenDoor1Close", "kitchenDoor1Open", "kitchenDoor1Closed", 0.5f, true);
const DoorRules OpenCloseKitchenDoor2::kRules =
    cabinet("KitchenDoor2Open", "KitchenDoor2Close", "kitchenDoor2Open", "kitchenDoor2Closed", 0.5f, false);
const DoorRules OpenCloseKyl::kRules = cabinet("KylOpen", "KylClose", "kylOpen", "kylClosed", 0.5f, true);
const DoorRules openCloseVitrindoorL::kRules =
    cabinet("VitrindoorHallLOpen", "VitrindoorHallLClose", "vitrindoorLopen", "vitrindoorLclosed", 1, true);
const DoorRules openCloseVitrindoorR::kRules =
    cabinet("VitrindoorHallOpen", "VitrindoorHallClose", "vitrindoorRopen", "vitrindoorRclosed", 1, true);
const DoorRules openCloseVitrindoorVRL::kRules =
    cabinet("VitrindoorVRLOpen", "VitrindoorVRLClose", "vitrindoorVRLopen", "vitrindoorVRLclosed", 1, true);
const DoorRules openCloseVitrindoorVRR::kRules =
    cabinet("VitrindoorVRROpen", "VitrindoorVRRClose", "vitrindoorVRRopen", "vitrindoorVRRclosed", 1, true);
const DoorRules OpenCloseGarde1::kRules =
    cabinet("Garde1Open", "Garde1Close", "garde1Open", "garde1Closed", 0.5f, true, &D::doorLjud2);
const DoorRules OpenCloseLoda1::kRules = drawer("Loda1Open", "Loda1Close", "loda1Open", "loda1Closed");
const DoorRules OpenCloseLoda2::kRules = drawer("Loda2Open", "Loda2Close", "loda2Open", "loda2Closed");

void DoorController::describeDoor(Fields& f) {
    const DoorRules& r = rules();
    f.field("DoorOpen", DoorOpen);
    if (r.moving) f.field("DoorMoving", DoorMoving);
    if (r.carving) f.field("Innerdoor", Innerdoor);
    if (r.practiceSwitch) f.field("obs", obs);
    const std::pair<std::string D::*, const char*> sounds[] = {{&D::doorOpen, "doorOpen"}, {&D::doorClose, "doorClose"},
                                                               {&D::doorLjud, "doorLjud"}, {&D::doorLjud2, "doorLjud2"},
                                                               {&D::LodaUt, "LodaUt"},     {&D::LodaIn, "LodaIn"}};
    // Compares member pointers, so a family lists only the sound fields its rules point at:
    // OpenCloseGarde1 gets doorLjud and doorLjud2, a drawer LodaUt and LodaIn.
    for (const auto& [member, name] : sounds)
        if (member == r.openSound || member == r.closeSound) f.field(name, this->*member);
    if (r.lockedClip) f.field("doorLockedLjud", doorLockedLjud);
    if (r.unlockSound) f.field("doorUnLockedLjud", doorUnLockedLjud);
    if (r.lockedClip || r.closeClearsLocked) f.field("doorLocked", doorLocked);
    f.field("anim", anim);
    f.op("timerDooropen", &DoorController::timerDooropen);
    f.op("timerDoorclosed", &DoorController::timerDoorclosed);
    if (r.lockedClip) f.op("timerDoorlocked", &DoorController::timerDoorlocked);
    f.optional("anim");  // its own ClipPlayer, taken at start
}

void DoorController::start() {
    anim = getComponent<ClipPlayer>();
    if (!rules().practiceSwitch || !obs) return;
    const difficulty::Rules* d = difficulty::of(storedInt(engine(), keys::DiffData));
    // When no rules come back for the stored number, the obstacle stays as it was.
    if (d && !d->swingDoorObstacle) obs->setEnabled(false);
}

void DoorController::update() {
    const DoorRules& r = rules();
    ClipPlayer* a = anim.get();
    if (!a) return;
    // DoorOpen makes this run once per opening: the clip plays on over later frames, but by then
    // the flag is already true.
    if (!DoorOpen && MyHelper::IsPlaying(a, r.openClip)) {
        // The enemy opening a locked door unlocks it on the way.
        const bool unlocking = r.unlockSound && object().compareTag("innerdoorLocked");
        // The unlock sound takes the place of the open sound.
        if (unlocking)
            doors::playOnce(object(), doorUnLockedLjud);
        else if (r.openSound)
            doors::playOnce(object(), this->*r.openSound);
        DoorOpen = true;
        if (r.moving) DoorMoving = true;
        // Only after the tag was read above; clearing it earlier would lose the unlock sound.
        object().setTag("Untagged");
        if (r.carving) doors::carveOpening(Innerdoor.get());
        if (r.colliderOff) setDoorCollider(false);
        startRoutine(timerDooropen());
    }
    if (DoorOpen && MyHelper::IsPlaying(a, r.closeClip)) {
        if (r.closeSound) doors::playOnce(object(), this->*r.closeSound);
        DoorOpen = false;
        if (r.moving) DoorMoving = true;
        object().setTag("Untagged");
        if (r.colliderOff) setDoorCollider(false);
        // Carving is left on through the closing swing; the timer switches it off once the door
        // has settled.
        startRoutine(timerDoorclosed());
    }
    if (DoorOpen) return;
    // doorLocked holds off a repeat for lockedWait seconds, 1 on plain swing doors and 1.3 on
    // self-closing ones. A clip still playing after that would sound again.
    if (r.lockedClip && !doorLocked && MyHelper::IsPlaying(a, r.lockedClip)) {
        doorLocked = true;
        doors::playOnce(object(), doorLockedLjud);
        startRoutine(timerDoorlocked());
    }
}

Routine DoorController::timerDooropen() {
    // A reference into a static table, so it stays valid across the waits.
    const DoorRules& r = rules();
    co_await wait(r.openWait);
    object().setTag(r.openTag);
    DoorMoving = false;
    if (r.colliderOff) setDoorCollider(true);
    if (r.selfCloseAfter <= 0) co_return;
    // Counted from the open tag: OpenCloseDoorVind takes 1 s to settle and waits 3 s more, so it
    // plays its close clip about 4 s after update() saw it open, and update() handles that like
    // any other close.
    co_await wait(r.selfCloseAfter);
    // Closed by hand in the meantime: nothing left to close.
    if (DoorOpen) MyHelper::PlayAnim(anim.get(), r.selfCloseClip);
}

Routine DoorController::timerDoorclosed() {
    const DoorRules& r = rules();
    co_await wait(r.closeWait);
    object().setTag(r.closedTag);
    if (r.carving) doors::carveClosed(Innerdoor.get());
    if (r.closeClearsLocked) doorLocked = false;
    DoorMoving = false;
    if (r.colliderOff) setDoorCollider(true);
}

Routine DoorController::timerDoorlocked() {
    co_await wait(rules().lockedWait);
    doorLocked = false;
}

void DoorController::setDoorCollider(bool on) {
    if (Collider* c = m_solid.get(object())) c->setEnabled(on);
}

void DoorController::onTriggerEnter(Collider& other) { sweepRule(other); }

// Every step, not only on entering: a player standing in the volume when the swing starts is let
// through as one who walks in while it moves.
void DoorController::onTriggerStay(Collider& other) { sweepRule(other); }

void DoorController::sweepRule(Collider& other) {
    const DoorRules& r = rules();
    if (!r.moving) return;
    Collider* mine = m_solid.get(object());
    // The door's own solid collider can lie in its trigger volume; a pair with itself makes no
    // sense.
    if (!mine || mine == &other) return;
    PhysicsModule& p = *engine().module<PhysicsModule>();
    const bool isPlayer = other.object().compareTag("Player");
    if (r.playerCapsuleOnly) {
        if (!isPlayer) return;
        // Prefers the capsule on the player or a parent, falling back to the collider that
        // touched. DoorMoving goes in as it is, so the same call lets the player through during
        // the swing and restores the collision on a later step.
        Collider* capsule = other.object().getComponentInParent<CharacterCapsule>();
        p.ignoreCollision(*mine, capsule ? *capsule : other, DoorMoving);
        return;
    }
    // A moving door sweeps through the player instead of pushing the capsule.
    if (DoorMoving) {
        if (isPlayer) p.ignoreCollision(*mine, other, true);
        return;
    }
    // Settled: undoes the ignore for whoever is still in the volume. Since the stay callback leads
    // here too, nobody has to leave and come back in.
    p.ignoreCollision(*mine, other, false);
}
