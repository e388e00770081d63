#include "items/useExitTargets.h"

#include "core/MyHelper.h"
#include "core/refs.h"
#include "doors/door_common.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "items/PickUp.h"
#include "run/CheckExitDoor.h"

using namespace eng;
using game::setActive;

void ExitTargetFields::describeExitTargets(Fields& f) {
    f.field("LampaDoor1", LampaDoor1);
    f.field("LampaDoor2", LampaDoor2);
    f.field("avklipptKabel", avklipptKabel);
    f.field("avklipptKabelCellar", avklipptKabelCellar);
    f.field("avklipptKabelVind", avklipptKabelVind);
    f.field("KabelVind", KabelVind);
    f.field("fan", fan);
    f.field("fanCollider", fanCollider);
    f.field("Bom", Bom);
    f.field("DdoorLock", DdoorLock);
    f.field("batterySpak", batterySpak);
    f.field("batteryOnPlace", batteryOnPlace);
    f.field("extremeLockOn", extremeLockOn);
    f.field("extremeLockOff", extremeLockOff);
    f.field("klippKabel", klippKabel);
    f.field("taBortPlanka", taBortPlanka);
    f.field("doorLocked", doorLocked);
    f.field("placeBattery", placeBattery);
    f.field("drarIspak", drarIspak);
    for (const char* t : {"bluekabel", "bluekabelcellar", "bluekabelvind", "planka", "plankavind", "exitdoor",
                          "hanglock", "dpadlock", "batteryholder", "spak"})
        f.looksUpTag(t);
}

namespace {

// A target's physics body stops being kinematic, so that it falls (or swings on its hinge).
void freeBody(SceneObject& o) {
    if (auto* b = o.getComponent<Body>()) b->setKinematic(false);
}
void freeBody(const Ref<SceneObject>& o) {
    if (o) freeBody(*o);
}

void play(PickUp& pu, const std::string& clip) { doors::playOnce(pu.object(), clip); }

void lampGreen(const Ref<SceneObject>& lamp) {
    if (!lamp) return;
    if (auto* r = lamp->getComponent<MeshRenderer>(); r && r->materialCount() > 0)
        r->material(0).color = Color{0, 1, 0, 1};
}

// The held item goes into the target: its hand model off, its flag cleared, no copy spawned.
void consume(PickUp& pu, bool PickUp::*flag) {
    for (const PickUp::Item& it : PickUp::items())
        if (it.flagField == flag) setActive(pu.*it.handField, false);
    pu.*flag = false;
    setActive(pu.dropObjectButton, false);
}

CheckExitDoor* door(PickUp& pu) { return game::on<CheckExitDoor>(pu.gameController); }

// A cable cut with the wire cutters: the lamp over the door turns green and its lock is done.
void cutLampCable(PickUp& pu, SceneObject& hit, const Ref<SceneObject>& lamp, bool CheckExitDoor::*flag,
                  const Ref<SceneObject>& cutModel) {
    play(pu, pu.klippKabel);
    lampGreen(lamp);
    if (CheckExitDoor* d = door(pu)) d->*flag = true;
    pu.engine().destroy(hit);
    setActive(cutModel, true);
}

// A plank counts when it falls: the first press loosens it (it swings on its last nail and
// still answers the ray), the second takes it down; the first to fall frees the first plank
// lock, the second the other.
void knockPlank(PickUp& pu, SceneObject& hit) {
    Body* body = hit.getComponent<Body>();
    play(pu, pu.taBortPlanka);
    if (body && body->isKinematic) {
        body->setKinematic(false);
        return;
    }
    if (auto* hinge = hit.getComponent<Hinge>()) pu.engine().destroy(*hinge);
    hit.setTag("Untagged");
    if (CheckExitDoor* d = door(pu)) (d->planka1Bort ? d->planka2Bort : d->planka1Bort) = true;
}

}  // namespace

bool useExitTarget(PickUp& pu, const std::string& tag, SceneObject& hit) {
    struct Need {
        const char* tag;
        bool PickUp::*held;  // null: needs no item
        PickUp::Obj PickUp::*hint;
    };
    static const Need kNeeds[] = {
        {"bluekabel", &PickUp::haveAvbitare, &PickUp::NeedAvbitarTongText},
        {"bluekabelcellar", &PickUp::haveAvbitare, &PickUp::NeedAvbitarTongText},
        {"bluekabelvind", &PickUp::haveAvbitare, &PickUp::NeedAvbitarTongText},
        {"planka", &PickUp::haveHammare, &PickUp::NeedhammerText},
        {"plankavind", &PickUp::haveHammare, &PickUp::NeedhammerText},
        {"exitdoor", &PickUp::haveexitKey, &PickUp::NeedHusnyckelText},
        {"hanglock", &PickUp::havehanglockKey, &PickUp::NeedhangLockKeyText},
        {"dpadlock", &PickUp::havepadlockCode, &PickUp::NeedpadlockCodeText},
        {"batteryholder", &PickUp::havebattery, &PickUp::NeedbatteryText},
        {"spak", nullptr, nullptr},
    };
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
        if (tag == "exitdoor") play(pu, pu.doorLocked);
        if (tag == "batteryholder") MyHelper::PlayAnim(pu.batterySpak.get(), "BattSpakNotOK");
        return true;
    }

    // 4. The effect.
    CheckExitDoor* d = door(pu);
    if (tag == "bluekabel") {
        cutLampCable(pu, hit, pu.LampaDoor1, &CheckExitDoor::lampa1ok, pu.avklipptKabel);
    } else if (tag == "bluekabelcellar") {
        cutLampCable(pu, hit, pu.LampaDoor2, &CheckExitDoor::lampa2ok, pu.avklipptKabelCellar);
    } else if (tag == "bluekabelvind") {
        play(pu, pu.klippKabel);
        MyHelper::StopAnim(pu.fan.get(), "FanSpinn");
        setActive(pu.fanCollider, false);
        if (pu.KabelVind) pu.engine().destroy(*pu.KabelVind);
        setActive(pu.avklipptKabelVind, true);
    } else if (tag == "planka") {
        knockPlank(pu, hit);
    } else if (tag == "plankavind") {
        // A plank nailed across the attic's old opening comes loose: the plank a player carries.
        freeBody(hit);
        play(pu, pu.taBortPlanka);
        hit.setTag("plankawalk");
    } else if (tag == "exitdoor") {
        // Each press with the key tries again; the key stays in the hand.
        if (d) pu.startRoutine(d->openExitdoor());
    } else if (tag == "hanglock") {
        freeBody(hit);
        freeBody(pu.Bom);
        if (d) d->hangLockBort = true;
        play(pu, pu.klippKabel);
        hit.setTag("Untagged");
    } else if (tag == "dpadlock") {
        freeBody(hit);
        MyHelper::PlayAnim(pu.DdoorLock.get(), "DlockAnim");
        if (d) d->DpadlockBort = true;
        play(pu, pu.klippKabel);
        hit.setTag("Untagged");
    } else if (tag == "batteryholder") {
        MyHelper::PlayAnim(&hit, "BatteryLockOpen");
        if (d) d->batteryLockOk = true;
        MyHelper::PlayAnim(pu.batterySpak.get(), "BattSpakOK");
        consume(pu, &PickUp::havebattery);
        setActive(pu.batteryOnPlace, true);
        play(pu, pu.placeBattery);
        hit.setTag("Untagged");
    } else if (tag == "spak") {
        MyHelper::PlayAnim(&hit, "Spak");
        hit.setTag("Untagged");
        if (d) d->extremeLockOk = true;
        setActive(pu.extremeLockOn, false);
        setActive(pu.extremeLockOff, true);
        play(pu, pu.drarIspak);
    }
    return true;
}
