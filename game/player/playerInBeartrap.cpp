#include "player/playerInBeartrap.h"

using namespace eng;

void playerInBeartrap::describe(Fields& f) {
    f.field("bloodScreen", bloodScreen);
    f.field("bloodScreenTexture", bloodScreenTexture);
    f.field("bloodON", bloodON);
    f.field("bloodScreenHit", bloodScreenHit);
    f.field("bloodScreenHitTexture", bloodScreenHitTexture);
    f.field("bloodHitON", bloodHitON);
    f.field("bloodScreenBiten", bloodScreenBiten);
    f.field("bloodScreenBitenTexture", bloodScreenBitenTexture);
    f.field("bloodBitenON", bloodBitenON);
    f.op("playerStuck", &playerInBeartrap::playerStuck);
    f.op("playerHit", &playerInBeartrap::playerHit);
    f.op("playerBiten", &playerInBeartrap::playerBiten);
}

void playerInBeartrap::show(const Ref<Image>& image) {
    if (!image) return;
    image->color.a = 1;
    image->setFadeAlpha(1);
}

void playerInBeartrap::fade(const Ref<Image>& image, const Ref<SceneObject>& texture, bool& on) {
    if (!on || !image) return;
    image->crossFadeAlpha(0, kFadeSeconds, false);
    if (image->fadeAlpha() >= kGoneBelow) return;
    on = false;
    if (texture) texture->setActive(false);
}

void playerInBeartrap::update() {
    fade(bloodScreen, bloodScreenTexture, bloodON);
    fade(bloodScreenHit, bloodScreenHitTexture, bloodHitON);
    fade(bloodScreenBiten, bloodScreenBitenTexture, bloodBitenON);
}

void playerInBeartrap::playerStuck() {
    startRoutine(stuckTimer());
    show(bloodScreen);
}

Routine playerInBeartrap::stuckTimer() {
    if (bloodScreenTexture) bloodScreenTexture->setActive(true);
    co_await wait(3);
    bloodON = true;
}

void playerInBeartrap::playerHit() {
    startRoutine(hitTimer());
    show(bloodScreenHit);
}

Routine playerInBeartrap::hitTimer() {
    co_await wait(0.8f);
    if (bloodScreenHitTexture) bloodScreenHitTexture->setActive(true);
    co_await wait(3);
    bloodHitON = true;
}

void playerInBeartrap::playerBiten() {
    startRoutine(bitenTimer());
    show(bloodScreenBiten);
}

Routine playerInBeartrap::bitenTimer() {
    if (bloodScreenBitenTexture) bloodScreenBitenTexture->setActive(true);
    co_await wait(3);
    bloodBitenON = true;
}
