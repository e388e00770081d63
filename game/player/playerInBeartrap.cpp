#include "player/playerInBeartrap.h"

using namespace eng;

void playerInBeartrap::describe(Fields& f) {
    f.field("bloodScreen", bloodScreen);
    f.field("bloodScreenTexture", bloodScreenTexture);
    f.field("bloodON", bloodON);
    f.op("playerStuck", &playerInBeartrap::playerStuck);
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
