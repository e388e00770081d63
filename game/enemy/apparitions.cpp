/*
 * Drives short scares through flags: coroutines wait and then change a flag or an object's active
 * state, and update() methods read the flags to fade, turn or flash something. The ghost and the
 * head's helpers start by themselves, the mannequin and the ghost's removal start when the player
 * enters a volume, and the face flash waits for faceReady.
 */
#include "enemy/apparitions.h"

#include <algorithm>

#include "audio/soundEffects.h"
#include "core/refs.h"
#include "engine/mesh_renderer.h"

using namespace eng;

// --- ilvaneAppear ------------------------------------------------------------------------------

void ilvaneAppear::describe(Fields& f) {
    f.field("IlvaneAppear", IlvaneAppear);
    f.field("fadeUpDown", fadeUpDown);
    f.field("fadeSpeed", fadeSpeed);
    f.field("ilvaneTexture", ilvaneTexture);
    f.field("ilvaneHairTexture", ilvaneHairTexture);
    f.field("particleSys", particleSys);
    f.op("appear", &ilvaneAppear::appear);
}

void ilvaneAppear::start() { startRoutine(appear()); }

// In for 5 s, out for 4, in for 5, out for 3 + 4 (the mist stops for the last 4), then gone.
Routine ilvaneAppear::appear() {
    IlvaneAppear = true;
    co_await wait(5);
    fadeUpDown = true;
    co_await wait(4);
    fadeUpDown = false;
    co_await wait(5);
    fadeUpDown = true;
    co_await wait(3);
    fadeUpDown = true;
    if (particleSys) particleSys->stop();
    co_await wait(4);
    engine().destroy(object());
}

void ilvaneAppear::update() {
    if (!IlvaneAppear) return;
    // fadeSpeed is alpha per second: at 0.5 a fade from 0 is full after 2 s and holds for the rest
    // of the 5 s. Unclamped it would reach 2.5, and the 4 s fade out would take off only 2,
    // leaving her at 0.5.
    const float by = deltaTime() * fadeSpeed * (fadeUpDown ? -1.0f : 1.0f);
    fade(ilvaneTexture, by);
    fade(ilvaneHairTexture, by);
}

// Alpha stays within 0..1: a longer fade in than out must not leave her brighter than whole.
void ilvaneAppear::fade(const Ref<SceneObject>& o, float by) {
    if (!o) return;
    for (MeshRenderer* r : o->getComponentsInChildren<MeshRenderer>(true)) {
        Color& c = r->material(0).color;
        c.a = std::clamp(c.a + by, 0.0f, 1.0f);
    }
}

// --- deactivateIlvane --------------------------------------------------------------------------

void deactivateIlvane::describe(Fields& f) {
    f.field("ilvane", ilvane);
    f.looksUpTag("Player");
}

void deactivateIlvane::onTriggerEnter(Collider& other) {
    if (!game::isPlayer(other)) return;
    // She is only switched off, while the volume itself is destroyed, so this happens just once.
    game::setActive(ilvane, false);
    engine().destroy(object());
}

// --- manikinMove -------------------------------------------------------------------------------

void manikinMove::describe(Fields& f) {
    f.field("startStopMoving", startStopMoving);
    f.field("soundPlayed", soundPlayed);
    f.field("player", player);
    f.field("damping", damping);
    f.field("soundHolder", soundHolder);
    f.field("gameController", gameController);
    f.op("Timer", &manikinMove::Timer);
    f.looksUp("Player", "player");
    f.looksUp("SoundEffects", "soundHolder");
    f.looksUp("GameController", "gameController");
    f.looksUpTag("Player");
}

// The player rig is still switched off while he lies in bed when the house starts, so a lookup
// that finds nothing keeps what the scene gave, and the player stepping in is the one to follow.
void manikinMove::start() {
    if (SceneObject* p = engine().find("Player")) player = p;
    if (SceneObject* s = engine().find("SoundEffects")) soundHolder = s;
    if (SceneObject* g = engine().find("GameController")) gameController = g;
}

void manikinMove::update() {
    if (!startStopMoving || !player) return;
    const Vec3 to = player->position() - object().position();
    // The squared length is tested, so this means within 1e-5 units of the player: too close to
    // give a direction to look in, and the last rotation stays.
    if (glm::dot(to, to) < 1e-10f) return;
    // Each frame covers a share of the angle still left: with damping 2 and a 1/60 s frame that is
    // 1/30, so the turn starts fast and eases off.
    object().setRotation(
        slerpClamped(object().rotation(), lookRotation(to), deltaTime() * static_cast<float>(damping)));
}

void manikinMove::onTriggerEnter(Collider& other) {
    if (!game::isPlayer(other)) return;
    if (!player) player = &other.object();
    startStopMoving = true;
    // Re-entering sets the turning going again, but the creak and the countdown to removal belong
    // to the first entry only.
    if (soundPlayed) return;
    soundPlayed = true;
    if (auto* s = game::on<soundEffects>(soundHolder)) s->manakinLook();
    startRoutine(Timer());
}

Routine manikinMove::Timer() {
    co_await wait(kLookSeconds);
    startStopMoving = false;
    // Counted from the end of the look, so the object goes 5 + 30 = 35 s after the first entry.
    co_await wait(kGoneAfter);
    engine().destroy(object());
}

// --- the flying head ---------------------------------------------------------------------------

void MomHead::describe(Fields& f) {
    f.field("momFaceScare", momFaceScare);
    f.field("faceReady", faceReady);
    f.field("faceNot", faceNot);
    f.field("ljudHolder", ljudHolder);
    f.op("faceScare", &MomHead::faceScare);
    f.optional("ljudHolder");
}

void MomHead::update() {
    if (!faceReady || faceNot) return;
    // Cleared before the routine starts: faceNot is set only 0.1 s later, and until then every
    // frame would start another flash.
    faceReady = false;
    game::setActive(momFaceScare, true);
    startRoutine(faceScare());
}

Routine MomHead::faceScare() {
    co_await wait(0.1f);
    game::setActive(momFaceScare, false);
    faceNot = true;
}

void startMomHead::describe(Fields& f) {
    f.field("head", head);
    f.op("bringHead", &startMomHead::bringHead);
}

void startMomHead::start() { startRoutine(bringHead()); }

Routine startMomHead::bringHead() {
    co_await wait(5);
    game::setActive(head, true);
}

void selfDestructMomFly::describe(Fields& f) { f.field("head", head); }

void selfDestructMomFly::start() {
    // What goes is the referenced head, whichever object carries this component.
    if (head) engine().destroy(*head, 1.0f);
}

void movHead::describe(Fields& f) {
    f.field("headR", headR);
    f.field("headL", headL);
    f.field("head", head);
    f.field("headMove", headMove);
    f.op("turnHead", &movHead::turnHead);
}

void movHead::onEnable() { startRoutine(turnHead()); }

Routine movHead::turnHead() {
    for (;;) {
        // The wait comes first, so the starting picture stays for 10 s; from headMove false, headL
        // shows at 10 s and headR at 20 s.
        co_await wait(kTurnSeconds);
        headMove = !headMove;
        if (head) head->sprite = headMove ? headL : headR;
    }
}
