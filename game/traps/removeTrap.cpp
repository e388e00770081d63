/*
 * Lets the player work free of a trap through two components that write to each other every frame.
 * The ray component looks for a trap and reports it through seeTrap; the button component reads
 * the touches and answers through destroyTrap. The ray side fills the shared bar while both hold,
 * and the button side drains or resets it. A full bar destroys the trap and restores speed,
 * capsule height and controls. Both sides stop while a capture is under way, leaving the bar as it
 * is.
 */
#include "traps/removeTrap.h"

#include "core/refs.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/audio_source.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "player/FPSControllerNEW.h"
#include "player/playerCrawl.h"
#include "traps/BearTrap.h"

using namespace eng;

void seeBearTrap::describe(Fields& f) {
    f.field("layerMask", layerMask);
    f.field("button", button);
    f.field("removeBar", removeBar);
    f.field("SeeRay", SeeRay);
    f.field("destroyTrap", destroyTrap);
    f.field("playerTaken", playerTaken);
    f.field("player", player);
    f.field("joystick", joystick);
    f.field("crawlButton", crawlButton);
    f.field("allBedButtons", allBedButtons);
    f.field("removeBeartrapSound", removeBeartrapSound);
    f.field("removeBeartrapOrganicSound", removeBeartrapOrganicSound);
    f.field("vorla", vorla);
    f.looksUp("VorlaParent", "vorla");
    f.looksUpTag(traps::kCaughtTag);
    f.looksUpTag("golv");
}

void seeBearTrap::start() {
    // Bit 8 is 256, and inverting it gives -257, so only layer 8 is skipped. This overwrites
    // whatever value the field was given before start.
    layerMask = -257;
    if (!vorla) vorla = engine().find("VorlaParent");
}

bool seeBearTrap::captured() const {
    // Either source is enough, and one whose object lacks the component counts as no capture.
    if (auto* ai = game::on<EnemyAIVorla>(vorla); ai && ai->playerGetCaught) return true;
    auto* doors = game::on<openDoors>(player);
    return doors && doors->playerTaken;
}

void seeBearTrap::update() {
    if (playerTaken || captured() || !SeeRay) return;
    auto hit = engine().module<PhysicsModule>()->raycast(SeeRay->position(), SeeRay->forward(), kRayLength, layerMask);
    auto* press = button ? button->object().getComponent<removeBeartrap>() : nullptr;
    // Nothing within reach and the floor are treated alike: the trap is out of sight. Clearing
    // seeTrap also makes the button's own update empty the bar.
    if (!hit || hit->tag() == "golv") {
        if (press) press->seeTrap = false;
        hideButton();
        return;
    }
    // A hit with some other tag changes nothing, so the button and seeTrap keep their last state.
    if (hit->tag() != traps::kCaughtTag) return;
    if (button) button->setEnabled(true);
    if (press) press->seeTrap = true;
    if (!destroyTrap || !removeBar) return;
    // At 0.5 per second a full hold takes 2 s; at 60 frames a second that is about 0.0083 a frame.
    removeBar->setFillAmount(removeBar->fillAmount() + deltaTime() * kFillPerSecond);
    if (removeBar->fillAmount() < 1) return;
    // Emptied before the trap goes, so the next trap starts from zero.
    removeBar->setFillAmount(0);
    // The body may sit on the trap's root while the ray met one of its parts.
    SceneObject& trap = hit->body ? hit->body->object() : *hit->object;
    freePlayer(trap);
    if (press) press->seeTrap = false;
}

void seeBearTrap::hideButton() {
    // Switches off only the image.
    if (button) button->setEnabled(false);
    destroyTrap = false;
}

void seeBearTrap::freePlayer(SceneObject& trap) {
    engine().destroy(trap);
    if (auto* move = game::on<FPSControllerNEW>(player)) move->standingSpeeds();
    game::setActive(joystick, true);
    game::setActive(crawlButton, true);
    game::setActive(allBedButtons, true);
    // The capsule goes back to standing height together with the speeds, so the player does not
    // stay low after crawling into the trap.
    if (auto* cap = game::on<CharacterCapsule>(player)) cap->setHeight(playerCrawl::kStandHeight);
    hideButton();
    const bool nightmare = storedInt(engine(), keys::NightMareOnOff) != 0;
    const std::string& clip = nightmare ? removeBeartrapOrganicSound : removeBeartrapSound;
    if (auto* src = getComponent<AudioSource>(); src && !clip.empty()) src->playOneShot(clip);
}

// --- the button ---------------------------------------------------------------------------------

void removeBeartrap::describe(Fields& f) {
    f.field("removeBar", removeBar);
    f.field("PressButton", PressButton);
    f.field("rayHolder", rayHolder);
    f.field("seeTrap", seeTrap);
    f.field("playerTaken", playerTaken);
}

void removeBeartrap::start() {
    if (removeBar) removeBar->setFillAmount(0);
}

bool removeBeartrap::touchedThisFrame() const {
    auto* rect = getComponent<UiRect>();
    auto* in = engine().module<Input>();
    if (!rect || !in) return false;
    const UiBox box = rect->screenRect();
    // Position and phase alone decide, so a finger that landed elsewhere and slid onto the button
    // counts too.
    for (const Touch& t : in->touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && box.contains(t.position)) return true;
    return false;
}

void removeBeartrap::update() {
    auto* ray = game::on<seeBearTrap>(rayHolder);
    if (playerTaken || (ray && ray->captured())) return;
    // With no trap in view, partial progress is dropped at once instead of draining.
    if (!seeTrap) {
        if (removeBar) removeBar->setFillAmount(0);
        if (ray) ray->destroyTrap = false;
        PressButton = false;
        return;
    }
    // Pressed only while a finger is down on the button in this frame: one that slid off or was
    // lifted anywhere lets go.
    PressButton = touchedThisFrame();
    if (ray) ray->destroyTrap = PressButton;
    // While held, filling is left to seeBearTrap::update(). Otherwise the bar drains at twice the
    // fill rate: 1 s of holding gives 0.5, which is gone 0.5 s after letting go.
    if (PressButton) return;
    if (removeBar) removeBar->setFillAmount(removeBar->fillAmount() - deltaTime() * kDrainPerSecond);
}
