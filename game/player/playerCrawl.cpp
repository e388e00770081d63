/*
 * Switches the player between a crouched and a standing pose on one button press. TaskOnClick
 * picks the direction from the controller's playerCrouch flag and asks the capsule for headroom
 * before rising. standUp makes no such check, so a direct caller has to know there is room. Both
 * poses write the same group of states, and a state added to one needs its counterpart in the
 * other, or it stays behind after the next toggle.
 */
#include "player/playerCrawl.h"

#include "audio/soundEffects.h"
#include "core/press.h"
#include "engine/physics.h"
#include "player/FPSControllerNEW.h"

using namespace eng;

void playerCrawl::describe(Fields& f) {
    f.field("player", player);
    f.field("playerHead", playerHead);
    f.field("soundHolder", soundHolder);
    f.field("PlayerHukarSig", PlayerHukarSig);
    f.field("standTexture", standTexture);
    f.field("crouchTexture", crouchTexture);
    f.field("button", button);
    f.field("btn1", btn1);
    f.op("TaskOnClick", &playerCrawl::TaskOnClick);
    f.op("standUp", &playerCrawl::standUp);
}

void playerCrawl::start() { game::onPress(btn1.get(), this, &playerCrawl::TaskOnClick); }

void playerCrawl::TaskOnClick() {
    FPSControllerNEW* c = player ? player->getComponent<FPSControllerNEW>() : nullptr;
    // With no controller there is no flag to read, so the press falls through to crouch(), which
    // does nothing without a player.
    if (c && c->playerCrouch) {
        // Standing up under a low ceiling would push the capsule into it: stay down.
        auto* cap = player->getComponent<CharacterCapsule>();
        if (cap && !cap->canStandUp(kStandHeight)) return;
        standUp();
    } else {
        crouch();
    }
}

void playerCrawl::crouch() {
    if (!player) return;
    if (auto* cap = player->getComponent<CharacterCapsule>()) cap->setHeight(kCrouchHeight);
    if (auto* c = player->getComponent<FPSControllerNEW>()) {
        c->crouchingSpeeds();
        c->playerCrouch = true;
    }
    if (playerHead) playerHead->setLocalPosition({0, 0.016f, 0});
    PlayerHukarSig = true;
    if (soundHolder)
        if (auto* fx = soundHolder->getComponent<soundEffects>()) fx->hukarSig();
    if (button) button->sprite = crouchTexture;
}

void playerCrawl::standUp() {
    if (!player) return;
    if (auto* cap = player->getComponent<CharacterCapsule>()) cap->setHeight(kStandHeight);
    if (auto* c = player->getComponent<FPSControllerNEW>()) {
        c->standingSpeeds();
        c->playerCrouch = false;
    }
    if (playerHead) playerHead->setLocalPosition({0, 0.786f, 0});
    PlayerHukarSig = false;
    if (soundHolder)
        if (auto* fx = soundHolder->getComponent<soundEffects>()) fx->standUp();
    if (button) button->sprite = standTexture;
}
