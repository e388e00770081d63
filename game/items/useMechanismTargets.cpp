#include "items/useMechanismTargets.h"

#include "core/MyHelper.h"
#include "core/refs.h"
#include "doors/door_common.h"
#include "doors/prisonDoor.h"
#include "engine/physics.h"
#include "items/PickUp.h"
#include "items/mechanisms.h"

using namespace eng;
using game::on;
using game::setActive;

void MechanismTargetFields::describeMechanismTargets(Fields& f) {
    f.field("kamera", kamera);
    f.field("kameraBroken", kameraBroken);
    f.field("kameraSeeTrigger", kameraSeeTrigger);
    f.field("galler", galler);
    f.field("gallerColliders", gallerColliders);
    f.field("prisonDoor", prisonDoor);
    f.field("brunnsvevInPlace", brunnsvevInPlace);
    f.field("brunnsvevsHolder", brunnsvevsHolder);
    f.field("skruvPlatta", skruvPlatta);
    f.field("skruvPlattaOutside", skruvPlattaOutside);
    f.field("hitCam", hitCam);
    f.field("placebrunnsvev", placebrunnsvev);
    for (const char* t : {"screw1", "screw2", "camera", "brunn", "screwout1", "screwout2", "screwout3", "screwout4",
                          "remoteLock", "sprint1", "sprint2", "prisondoorlocked"})
        f.looksUpTag(t);
}

namespace {

// The held item goes in for good: hand model off, flag cleared, no copy; the buttons of the hand
// go with it.
void consumeFully(PickUp& pu, bool PickUp::*flag) {
    for (const PickUp::Item& it : PickUp::items())
        if (it.flagField == flag) setActive(pu.*it.handField, false);
    pu.*flag = false;
    setActive(pu.dropObjectButton, false);
    pu.pickUp = pu.dropObject = false;
    setActive(pu.mittenRing, false);
}

void enableCollider(const Ref<SceneObject>& o, bool on) {
    if (!o) return;
    if (auto* c = o->getComponent<Collider>()) c->setEnabled(on);
}

// A screw turned out: its clip, no longer offered, its plate's flag and the routine that takes it
// away (run by the hand).
template <class Plate>
void turnOut(PickUp& pu, SceneObject& hit, const char* clip, Plate* plate, bool Plate::*flag,
             Routine (Plate::*bort)()) {
    MyHelper::PlayAnim(&hit, clip);
    hit.setTag("Untagged");
    if (!plate) return;
    plate->*flag = true;
    pu.startRoutine((plate->*bort)());
}

struct Need {
    const char* tag;
    bool PickUp::*held;  // null: needs no item
    PickUp::Obj PickUp::*hint;
};

constexpr Need kNeeds[] = {
    {"screw1", &PickUp::havescrewdriver, &PickUp::NeedscrewdriverText},
    {"screw2", &PickUp::havescrewdriver, &PickUp::NeedscrewdriverText},
    {"camera", &PickUp::haveHammare, &PickUp::NeedhammerText},
    {"brunn", &PickUp::havebrunnsvev, &PickUp::NeedWinchhandleText},
    {"screwout1", &PickUp::havescrewdriver, &PickUp::NeedscrewdriverText},
    {"screwout2", &PickUp::havescrewdriver, &PickUp::NeedscrewdriverText},
    {"screwout3", &PickUp::havescrewdriver, &PickUp::NeedscrewdriverText},
    {"screwout4", &PickUp::havescrewdriver, &PickUp::NeedscrewdriverText},
    {"remoteLock", &PickUp::haveremote, &PickUp::NeedRemoteControlText},
    {"sprint1", nullptr, nullptr},
    {"sprint2", nullptr, nullptr},
};

}  // namespace

bool useMechanismTarget(PickUp& pu, const std::string& tag, SceneObject& hit) {
    if (tag == "prisondoorlocked") {
        // The shut cell door offers nothing: no ring, and a press is dropped.
        setActive(pu.mittenRing, false);
        pu.pickUp = false;
        return true;
    }
    const Need* need = nullptr;
    for (const Need& n : kNeeds)
        if (tag == n.tag) need = &n;
    if (!need) return false;

    // 1.-3. The button and the ring; a press without the item shows what is needed.
    setActive(pu.pickUpButton, true);
    setActive(pu.mittenRing, true);
    if (!pu.pickUp) return true;
    pu.pickUp = false;
    if (need->held && !(pu.*(need->held))) {
        pu.showNeedHint(pu.*(need->hint));
        return true;
    }

    // 4. The effect.
    auto* plate = on<skruvplatta>(pu.skruvPlatta);
    auto* outside = on<skruvplattaOutside>(pu.skruvPlattaOutside);
    using S = skruvplatta;
    using O = skruvplattaOutside;
    if (tag == "screw1") {
        turnOut(pu, hit, "Screw1Open", plate, &S::skruv1, &S::Screw1Bort);
    } else if (tag == "screw2") {
        turnOut(pu, hit, "Screw2Open", plate, &S::skruv2, &S::Screw2Bort);
    } else if (tag == "screwout1") {
        turnOut(pu, hit, "ELscrew", outside, &O::skruv1, &O::Screw1Bort);
    } else if (tag == "screwout2") {
        turnOut(pu, hit, "ELscrew", outside, &O::skruv2, &O::Screw2Bort);
    } else if (tag == "screwout3") {
        turnOut(pu, hit, "ELscrew", outside, &O::skruv3, &O::Screw3Bort);
    } else if (tag == "screwout4") {
        turnOut(pu, hit, "ELscrew", outside, &O::skruv4, &O::Screw4Bort);
    } else if (tag == "camera") {
        // Broken before it has seen him, it shuts nobody in; after, only its look changes.
        setActive(pu.kamera, false);
        setActive(pu.kameraBroken, true);
        if (!pu.playerInPrison) {
            setActive(pu.kameraSeeTrigger, false);
            enableCollider(pu.galler, true);
            setActive(pu.gallerColliders, false);
        }
        hit.setTag("Untagged");
        doors::playOnce(pu.object(), pu.hitCam);
    } else if (tag == "brunn") {
        setActive(pu.brunnsvevInPlace, true);
        setActive(pu.pickUpButton, false);
        if (auto* v = on<playerVevar>(pu.brunnsvevsHolder)) v->vevInPlace = true;
        enableCollider(Ref<SceneObject>(&hit), false);
        doors::playOnce(pu.object(), pu.placebrunnsvev);
        consumeFully(pu, &PickUp::havebrunnsvev);
    } else if (tag == "remoteLock") {
        // With the remote in the hand its own button works the lock.
    } else if (tag == "sprint1" || tag == "sprint2") {
        MyHelper::PlayAnim(&hit, "sprintAnim");
        hit.setTag("Untagged");
        if (auto* d = on<prisonDoorOpenClose>(pu.prisonDoor))
            (tag == "sprint1" ? d->sprint1Bort : d->sprint2Bort) = true;
    }
    return true;
}
