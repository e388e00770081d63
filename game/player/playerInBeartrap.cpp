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

namespace {

// One overlay's fade: renewed every frame while its flag is set; once it is nearly clear the flag
// goes and the overlay is switched off (the next show sets its alpha to 1 again).
void fadeOut(Image* overlay, SceneObject* holder, bool& on) {
    if (!on || !overlay) return;
    overlay->crossFadeAlpha(0, 0.8f, false);
    if (overlay->color.a * overlay->fadeAlpha() >= 0.1f) return;
    on = false;
    if (holder) holder->setActive(false);
    overlay->setFadeAlpha(1);
}

}  // namespace

void playerInBeartrap::update() {
    fadeOut(bloodScreen.get(), bloodScreenTexture.get(), bloodON);
    fadeOut(bloodScreenHit.get(), bloodScreenHitTexture.get(), bloodHitON);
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
