/*
 * Lets the bats out from two kinds of trigger and puts them away on a countdown. The classes work
 * together only through the active state of the bats object: either trigger switches it on, and
 * destroyBats polls it, so no trigger has to start the timer.
 */
#include "enemy/bats.h"

#include "core/refs.h"
#include "enemy/AIfollow.h"

using namespace eng;

void batsTrigger::describe(Fields& f) {
    f.field("NOS", NOS);
    f.field("nextTrigger", nextTrigger);
    f.field("bats", bats);
}

void batsTrigger::onTriggerEnter(Collider& other) {
    if (!game::isPlayer(other)) return;
    if (auto* ai = game::on<AIfollow>(NOS)) {
        ai->seePlayer = true;
        ai->FollowPlayer = true;
    }
    game::setActive(bats, true);
    game::setActive(nextTrigger, true);
    object().setActive(false);
}

void TriggerBats::describe(Fields& f) {
    f.field("bats", bats);
    f.field("triggerHolder", triggerHolder);
    f.looksUpTag("floor");
}

void TriggerBats::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("floor")) return;
    game::setActive(bats, true);
    if (triggerHolder) engine().destroy(*triggerHolder);
}

void destroyBats::describe(Fields& f) {
    f.field("bats", bats);
    f.field("timer", timer);
}

void destroyBats::update() {
    if (!bats || !bats->activeSelf()) return;
    timer -= deltaTime();
    if (timer >= 0) return;
    bats->setActive(false);
    // Refilled for the next outing; left below zero, it would hide the bats again on their first
    // update.
    timer = kSeconds;
}
