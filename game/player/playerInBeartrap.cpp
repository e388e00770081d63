#include "player/playerInBeartrap.h"

using namespace eng;

void playerInBeartrap::describe(Fields& f) {
    f.field("bloodScreen", bloodScreen);
    f.field("bloodScreenTexture", bloodScreenTexture);
    f.field("bloodON", bloodON);
    f.field("bloodScreenHit", bloodScreenHit);
    f.field("bloodScreenHitTexture", bloodScreenHitTexture);
    f.field("bloodHitON", bloodHitON);
    f.op("playerStuck", &playerInBeartrap::playerStuck);
    f.op("playerHit", &playerInBeartrap::playerHit);
}

void playerInBeartrap::playerStuck() {
    startRoutine(stuckTimer());
    if (bloodScreen) bloodScreen->color.a = 1;
}

Routine playerInBeartrap::stuckTimer() {
    if (bloodScreenTexture) bloodScreenTexture->setActive(true);
    co_await wait(3);
    bloodON = true;
}

void playerInBeartrap::playerHit() {
    startRoutine(hitTimer());
    if (bloodScreenHit) bloodScreenHit->color.a = 1;
}

Routine playerInBeartrap::hitTimer() {
    co_await wait(0.8f);
    if (bloodScreenHitTexture) bloodScreenHitTexture->setActive(true);
    co_await wait(3);
    bloodHitON = true;
}
