/*
 * Answers the hand's ray on the attic plate: without a press it only offers the button and ring,
 * and a press either brings up the hint or spends the held meat.
 */
#include "items/useSpiderPlate.h"

#include "core/refs.h"
#include "doors/door_common.h"
#include "enemy/spiderControll.h"
#include "items/PickUp.h"

using namespace eng;
using game::setActive;

void SpiderPlateFields::describeSpiderPlate(Fields& f) {
    f.field("spider", spider);
    f.field("meatOnPlate", meatOnPlate);
    f.field("spiderTrigger", spiderTrigger);
    f.field("meatPlate", meatPlate);
    f.looksUpTag("platevind");
}

bool useSpiderPlate(PickUp& pu, const std::string& tag, SceneObject& hit) {
    if (tag != "platevind") return false;
    setActive(pu.pickUpButton, true);
    setActive(pu.mittenRing, true);
    if (!pu.pickUp) return true;
    // Used up before the meat check, so one press gives one hint or one placing.
    pu.pickUp = false;
    if (!pu.havemeat) {
        pu.showNeedHint(pu.emptyPlateText);
        return true;
    }
    // An inactive spider is not told of the food, yet the meat is still spent.
    if (pu.spider && pu.spider->activeInHierarchy())
        if (auto* s = pu.spider->getComponent<spiderControll>()) s->foodTime = true;
    doors::playOnce(pu.object(), pu.meatPlate);
    setActive(pu.meatOnPlate, true);
    setActive(pu.spiderTrigger, false);
    // The meat goes onto the plate: no copy of it comes back to the hand or the floor.
    setActive(pu.meat, false);
    pu.havemeat = false;
    setActive(pu.dropObjectButton, false);
    // The target goes together with its tag, so this plate takes meat only once.
    pu.engine().destroy(hit);
    return true;
}
