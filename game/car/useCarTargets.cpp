/*
 * Matches the tag under the player's ray to the item it needs, then applies a press to it.
 * useCarTarget finds the tag's row in a table, shows the prompts and uses up the press; without
 * the needed item it shows that row's hint. Otherwise a branch per tag records the result on
 * checkTheCar or openDoors, changes the scene objects and plays a clip.
 */
#include "car/useCarTargets.h"

#include "car/checkTheCar.h"
#include "core/refs.h"
#include "doors/door_common.h"
#include "doors/openDoors.h"
#include "engine/physics.h"
#include "items/PickUp.h"

using namespace eng;
using game::setActive;

void CarTargetFields::describeCarTargets(Fields& f) {
    f.field("topplockInPlace", topplockInPlace);
    f.field("carbatteryInPlace", carbatteryInPlace);
    f.field("sparkPlugInPlace", sparkPlugInPlace);
    f.field("sparkPlugCable", sparkPlugCable);
    f.field("skruva", skruva);
    for (const char* t :
         {"topplocksskruv", "topplockPlace", "carbatteryPlace", "fueltankPlace", "sparkplugPlace", "hanglockgarage"})
        f.looksUpTag(t);
}

namespace {

// The held item goes into its place: its hand model off, its flag cleared, no copy spawned.
void consume(PickUp& pu, bool PickUp::*flag) {
    // The flag doubles as the key: the row of PickUp::items() with the same member pointer gives
    // the hand model to hide.
    for (const PickUp::Item& it : PickUp::items())
        if (it.flagField == flag) setActive(pu.*it.handField, false);
    pu.*flag = false;
    setActive(pu.dropObjectButton, false);
}

void play(PickUp& pu, const std::string& clip) { doors::playOnce(pu.object(), clip); }

}  // namespace

bool useCarTarget(PickUp& pu, const std::string& tag, SceneObject& hit) {
    struct Need {
        const char* tag;
        bool PickUp::*held;
        PickUp::Obj PickUp::*hint;
    };
    // Member pointers let one check serve all rows: for carbatteryPlace it reads pu.havecarbattery
    // and, when that is false, shows pu.NeedCarBatteryText. A new target needs a row here and a
    // branch below.
    static const Need kNeeds[] = {
        {"topplocksskruv", &PickUp::havewrench, &PickUp::NeedWrenchText},
        {"topplockPlace", &PickUp::havetopplock, &PickUp::NeedEnginePartText},
        {"carbatteryPlace", &PickUp::havecarbattery, &PickUp::NeedCarBatteryText},
        {"fueltankPlace", &PickUp::havegascan, &PickUp::NeedGasolineText},
        {"sparkplugPlace", &PickUp::havesparkplug, &PickUp::NeedSparkPlugText},
        {"hanglockgarage", &PickUp::havehanglockKey, &PickUp::NeedhangLockKeyText},
    };
    const Need* need = nullptr;
    for (const Need& n : kNeeds)
        if (tag == n.tag) need = &n;
    // Nothing on pu has changed yet when the tag is unknown.
    if (!need) return false;

    // The tank opening shows only the ring: the filling has its own hold button.
    if (tag != "fueltankPlace") setActive(pu.pickUpButton, true);
    setActive(pu.mittenRing, true);
    if (!pu.pickUp) return true;
    // Cleared before the item check, so one press gives one hint or one use instead of repeating
    // each frame.
    pu.pickUp = false;
    if (!(pu.*(need->held))) {
        pu.showNeedHint(pu.*(need->hint));
        return true;
    }

    // A missing checkTheCar only skips the record; the visible changes still happen.
    checkTheCar* car = game::on<checkTheCar>(pu.gameController);
    // The wrench is not consumed, so it stays in the hand for further screws; destroying the screw
    // keeps it from being counted twice.
    if (tag == "topplocksskruv") {
        if (car) car->topplocksskruvar += 1;
        pu.engine().destroy(hit);
        play(pu, pu.skruva);
    } else if (tag == "topplockPlace") {
        if (car) car->topplockOK = true;
        setActive(pu.topplockInPlace, true);
        consume(pu, &PickUp::havetopplock);
        pu.engine().destroy(hit);
        play(pu, pu.drarIspak);
    } else if (tag == "carbatteryPlace") {
        if (car) car->batteryOK = true;
        setActive(pu.carbatteryInPlace, true);
        consume(pu, &PickUp::havecarbattery);
        pu.engine().destroy(hit);
        play(pu, pu.drarIspak);
    } else if (tag == "sparkplugPlace") {
        if (car) car->sparkplugOK = true;
        setActive(pu.sparkPlugInPlace, true);
        setActive(pu.sparkPlugCable, false);
        consume(pu, &PickUp::havesparkplug);
        play(pu, pu.drarIspak);
    } else if (tag == "hanglockgarage") {
        if (auto* b = hit.getComponent<Body>()) b->setKinematic(false);
        if (auto* od = game::on<openDoors>(pu.doorRayHolder)) od->garageportLock = true;
        play(pu, pu.klippKabel);
        // Without its tag the padlock no longer matches a row of the table, so it cannot be used
        // again.
        hit.setTag("Untagged");
    }
    // "fueltankPlace" with the can in the hand: nothing here.
    return true;
}
