#include "items/useHouseTargets.h"

#include "core/MyHelper.h"
#include "core/refs.h"
#include "doors/door_common.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/physics.h"
#include "items/PickUp.h"
#include "run/endDay.h"
#include "run/startNewDay.h"
#include "traps/deadlyTraps.h"

using namespace eng;
using game::setActive;

void HouseTargetFields::describeHouseTargets(Fields& f) {
    f.field("playhouseDoor", playhouseDoor);
    f.field("kugg1inPlace", kugg1inPlace);
    f.field("kugg2inPlace", kugg2inPlace);
    f.field("playHouseLucka", playHouseLucka);
    f.field("giljoCutArea", giljoCutArea);
    f.field("melonInPlace", melonInPlace);
    f.field("giljotin", giljotin);
    f.field("specialkeyLock", specialkeyLock);
    f.field("specialkeyDoor", specialkeyDoor);
    f.field("specialkeyInPlace", specialkeyInPlace);
    f.field("secretWall", secretWall);
    f.field("bookInPlace", bookInPlace);
    f.field("safeDoordoorLocked", safeDoordoorLocked);
    f.field("safeDoorOpen", safeDoorOpen);
    f.field("vapenDoorOpen", vapenDoorOpen);
    f.field("placeMelon", placeMelon);
    f.field("vind2Lockopen", vind2Lockopen);
    f.field("vind2Dooropen", vind2Dooropen);
    for (const char* t : {"safedoor", "vapenskopdoor", "phpadlock", "tavelbitar", "giljocutarea", "stortkugg",
                          "vind2lock", "bookplace"})
        f.looksUpTag(t);
}

namespace {

void play(PickUp& pu, const std::string& clip) { doors::playOnce(pu.object(), clip); }

// The held item goes into the target: its hand model off, its flag cleared, no copy spawned.
// Fully: the hand is empty for the buttons too (no pending press, no ring).
void consume(PickUp& pu, bool PickUp::*flag, bool fully) {
    for (const PickUp::Item& it : PickUp::items())
        if (it.flagField == flag) setActive(pu.*it.handField, false);
    pu.*flag = false;
    setActive(pu.dropObjectButton, false);
    if (!fully) return;
    pu.pickUp = pu.dropObject = false;
    setActive(pu.mittenRing, false);
}

// A socket that has taken its part answers the ray no more: pressing there again must not ask
// for the part that already sits in it.
void placed(SceneObject& hit) { hit.setTag("Untagged"); }

startNewDay* day(PickUp& pu) { return game::on<startNewDay>(pu.gameController); }

// A cogwheel onto the big cog's free axle; with both on, the hatch opens.
void placeCog(PickUp& pu, SceneObject& hit) {
    if (pu.havekugg1) {
        setActive(pu.kugg1inPlace, true);
        pu.kugg1OK = true;
        consume(pu, &PickUp::havekugg1, true);
    } else {
        setActive(pu.kugg2inPlace, true);
        pu.kugg2OK = true;
        consume(pu, &PickUp::havekugg2, true);
    }
    play(pu, pu.placebrunnsvev);
    if (pu.kugg1OK && pu.kugg2OK) {
        MyHelper::PlayAnim(pu.playHouseLucka.get(), "openToyLock");
        placed(hit);
    }
}

// The book on its shelf: the wall beside it moves aside, and she is put back at her start (unless
// a dart holds her down), so that the room behind it is found in peace.
void placeBook(PickUp& pu, SceneObject& hit) {
    MyHelper::PlayAnim(pu.secretWall.get(), "fakeWallMove");
    setActive(pu.bookInPlace, true);
    consume(pu, &PickUp::havebook, false);
    placed(hit);
    if (auto* ai = game::on<EnemyAIVorla>(pu.Vorla); ai && !ai->hitByArrow)
        dayend::putBack({}, {}, pu.Vorla, pu.VorlaStartPos);
    if (startNewDay* d = day(pu)) d->ilvaneMomAppeard = true;
}

}  // namespace

bool useHouseTarget(PickUp& pu, const std::string& tag, SceneObject& hit) {
    struct Need {
        const char* tag;
        bool PickUp::*held;   // null: takes no item through the button
        bool PickUp::*other;  // a second item that also serves (the big cog's two wheels), or null
        PickUp::Obj PickUp::*hint;
        std::string HouseTargetFields::*refusal;  // the clip a press without the item plays, or null
    };
    static const Need kNeeds[] = {
        {"safedoor", &PickUp::havesafeKey, nullptr, &PickUp::NeedsafeKeyText, &HouseTargetFields::safeDoordoorLocked},
        {"vapenskopdoor", &PickUp::haveweaponKey, nullptr, &PickUp::NeedweaponKeyText,
         &HouseTargetFields::safeDoordoorLocked},
        {"phpadlock", &PickUp::haveplayhouseKey, nullptr, &PickUp::NeedplayhouseKeyText, nullptr},
        // The frame takes no item through the button (its pieces go in through the volume in
        // front of it): a press only says that pieces are missing.
        {"tavelbitar", nullptr, nullptr, &PickUp::missinTavelbitarText, nullptr},
        {"giljocutarea", &PickUp::havemelon, nullptr, &PickUp::cutThingsHereText, nullptr},
        {"stortkugg", &PickUp::havekugg1, &PickUp::havekugg2, &PickUp::SomethingMissingHereText, nullptr},
        {"vind2lock", &PickUp::havespecialkey, nullptr, &PickUp::NeedSpecialKeyText, nullptr},
        {"bookplace", &PickUp::havebook, nullptr, &PickUp::MaybePutSomethingHereText, nullptr},
    };
    const Need* need = nullptr;
    for (const Need& n : kNeeds)
        if (tag == n.tag) need = &n;
    if (!need) return false;

    // A complete picture offers nothing more.
    if (tag == "tavelbitar") {
        if (startNewDay* d = day(pu); d && d->allaTavelbitarOnPlace) {
            setActive(pu.pickUpButton, false);
            setActive(pu.mittenRing, false);
            return true;
        }
    }
    // 1.-3. The button and the ring; a press without the item shows what is needed.
    setActive(pu.pickUpButton, true);
    setActive(pu.mittenRing, true);
    if (!pu.pickUp) return true;
    pu.pickUp = false;
    const bool has = need->held && ((pu.*(need->held)) || (need->other && pu.*(need->other)));
    if (!has) {
        pu.showNeedHint(pu.*(need->hint));
        if (need->refusal) play(pu, pu.*(need->refusal));
        return true;
    }

    // 4. The effect.
    if (tag == "safedoor") {
        MyHelper::PlayAnim(&hit, "safeDoorOpen");
        hit.setTag("Untagged");
        play(pu, pu.safeDoorOpen);
    } else if (tag == "vapenskopdoor") {
        MyHelper::PlayAnim(&hit, "VapenDoorOpen");
        hit.setTag("Untagged");
        play(pu, pu.vapenDoorOpen);
    } else if (tag == "phpadlock") {
        if (auto* b = hit.getComponent<Body>()) b->setKinematic(false);
        if (pu.playhouseDoor) pu.playhouseDoor->setTag("innerdoorClosed");
        play(pu, pu.klippKabel);
        hit.setTag("Untagged");
    } else if (tag == "giljocutarea") {
        setActive(pu.giljoCutArea, false);
        setActive(pu.melonInPlace, true);
        if (auto* trap = game::on<giljotinTrigger>(pu.giljotin)) trap->meloninPlace = true;
        play(pu, pu.placeMelon);
        consume(pu, &PickUp::havemelon, true);
        placed(hit);
    } else if (tag == "stortkugg") {
        placeCog(pu, hit);
    } else if (tag == "vind2lock") {
        MyHelper::PlayAnim(pu.specialkeyLock.get(), "vind2LockOpen");
        MyHelper::PlayAnim(pu.specialkeyDoor.get(), "vind2DoorOpen");
        if (pu.specialkeyLock) doors::playOnce(*pu.specialkeyLock, pu.vind2Lockopen);
        if (pu.specialkeyDoor) doors::playOnce(*pu.specialkeyDoor, pu.vind2Dooropen);
        setActive(pu.specialkeyInPlace, true);
        consume(pu, &PickUp::havespecialkey, false);
        placed(hit);
    } else if (tag == "bookplace") {
        placeBook(pu, hit);
    }
    return true;
}
