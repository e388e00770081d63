/*
 * Counts down the time the enemy stays out and then puts her back on her feet. Other code chooses
 * the time through setTime() or setTime2() and raises one of two pending flags; update() runs the
 * clock and calls bringBack(). That method moves her to a drawn start position, restarts her and
 * finishes with noArrow(), which wipes what the knock-out left behind.
 */
#include "enemy/vorlaRestart.h"

#include "core/MyHelper.h"
#include "core/refs.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/physics.h"
#include "engine/random.h"

using namespace eng;

void vorlaRestart::describe(Fields& f) {
    f.field("Vorla", Vorla);
    f.field("VorlaBody", VorlaBody);
    f.field("VorlaEyeLock", VorlaEyeLock);
    f.field("VorlaStartPos1", VorlaStartPos1);
    f.field("VorlaStartPos2", VorlaStartPos2);
    f.field("VorlaStartPos3", VorlaStartPos3);
    f.field("VorlaStartPos4", VorlaStartPos4);
    f.field("timerCount", timerCount);
    f.field("startTimer", startTimer);
    f.field("startTimer2", startTimer2);
    f.field("RandomNR", RandomNR);
    f.field("playerFallDead", playerFallDead);
    f.op("setTime", &vorlaRestart::setTime);
    f.op("setTime2", &vorlaRestart::setTime2);
    f.op("noArrow", &vorlaRestart::noArrow);
}

// With shot set, level 1 gives 120 and level 3 gives 15. A 0 is a real time and means she returns
// on the next update, so an unknown level needs the negative value to stand apart.
float vorlaRestart::outTime(int diffData, bool shot) {
    switch (diffData) {
        case 0: return shot ? 60 : 30;
        case 1: return shot ? 120 : 90;
        case 2: return shot ? 30 : 0;
        case 3: return shot ? 15 : 0;
        default: return -1;
    }
}

// Sets the time only; the clock does not run until a pending flag is raised.
void vorlaRestart::setTime() {
    if (float t = outTime(storedInt(engine(), keys::DiffData), false); t >= 0) timerCount = t;
}

void vorlaRestart::setTime2() {
    if (float t = outTime(storedInt(engine(), keys::DiffData), true); t >= 0) timerCount = t;
}

void vorlaRestart::update() {
    const float dt = deltaTime();
    for (bool* pending : {&startTimer, &startTimer2}) {
        if (!*pending) continue;
        timerCount -= dt;
        // The test is strictly below zero: a time of 0 passes on the first frame, after dt has
        // been taken off.
        if (timerCount < 0 || playerFallDead) {
            *pending = false;
            bringBack();
        }
    }
}

void vorlaRestart::bringBack() {
    if (!Vorla) return;  // a broken scene
    // She is inactive while she is moved and comes back on at the new place.
    Vorla->setActive(false);
    // The draw must stay within 1 to 4, as it indexes four markers: 3 gives at[2], VorlaStartPos3.
    // If that marker is empty she returns where she was.
    RandomNR = static_cast<float>(engine().random().randomInt(1, 4));
    const Obj* at[] = {&VorlaStartPos1, &VorlaStartPos2, &VorlaStartPos3, &VorlaStartPos4};
    if (const Obj& pos = *at[static_cast<int>(RandomNR) - 1]) Vorla->setPosition(pos->position());
    Vorla->setActive(true);
    game::setActive(VorlaBody, true);
    // Used up here, or it would cut the next knock-out short.
    playerFallDead = false;
    // Her start-up runs only at her first start: coming back she takes a new waypoint and her
    // speeds again, or she would stand where she came back.
    if (auto* ai = Vorla->getComponent<EnemyAIVorla>()) ai->startUp();
    // Runs after startUp(), so the speeds it may write are the ones that remain.
    noArrow();
}

void vorlaRestart::noArrow() {
    auto* ai = game::on<EnemyAIVorla>(Vorla);
    game::setActive(VorlaEyeLock, false);
    if (!ai) return;
    ai->hitByArrow = ai->hitByGun = ai->hitByCar = ai->vorlaStandBesideCar = ai->vorlaInBastu = false;
    ai->bastuTimeOff = ai->huntPlayer = ai->vorlaIsFollow = ai->vorlaPepperReact = ai->hitByPepper = false;
    ai->hitByPepperStart = ai->bastuKilled = ai->ragdollSpawn = ai->seePlayer = false;
    ai->bastuTimer = 15;
    ai->bastuDoorTimer = 20;
    // The arrow and the car took her tag while she lay; back on her feet the weapons, the
    // sensors and the sauna find her by it again.
    ai->object().setTag("vorla");
    for (Collider* c : ai->object().getComponents<Collider>()) c->setEnabled(true);
    // Without the teddy flag, only the dead-spider flag is cleared. With both set, the pair came
    // from the spider's death and both go. With the teddy flag alone it stays, and her walking and
    // animation speeds are restored.
    if (!ai->playerHaveTeddy) {
        ai->spiderIsDead = false;
    } else if (ai->spiderIsDead) {
        ai->playerHaveTeddy = ai->spiderIsDead = false;
    } else {
        if (ai->navComponent) ai->navComponent->speed = ai->vorlasVarSpeed;
        if (ClipState* s = MyHelper::AnimState(ai->animH.get(), "Walk")) s->speed = ai->vorlasAnimSpeed;
    }
}
