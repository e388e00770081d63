/*
 * Makes three loose car parts leave the scene after a delay. The door counts down frame by frame
 * once its flag is set, while the bonnet and the bumper react to a trigger: each is detached from
 * its parent, handed over to physics and destroyed later.
 */
#include "car/destroyCarDoor.h"

#include "core/refs.h"
#include "engine/physics.h"

using namespace eng;

void destroyCarDoor::describe(Fields& f) {
    f.field("brokenCardoorTimer", brokenCardoorTimer);
    f.field("destroyBrokenCardorr", destroyBrokenCardorr);
}

void destroyCarDoor::update() {
    if (!destroyBrokenCardorr) return;
    brokenCardoorTimer -= deltaTime();
    if (brokenCardoorTimer <= 0) {
        destroyBrokenCardorr = false;
        engine().destroy(object());
    }
}

void motorhuvLoss::describe(Fields& f) {
    f.field("MotorhuvLoss", MotorhuvLoss);
    f.field("motorhuv", motorhuv);
    f.looksUpTag("car");
    f.op("loseBonnet", &motorhuvLoss::loseBonnet);
}

void motorhuvLoss::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("car")) startRoutine(loseBonnet());
}

Routine motorhuvLoss::loseBonnet() {
    // The flag lets only the first entry act, so a second collider of the car or a later pass
    // changes nothing.
    if (MotorhuvLoss || !motorhuv) co_return;
    MotorhuvLoss = true;
    motorhuv->setParent(nullptr);
    if (auto* b = motorhuv->getComponent<Body>()) b->setKinematic(false);
    motorhuv->setTag("Untagged");
    // The engine does the waiting here, so the routine itself runs through without suspending.
    engine().destroy(*motorhuv, kBonnetSeconds);
}

void carbumberTrigger::describe(Fields& f) {
    f.looksUpTag("Player");
    f.op("destroy", &carbumberTrigger::destroy);
}

void carbumberTrigger::onTriggerEnter(Collider& other) {
    if (!game::isPlayer(other)) return;
    if (auto* b = getComponent<Body>()) b->setKinematic(false);
    object().setParent(nullptr);
    startRoutine(destroy());
}

Routine carbumberTrigger::destroy() {
    co_await wait(kBumperSeconds);
    engine().destroy(object());
}
