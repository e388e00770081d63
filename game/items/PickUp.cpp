/*
 * Lets the player pick up, swap, drop, place and use things by looking at them. Each frame
 * update() casts a ray, sorts what it hits by tag, and passes it to the item code, the weapon code
 * or the use handlers of other parts of the game. The three button classes at the end only raise
 * request flags, which update() and the code it calls consume later. One table describes the
 * items, so picking up, releasing, hint handling and scene registration share the same loops. A
 * pick-up releases what was held before, which keeps one item in hand at a time.
 */
#include "items/PickUp.h"

#include <algorithm>
#include <optional>

#include "core/press.h"
#include "core/refs.h"
#include "doors/door_common.h"
#include "enemy/EnemyAIVorla.h"
#include "car/checkTheCar.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "weapons/weapons.h"

using namespace eng;

namespace {
using P = PickUp;
using Clip = PickUp::Clip;
using Extra = PickUp::Extra;

// Each row holds the tag in the world, the scene names of the hand object, the template, the held
// flag and the hint, then the matching members in the same order, the sound and the special
// handling. Names and members must agree, since describe() binds them to each other. The tag may
// differ from the names, as with "plankawalk" and "planka". An item without a hint has nullptr in
// both places. Tags must be unique, because the first match wins.
constexpr PickUp::Item kItems[] = {
    {"avbitare", "avbitare", "newAvbitare", "haveAvbitare", "AvbitarTongText", &P::avbitare, &P::newAvbitare,
     &P::haveAvbitare, &P::AvbitarTongText, Clip::Object, Extra::None},
    {"hammer", "hammare", "newHammare", "haveHammare", "hammerText", &P::hammare, &P::newHammare, &P::haveHammare,
     &P::hammerText, Clip::Object, Extra::None},
    {"vas", "vas", "newvas", "havevas", nullptr, &P::vas, &P::newvas, &P::havevas, nullptr, Clip::Object, Extra::None},
    {"vas2", "vas2", "newvas2", "havevas2", nullptr, &P::vas2, &P::newvas2, &P::havevas2, nullptr, Clip::Object,
     Extra::None},
    {"safekey", "safeKey", "newsafeKey", "havesafeKey", "safeKeyText", &P::safeKey, &P::newsafeKey, &P::havesafeKey,
     &P::safeKeyText, Clip::Nyckel, Extra::None},
    {"exitkey", "exitKey", "newexitKey", "haveexitKey", "HusnyckelText", &P::exitKey, &P::newexitKey, &P::haveexitKey,
     &P::HusnyckelText, Clip::Nyckel, Extra::None},
    {"hanglockkey", "hanglockKey", "newhanglockKey", "havehanglockKey", "hangLockKeyText", &P::hanglockKey,
     &P::newhanglockKey, &P::havehanglockKey, &P::hangLockKeyText, Clip::Nyckel, Extra::None},
    {"dpadlockCode", "padlockCode", "newpadlockCode", "havepadlockCode", "padlockCodeText", &P::padlockCode,
     &P::newpadlockCode, &P::havepadlockCode, &P::padlockCodeText, Clip::Object, Extra::None},
    {"armborst", "armborst", "newarmborst", "havearmborst", "CrossbowText", &P::armborst, &P::newarmborst,
     &P::havearmborst, &P::CrossbowText, Clip::Crossbow, Extra::Crossbow},
    {"weaponkey", "weaponKey", "newweaponKey", "haveweaponKey", "weaponKeyText", &P::weaponKey, &P::newweaponKey,
     &P::haveweaponKey, &P::weaponKeyText, Clip::Object, Extra::None},
    {"screwdriver", "screwdriver", "newscrewdriver", "havescrewdriver", "screwdriverText", &P::screwdriver,
     &P::newscrewdriver, &P::havescrewdriver, &P::screwdriverText, Clip::Object, Extra::None},
    {"plankawalk", "planka", "newplanka", "haveplanka", "plankText", &P::planka, &P::newplanka, &P::haveplanka,
     &P::plankText, Clip::Object, Extra::Plank},
    {"battery", "battery", "newbattery", "havebattery", "batteryText", &P::battery, &P::newbattery, &P::havebattery,
     &P::batteryText, Clip::Object, Extra::None},
    {"tb1", "tb1", "newtb1", "havetb1", "tavelbitText", &P::tb1, &P::newtb1, &P::havetb1, &P::tavelbitText,
     Clip::Object, Extra::None},
    {"tb2", "tb2", "newtb2", "havetb2", "tavelbitText", &P::tb2, &P::newtb2, &P::havetb2, &P::tavelbitText,
     Clip::Object, Extra::None},
    {"tb3", "tb3", "newtb3", "havetb3", "tavelbitText", &P::tb3, &P::newtb3, &P::havetb3, &P::tavelbitText,
     Clip::Object, Extra::None},
    {"tb4", "tb4", "newtb4", "havetb4", "tavelbitText", &P::tb4, &P::newtb4, &P::havetb4, &P::tavelbitText,
     Clip::Object, Extra::None},
    {"playhousekey", "playhouseKey", "newplayhouseKey", "haveplayhouseKey", "playhouseKeyText", &P::playhouseKey,
     &P::newplayhouseKey, &P::haveplayhouseKey, &P::playhouseKeyText, Clip::Nyckel, Extra::None},
    {"melon", "melon", "newmelon", "havemelon", "melonText", &P::melon, &P::newmelon, &P::havemelon, &P::melonText,
     Clip::Object, Extra::Melon},
    {"teddy", "teddy", "newteddy", "haveteddy", "teddyText", &P::teddy, &P::newteddy, &P::haveteddy, &P::teddyText,
     Clip::Teddy, Extra::Teddy},
    {"kugg1", "kugg1", "newkugg1", "havekugg1", "cogwheelText", &P::kugg1, &P::newkugg1, &P::havekugg1,
     &P::cogwheelText, Clip::Object, Extra::None},
    {"kugg2", "kugg2", "newkugg2", "havekugg2", "cogwheelText", &P::kugg2, &P::newkugg2, &P::havekugg2,
     &P::cogwheelText, Clip::Object, Extra::None},
    {"message", "message", "newmessage", "havemessage", nullptr, &P::message, &P::newmessage, &P::havemessage, nullptr,
     Clip::Object, Extra::None},
    {"brunnsvevpickup", "brunnsvev", "newbrunnsvev", "havebrunnsvev", "winchhandleText", &P::brunnsvev,
     &P::newbrunnsvev, &P::havebrunnsvev, &P::winchhandleText, Clip::Object, Extra::None},
    {"shotgun", "oldShotgun", "newoldShotgun", "haveoldShotgun", "ShotgunText", &P::oldShotgun, &P::newoldShotgun,
     &P::haveoldShotgun, &P::ShotgunText, Clip::Object, Extra::Shotgun},
    {"shotgunp1", "gunDel1", "newgunDel1", "havegunDel1", "PartOfShotgunText", &P::gunDel1, &P::newgunDel1,
     &P::havegunDel1, &P::PartOfShotgunText, Clip::Object, Extra::None},
    {"shotgunp2", "gunDel2", "newgunDel2", "havegunDel2", "PartOfShotgunText", &P::gunDel2, &P::newgunDel2,
     &P::havegunDel2, &P::PartOfShotgunText, Clip::Object, Extra::None},
    {"shotgunp3", "gunDel3", "newgunDel3", "havegunDel3", "PartOfShotgunText", &P::gunDel3, &P::newgunDel3,
     &P::havegunDel3, &P::PartOfShotgunText, Clip::Object, Extra::None},
    {"carkey", "carKey", "newcarKey", "havecarKey", "carKeyText", &P::carKey, &P::newcarKey, &P::havecarKey,
     &P::carKeyText, Clip::Object, Extra::CarKey},
    {"topplock", "topplock", "newtopplock", "havetopplock", "EnginePartText", &P::topplock, &P::newtopplock,
     &P::havetopplock, &P::EnginePartText, Clip::Object, Extra::None},
    {"carbattery", "carbattery", "newcarbattery", "havecarbattery", "CarBatteryText", &P::carbattery, &P::newcarbattery,
     &P::havecarbattery, &P::CarBatteryText, Clip::Object, Extra::None},
    {"gascan", "gascan", "newgascan", "havegascan", "GasolineCanText", &P::gascan, &P::newgascan, &P::havegascan,
     &P::GasolineCanText, Clip::Gascan, Extra::None},
    {"wrench", "wrench", "newwrench", "havewrench", "WrenchText", &P::wrench, &P::newwrench, &P::havewrench,
     &P::WrenchText, Clip::Object, Extra::None},
    {"sparkplug", "sparkplug", "newsparkplug", "havesparkplug", "SparkPlugText", &P::sparkplug, &P::newsparkplug,
     &P::havesparkplug, &P::SparkPlugText, Clip::Object, Extra::None},
    {"meat", "meat", "newmeat", "havemeat", "MeatText", &P::meat, &P::newmeat, &P::havemeat, &P::MeatText, Clip::Object,
     Extra::None},
    {"specialkey", "specialkey", "newspecialkey", "havespecialkey", "specialKeyText", &P::specialkey, &P::newspecialkey,
     &P::havespecialkey, &P::specialKeyText, Clip::Object, Extra::None},
    {"book", "book", "newbook", "havebook", "bookText", &P::book, &P::newbook, &P::havebook, &P::bookText, Clip::Object,
     Extra::None},
    {"pepperspray", "pepperspray", "newpepperspray", "havepepperspray", "peppersprayText", &P::pepperspray,
     &P::newpepperspray, &P::havepepperspray, &P::peppersprayText, Clip::Object, Extra::PepperSpray},
    {"remotecontrol", "remote", "newremote", "haveremote", "RemoteControlText", &P::remote, &P::newremote,
     &P::haveremote, &P::RemoteControlText, Clip::Object, Extra::Remote},
};

// clang-format off
// The need-hints, by name: all go out together when the timer runs past 3 seconds.
#define NEED_HINTS(X) \
    X(NeedhangLockKeyText) X(NeedpadlockCodeText) X(NeedhammerText) X(NeedsafeKeyText) \
    X(NeedAvbitarTongText) X(NeedHusnyckelText) X(NeedCrossbowText) X(NeedweaponKeyText) \
    X(NeedscrewdriverText) X(NeedbatteryText) X(NeedplayhouseKeyText) X(cutThingsHereText) \
    X(NeedWinchhandleText) X(NeedFindSwitchText) X(missinTavelbitarText) X(NeedcarKeyText) \
    X(NeedCarBatteryText) X(NeedSparkPlugText) X(emptyPlateText) X(NeedEnginePartText) \
    X(NeedWrenchText) X(NeedGasolineText) X(NeedSpecialKeyText) X(NeedRemoteControlText) \
    X(MaybePutSomethingHereText) X(CantopenDoorYetText) X(somethingInsideMelonText) \
    X(SomethingMissingHereText) X(NeedShotgunText) X(ShotgunLoadedText)

// Everything else the scene sets, by name.
#define OTHER_REFS(X) \
    X(SeeRay) X(pickUpButton) X(dropObjectButton) X(placeObjectButton) X(mittenRing) X(arrowButton) \
    X(shootButton) X(sprayButton) X(useRemoteButton) X(dropPoint) X(dropPointPlanka) X(Vorla) \
    X(VorlaStartPos) X(gameController) X(soundHolder) X(SpraysoundHolder) X(doorRayHolder) \
    X(arrowArmborst) X(Armborstladdad) X(ArmborstOladdad) X(shootArrowRay) X(shootRay) \
    X(sprayParticle) X(highlightedPlanka) X(highlightedPlankaTrigger) X(plankaHole) \
    X(RemoteControlText) X(TranquilizerDartText) X(AmmoText) X(oldShotgunAnim) X(ammo)
// clang-format on
}  // namespace

// The view stays valid for the whole run, since the table is a constant with static lifetime.
std::span<const PickUp::Item> PickUp::items() { return kItems; }

// An exact, case-sensitive comparison, row by row. Null is a normal answer and tells update() to
// try the other kinds of target.
const PickUp::Item* PickUp::itemOfTag(std::string_view tag) {
    for (const Item& it : kItems)
        if (tag == it.tag) return &it;
    return nullptr;
}

void PickUp::describe(Fields& f) {
    f.field("layerMask", layerMask);
    f.field("pickUp", pickUp);
    f.field("dropObject", dropObject);
    f.field("placeObject", placeObject);
    f.field("playerTaken", playerTaken);
    f.field("textTimerOnOff", textTimerOnOff);
    f.field("textTimer", textTimer);
    f.field("haveSeenMelonText", haveSeenMelonText);
    f.field("kugg1OK", kugg1OK);
    f.field("kugg2OK", kugg2OK);
    f.field("playerInPrison", playerInPrison);
    f.field("plankaHighlighted", plankaHighlighted);
    f.field("haveArrow", haveArrow);
    f.field("armborstArrowOK", armborstArrowOK);
    f.field("oldShotgunLoaded", oldShotgunLoaded);
// The macro registers each member under its own spelling, so renaming a member also changes the
// name the scene has to use.
#define FIELD(n) f.field(#n, n);
    OTHER_REFS(FIELD)
    NEED_HINTS(FIELD)
#undef FIELD
    f.field("newArrow", newArrow);
    f.field("plockaUppObject", plockaUppObject);
    f.field("plockaUppNyckel", plockaUppNyckel);
    f.field("plockaUppCrossbow", plockaUppCrossbow);
    f.field("pickUpTeddy", pickUpTeddy);
    f.field("pickUpGascan", pickUpGascan);
    // Reaches the members through the table: the "plankawalk" row registers planka, newplanka and
    // haveplanka. The hint loop below takes a hint at the first row that uses it, so tavelbitText
    // is registered for tb1 and skipped for tb2 to tb4. RemoteControlText is left out there
    // because OTHER_REFS has registered it already.
    for (const Item& it : kItems) {
        f.field(it.hand, this->*it.handField);
        f.field(it.templ, this->*it.templField);
        f.field(it.flag, this->*it.flagField);
    }
    // Item hints, each shared object once.
    for (const Item& it : kItems)
        if (it.hint && it.hintField != &P::RemoteControlText &&
            std::none_of(kItems, &it, [&](const Item& o) { return o.hintField == it.hintField; }))
            f.field(it.hint, this->*it.hintField);
    // Wired only once their Parts land: the weapon parts, the plank over the hole, the other holders.
    for (const char* n : {"VorlaStartPos", "doorRayHolder", "arrowArmborst", "Armborstladdad", "ArmborstOladdad",
                          "shootArrowRay", "shootRay", "sprayParticle", "highlightedPlanka", "highlightedPlankaTrigger",
                          "plankaHole", "newArrow", "SpraysoundHolder", "soundHolder"})
        f.optional(n);
    // These calls cover the same groups that useOnTarget() asks, so a new group of targets needs
    // an entry in both places.
    describeExitTargets(f);
    describeSpiderPlate(f);
    describeMechanismTargets(f);
    describeHouseTargets(f);
    describeCarTargets(f);
    // update() finds things by these tags. The arrow and the ammo are added by hand because they
    // have no row in the table.
    for (const Item& it : kItems) f.looksUpTag(it.tag);
    f.looksUpTag("arrow");
    f.looksUpTag("ammo");
}

// Collects pointers to the members themselves, each address once, so the hint shared by tb1 to tb4
// appears a single time. RemoteControlText is left out, and hideAll() switches it off on its own.
std::vector<PickUp::Obj*> PickUp::itemHints() {
    std::vector<Obj*> out;
    for (const Item& it : kItems)
        if (it.hintField && it.hintField != &P::RemoteControlText) {
            Obj* h = &(this->*it.hintField);
            if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
        }
    // These two belong to the arrow and the ammo, which the table does not list, so the loop
    // cannot find them.
    out.push_back(&TranquilizerDartText);
    out.push_back(&AmmoText);
    return out;
}

std::vector<PickUp::Obj*> PickUp::needHints() {
    std::vector<Obj*> out;
// Built from the same list that describe() registers, so a hint added there is also hidden by the
// timer.
#define ADD(n) out.push_back(&n);
    NEED_HINTS(ADD)
#undef ADD
    return out;
}

// Returns the first row whose flag is set, or null with empty hands. The pointer refers to the
// table and stays valid after the item is released.
const PickUp::Item* PickUp::held() const {
    for (const Item& it : kItems)
        if (this->*it.flagField) return &it;
    return nullptr;
}

// Overwrites whatever value the scene gave the field, so a mask set there has no effect after
// start.
void PickUp::start() { layerMask = -257; }

// Hides what belongs to the thing being looked at. The drop button is left alone, because it
// depends on what is in the hand.
void PickUp::hideAll() {
    game::setActive(pickUpButton, false);
    game::setActive(mittenRing, false);
    for (Obj* h : itemHints()) game::setActive(*h, false);
    game::setActive(RemoteControlText, false);
}

// The order matters: the target under the ray comes first, then dropping or placing, and the hint
// timer last. A taken player casts no ray, so the stages after it still run but nothing can be
// picked up or used.
void PickUp::update() {
    // 1.-2. The ray and what its target makes of the action button.
    std::optional<RayHit> hit;
    if (!playerTaken && SeeRay)
        hit = engine().module<PhysicsModule>()->raycast(SeeRay->position(), SeeRay->forward(), kRayLength, layerMask);
    if (!hit) {
        hideAll();
        // A press that meets nothing is discarded; otherwise it would grab the next item the
        // player happens to look at.
        pickUp = false;
    } else {
        SceneObject& target = doors::hitObject(*hit);
        // Held as a string of its own, so it outlives a target that a handler destroys.
        const std::string tag = target.tag();
        // Items are tried first, then ammunition, then the use handlers. The empty branch below is
        // deliberate: a handler that returns true has dealt with the target and its buttons, so
        // hideAll() must not run after it.
        if (const Item* it = itemOfTag(tag)) {
            pickUpItem(*it, target);
        } else if (tag == "arrow" || tag == "ammo") {
            loadWeapon(tag, target);
        } else if (useOnTarget(tag, target)) {
        } else if (tag == "smalldoorLocked") {
            game::setActive(pickUpButton, false);
            game::setActive(RemoteControlText, false);
        } else {
            hideAll();  // a pending press stays set
        }
    }
    // 3. Drop stage.
    if (dropObject) {
        for (const Item& it : kItems)
            if (this->*it.flagField) release(it, true);
    } else if (placeObject && plankaHighlighted) {
        placePlank();
    }
    // 4. The need-hints' timer.
    if (textTimerOnOff) {
        // With a frame time of 0.5 s the sum reaches 3.0 after six frames, which is not yet above
        // the limit, so the hints go out on the seventh.
        textTimer += engine().time().deltaTime;
        if (textTimer > kHintSeconds) {
            textTimerOnOff = false;
            // Back to 0 so that a hint shown by showNeedHintOnRunningTimer() later gets the full
            // time.
            textTimer = 0;
            for (Obj* h : needHints()) game::setActive(*h, false);
        }
    }
}

// Runs on each frame the player looks at an item. Without a press it only shows the button, the
// ring and the hint; with one it takes the item. The item held before is released last, in the
// loop at the end, which skips the row just taken.
void PickUp::pickUpItem(const Item& it, SceneObject& hit) {
    Obj* hint = it.hintField ? &(this->*it.hintField) : nullptr;
    game::setActive(pickUpButton, true);
    game::setActive(mittenRing, true);
    if (hint) game::setActive(*hint, true);
    if (!pickUp) return;
    // Consumed at once, so one press takes one item.
    pickUp = false;
    // The object is given up here, so nothing below may use hit; the rest works from the table
    // row.
    engine().destroy(hit);

    // Taking a plank while holding one needs its own spawn, because the swap loop passes over the
    // same row and the first plank would vanish. It has to come before the flag is set, while
    // haveplanka still speaks of the old one.
    if (it.extra == Extra::Plank && haveplanka) spawnAt(newplanka, dropPoint);
    game::setActive(this->*it.handField, true);
    switch (it.extra) {
        case Extra::Crossbow:
            // Matches what release() leaves behind: a loaded arrow is returned to the world when
            // the crossbow is let go, so it comes to hand with no arrow showing.
            game::setActive(arrowButton, false);
            game::setActive(arrowArmborst, false);
            game::setActive(Armborstladdad, false);
            game::setActive(ArmborstOladdad, true);
            break;
        case Extra::Melon:
            // Restarts a countdown that is already running, even when the melon hint has been seen
            // and is not shown again.
            textTimer = 0;
            if (!haveSeenMelonText) {
                haveSeenMelonText = true;
                game::setActive(somethingInsideMelonText, true);
                textTimerOnOff = true;
            }
            break;
        case Extra::Teddy:
            // The enemy reads this flag on her own component, so it must follow the item: set here
            // and cleared in release().
            if (auto* ai = game::on<EnemyAIVorla>(Vorla)) ai->playerHaveTeddy = true;
            break;
        case Extra::CarKey:
            // The car keeps its own copy of the fact; release() takes it back when the key leaves
            // the hand.
            if (auto* car = game::on<checkTheCar>(gameController)) car->playerHaveCarKey = true;
            break;
        case Extra::PepperSpray: weapons::pepperSprayPickedUp(*this); break;
        case Extra::Remote: game::setActive(useRemoteButton, true); break;
        case Extra::Shotgun: weapons::shotgunPickedUp(*this); break;
        // The plank needs nothing more here, as its special case came before the switch.
        case Extra::Plank:
        case Extra::None: break;
    }
    // Set only after the special handling, so that code still finds the flag as it was before this
    // pick-up.
    this->*it.flagField = true;

    // Stays on through the swap that follows, because release() hides it only for a drop by
    // button.
    game::setActive(dropObjectButton, true);
    game::setActive(mittenRing, false);
    if (hint) game::setActive(*hint, false);
    playClip(it.clip);

    // 5. The swap: what was held before lands at the drop point.
    for (const Item& other : kItems)
        if (&other != &it && this->*other.flagField) release(other, false);
}

// Serves both the drop button and the swap. In a swap the new item is already in hand, so the
// requests and the drop button are left as they are. Either way a fresh copy is spawned from the
// template, since the original was destroyed when it was picked up.
void PickUp::release(const Item& it, bool byDropButton) {
    game::setActive(this->*it.handField, false);
    this->*it.flagField = false;
    // A pick-up press still pending is dropped too, or the item could be taken up again straight
    // away.
    if (byDropButton) pickUp = dropObject = false;
    switch (it.extra) {
        case Extra::Crossbow:
            game::setActive(arrowButton, false);
            game::setActive(shootArrowRay, false);
            // A loaded crossbow gives up two objects: the arrow is spawned here and the crossbow
            // further down, both at dropPoint. Clearing both flags keeps the same arrow from being
            // handed out twice.
            if (armborstArrowOK) {
                spawnAt(newArrow, dropPoint);
                haveArrow = armborstArrowOK = false;
            }
            break;
        case Extra::Plank:
            game::setActive(placeObjectButton, false);
            // placePlank() does not check that a plank is held, so a request left pending here
            // could lay one the player no longer has.
            placeObject = false;
            break;
        case Extra::Teddy:
            // Undoes what pickUpItem() set, so she no longer counts the teddy as carried.
            if (auto* ai = game::on<EnemyAIVorla>(Vorla)) ai->playerHaveTeddy = false;
            break;
        case Extra::Shotgun:
            game::setActive(shootButton, false);
            game::setActive(shootRay, false);
            break;
        case Extra::CarKey:
            if (auto* car = game::on<checkTheCar>(gameController)) car->playerHaveCarKey = false;
            break;
        case Extra::PepperSpray:
            game::setActive(sprayButton, false);
            if (byDropButton) game::setActive(SpraysoundHolder, false);
            break;
        case Extra::Remote: game::setActive(useRemoteButton, false); break;
        case Extra::Melon:
        case Extra::None: break;
    }
    // Only a plank let go with the drop button uses its own point. A plank given up in a swap
    // lands at dropPoint like the other items.
    spawnAt(this->*it.templField, byDropButton && it.extra == Extra::Plank ? dropPointPlanka : dropPoint);
    // Nothing is in hand after a real drop, so the button has no more use.
    if (byDropButton) {
        game::setActive(dropObjectButton, false);
        game::setActive(mittenRing, false);
    }
}

// Does not go through release(), because that would spawn a loose plank as well. The plank in hand
// is hidden and the one over the hole shown instead. Turning plankaHighlighted off first keeps
// update() from placing it again.
void PickUp::placePlank() {
    plankaHighlighted = false;
    game::setActive(highlightedPlanka, false);
    game::setActive(highlightedPlankaTrigger, false);
    game::setActive(plankaHole, true);
    game::setActive(planka, false);
    haveplanka = false;
    // All three requests go, so a press made in the same moment does not act on the now empty
    // hand.
    pickUp = dropObject = placeObject = false;
    game::setActive(placeObjectButton, false);
    game::setActive(dropObjectButton, false);
    game::setActive(mittenRing, false);
}

// The hint must be the member itself, since it is compared by address, and it must be in
// NEED_HINTS, or the timer will not hide it. If hint A has been up for 2 seconds when B is asked
// for, A goes out and B gets its own 3 seconds.
void PickUp::showNeedHint(Obj& hint) {
    for (Obj* h : needHints())
        if (h != &hint) game::setActive(*h, false);
    textTimer = 0;
    game::setActive(hint, true);
    textTimerOnOff = true;
}

// Neither hides the others nor restarts the clock: asked for at 2 seconds, this hint stays about 1
// second and goes out together with those already showing.
void PickUp::showNeedHintOnRunningTimer(Obj& hint) {
    game::setActive(hint, true);
    textTimerOnOff = true;
}

void PickUp::loadWeapon(const std::string& tag, SceneObject& hit) { weapons::loadWeapon(*this, tag, hit); }

// The first handler that returns true ends the search, so a tag claimed by two groups belongs to
// the earlier one. False makes update() hide the buttons and hints.
bool PickUp::useOnTarget(const std::string& tag, SceneObject& hit) {
    if (useExitTarget(*this, tag, hit)) return true;
    if (useSpiderPlate(*this, tag, hit)) return true;
    if (useMechanismTarget(*this, tag, hit)) return true;
    if (useHouseTarget(*this, tag, hit)) return true;
    if (useCarTarget(*this, tag, hit)) return true;
    // The other targets arrive with their own components.
    return false;
}

void PickUp::playClip(Clip c) {
    // Starts at the general sound, so Clip::Object needs no assignment and the pointer is never
    // null.
    const std::string* clip = &plockaUppObject;
    switch (c) {
        case Clip::Object: break;
        case Clip::Nyckel: clip = &plockaUppNyckel; break;
        case Clip::Crossbow: clip = &plockaUppCrossbow; break;
        case Clip::Teddy: clip = &pickUpTeddy; break;
        case Clip::Gascan: clip = &pickUpGascan; break;
    }
    doors::playOnce(object(), *clip);
}

void PickUp::spawnAt(const PrefabRef& tmpl, const Obj& at) {
    if (!tmpl || !at) return;  // a broken scene: nothing to spawn or nowhere to put it
    // Takes the rotation of the drop point too, so the marker decides how the item lies.
    engine().spawn(*tmpl, at->position(), at->rotation());
}

namespace {
// The member pointer picks which request to raise, so three buttons share this one function. It
// acts on nothing itself: the flag waits for the holder's update(), and several presses before
// that count as one. A holder without a PickUp is ignored.
void pressInto(const Ref<SceneObject>& holder, bool PickUp::*request) {
    if (auto* p = game::on<PickUp>(holder)) p->*request = true;
}
}  // namespace

void SeeObjects::describe(Fields& f) {
    f.field("handHolder", handHolder);
    f.field("btn1", btn1);
    f.op("TaskOnClick", &SeeObjects::TaskOnClick);
}
// The press is tied to the button here, so btn1 has to be set before start() runs.
void SeeObjects::start() { game::onPress(btn1.get(), this, &SeeObjects::TaskOnClick); }
void SeeObjects::TaskOnClick() { pressInto(handHolder, &PickUp::pickUp); }

void dropObjects::describe(Fields& f) {
    f.field("handHolder", handHolder);
    f.field("btn1", btn1);
    f.op("TaskOnClick", &dropObjects::TaskOnClick);
}
void dropObjects::start() { game::onPress(btn1.get(), this, &dropObjects::TaskOnClick); }
// Raises the request only; with an item in hand, update() releases it and clears the flag.
void dropObjects::TaskOnClick() { pressInto(handHolder, &PickUp::dropObject); }

void placePlankaHole::describe(Fields& f) {
    f.field("handHolder", handHolder);
    f.field("btn1", btn1);
    f.op("TaskOnClick", &placePlankaHole::TaskOnClick);
}
void placePlankaHole::start() { game::onPress(btn1.get(), this, &placePlankaHole::TaskOnClick); }
// The request is carried out only while plankaHighlighted is set. Until then it stays pending, and
// letting go of the plank cancels it.
void placePlankaHole::TaskOnClick() { pressInto(handHolder, &PickUp::placeObject); }
