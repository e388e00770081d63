/*
 * Runs three puzzles on flags passed between components. The plates poll their screw flags in
 * update() and start a delayed routine that frees the plate's body. The plank volume reads from
 * PickUp whether the plank is held and writes back whether its spot is highlighted. For the winch,
 * vevaBrunnsVev records the held button, playerVevar turns that into rotation, rope travel and a
 * sound flag, and vevarBrunnLjud turns the flag into audio. Cranking needs vevInPlace to be set
 * first, and stopRopeTrigger ends it through noMoreVev.
 */
#include "items/mechanisms.h"

#include <optional>

#include "core/refs.h"
#include "doors/door_common.h"
#include "items/PickUp.h"

using namespace eng;
using game::isPlayer;
using game::on;
using game::setActive;

namespace {

void removeScrew(Engine& e, const Ref<SceneObject>& screw) {
    if (screw) e.destroy(*screw);
}

void letFall(SceneObject& plate) {
    // A kinematic body does not answer to gravity, so the plate hangs where it was placed until
    // this flag is cleared. A plate without a Body stays put.
    if (auto* b = plate.getComponent<Body>()) b->setKinematic(false);
}

}  // namespace

// --- the plate on two screws ---------------------------------------------------------------------

void skruvplatta::describe(Fields& f) {
    f.field("skruv1", skruv1);
    f.field("skruv2", skruv2);
    f.field("Screw1", Screw1);
    f.field("Screw2", Screw2);
    f.field("skruvBorta", skruvBorta);
    f.op("Screw1Bort", &skruvplatta::Screw1Bort);
    f.op("Screw2Bort", &skruvplatta::Screw2Bort);
    f.op("plattaFaller", &skruvplatta::plattaFaller);
}

void skruvplatta::update() {
    if (skruv1 && skruv2 && !skruvBorta) {
        // Set before the routine starts: the screw flags stay true, so without this latch update()
        // would start another routine on each frame of the one-second wait.
        skruvBorta = true;
        startRoutine(plattaFaller());
    }
}

Routine skruvplatta::Screw1Bort() {
    // Only the screw object goes here; the plate waits on the skruv flags instead. If the last
    // flag is set as this routine starts, the screw vanishes at 0.8 s and the plate drops at about
    // 1.0 s.
    co_await wait(kScrewSeconds);
    removeScrew(engine(), Screw1);
}

Routine skruvplatta::Screw2Bort() {
    co_await wait(kScrewSeconds);
    removeScrew(engine(), Screw2);
}

Routine skruvplatta::plattaFaller() {
    co_await wait(kFallSeconds);
    letFall(object());
}

// --- the plate on four screws --------------------------------------------------------------------

void skruvplattaOutside::describe(Fields& f) {
    f.field("skruv1", skruv1);
    f.field("skruv2", skruv2);
    f.field("skruv3", skruv3);
    f.field("skruv4", skruv4);
    f.field("Screw1", Screw1);
    f.field("Screw2", Screw2);
    f.field("Screw3", Screw3);
    f.field("Screw4", Screw4);
    f.field("skruvBorta", skruvBorta);
    f.op("Screw1Bort", &skruvplattaOutside::Screw1Bort);
    f.op("Screw2Bort", &skruvplattaOutside::Screw2Bort);
    f.op("Screw3Bort", &skruvplattaOutside::Screw3Bort);
    f.op("Screw4Bort", &skruvplattaOutside::Screw4Bort);
    f.op("plattaFaller", &skruvplattaOutside::plattaFaller);
}

void skruvplattaOutside::update() {
    // The order of the screws does not matter, but three out of four still hold the plate.
    if (skruv1 && skruv2 && skruv3 && skruv4 && !skruvBorta) {
        skruvBorta = true;
        startRoutine(plattaFaller());
    }
}

Routine skruvplattaOutside::Screw1Bort() {
    // The delays are borrowed from the two-screw plate, so changing skruvplatta's constants
    // retimes both plates.
    co_await wait(skruvplatta::kScrewSeconds);
    removeScrew(engine(), Screw1);
}

Routine skruvplattaOutside::Screw2Bort() {
    co_await wait(skruvplatta::kScrewSeconds);
    removeScrew(engine(), Screw2);
}

Routine skruvplattaOutside::Screw3Bort() {
    co_await wait(skruvplatta::kScrewSeconds);
    removeScrew(engine(), Screw3);
}

Routine skruvplattaOutside::Screw4Bort() {
    co_await wait(skruvplatta::kScrewSeconds);
    removeScrew(engine(), Screw4);
}

Routine skruvplattaOutside::plattaFaller() {
    co_await wait(skruvplatta::kFallSeconds);
    letFall(object());
}

// --- the hole and the plank ----------------------------------------------------------------------

void placePlanka::describe(Fields& f) {
    f.field("holdingPlanka", holdingPlanka);
    f.field("highlightPlanka", highlightPlanka);
    f.field("holeOpen", holeOpen);
    f.field("startText", startText);
    f.field("PlaceButton", PlaceButton);
    f.field("text", text);
    f.op("textTimer", &placePlanka::textTimer);
    f.looksUpTag("plankawalk");
}

// Called on entry and again on each stay, so the outline also reacts when the plank is picked up
// or put away inside the volume.
void placePlanka::follow() {
    PickUp* pu = on<PickUp>(holdingPlanka);
    if (!pu) return;
    if (pu->haveplanka) {
        setActive(highlightPlanka, true);
        setActive(PlaceButton, true);
        pu->plankaHighlighted = true;
    } else {
        setActive(highlightPlanka, false);
        pu->plankaHighlighted = false;
    }
}

void placePlanka::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    follow();
    PickUp* pu = on<PickUp>(holdingPlanka);
    // Tested on entry only: if the hole opens while the player already stands inside, the hint
    // waits until he comes in again. startText then keeps it from running a second time.
    if (pu && !pu->haveplanka && holeOpen && !startText && engine().findWithTag("plankawalk")) {
        startText = true;
        startRoutine(textTimer());
    }
}

void placePlanka::onTriggerStay(Collider& other) {
    if (isPlayer(other)) follow();
}

void placePlanka::onTriggerExit(Collider& other) {
    if (!isPlayer(other)) return;
    setActive(highlightPlanka, false);
    setActive(PlaceButton, false);
    // Cleared whatever the hand holds; otherwise PickUp would go on treating the spot as
    // highlighted after the player has walked away.
    if (PickUp* pu = on<PickUp>(holdingPlanka)) pu->plankaHighlighted = false;
}

Routine placePlanka::textTimer() {
    // Counted from the entry, the text is visible from second 3 to second 6. Leaving the volume
    // does not cancel it.
    co_await wait(3);
    setActive(text, true);
    co_await wait(3);
    setActive(text, false);
}

void plankaHitSpot::describe(Fields&) {}

void plankaHitSpot::onTriggerEnter(Collider& other) {
    Collider* mine = doors::solidCollider(object());
    // With no solid collider there is nothing to pair, and a collider must not be paired with
    // itself.
    if (!mine || mine == &other) return;
    // The last argument decides for each arrival: true for the player, who then passes through,
    // false for anything else, which keeps or restores the collision.
    engine().module<PhysicsModule>()->ignoreCollision(*mine, other, isPlayer(other));
}

// --- the well's winch ----------------------------------------------------------------------------

void playerVevar::describe(Fields& f) {
    f.field("layerMask", layerMask);
    f.field("playerHoldButton", playerHoldButton);
    f.field("brunnsVevButton", brunnsVevButton);
    f.field("doorRay", doorRay);
    f.field("playerTaken", playerTaken);
    f.field("playSound", playSound);
    f.field("rope", rope);
    f.field("winch", winch);
    f.field("noMoreVev", noMoreVev);
    f.field("vevInPlace", vevInPlace);
    f.field("brunnsLjud", brunnsLjud);
}

// In two's complement -257 has every bit set except bit 8, so the ray's mask leaves out that one
// bit. This replaces whatever value the described field held.
void playerVevar::start() { layerMask = -257; }

// Looking away also drops the held flag, so looking back does not resume the cranking: the button
// has to be pressed again.
void playerVevar::letGo() {
    setActive(brunnsVevButton, false);
    playerHoldButton = false;
    if (auto* s = on<vevarBrunnLjud>(brunnsLjud)) s->PlayerVevar = false;
}

void playerVevar::update() {
    // These returns skip letGo(), so whoever sets noMoreVev has to hide the button and stop the
    // sound itself, as stopRopeTrigger does.
    if (!vevInPlace || noMoreVev || !doorRay) return;
    std::optional<RayHit> hit;
    // While playerTaken is set no ray is cast and hit stays empty, which takes the same path as
    // looking at nothing.
    if (!playerTaken)
        hit = engine().module<PhysicsModule>()->raycast(doorRay->position(), doorRay->forward(), kRayLength, layerMask);
    if (!hit) {
        letGo();
        return;
    }
    SceneObject& target = doors::hitObject(*hit);
    if (target.compareTag("brunnsvev")) {
        setActive(brunnsVevButton, true);
        if (!playerHoldButton) return;
        const float dt = deltaTime();
        // All three movements scale with the same frame time, so handle, drum and rope stay in
        // step at any frame rate. One full turn takes 3.6 s and moves the rope 1.8 units.
        target.rotate({0, 0, dt * kDegreesPerSecond});
        if (winch) winch->rotate({0, 0, dt * kDegreesPerSecond});
        if (rope) rope->translate({0, 0, -kRopePerSecond * dt});
        if (auto* s = on<vevarBrunnLjud>(brunnsLjud)) s->PlayerVevar = true;
    } else if (target.compareTag("grus") || target.compareTag("Untagged")) {
        letGo();
    }
}

void vevaBrunnsVev::describe(Fields& f) {
    f.field("brunnsVevScriptHolder", brunnsVevScriptHolder);
    f.field("brunnsLjud", brunnsLjud);
    f.field("isDown", isDown);
}

// Only records the hold. The creak waits for playerVevar::update(), which raises its flag once the
// ray also rests on the handle.
void vevaBrunnsVev::onPointerDown(const PointerEvent&) {
    isDown = true;
    if (auto* v = on<playerVevar>(brunnsVevScriptHolder)) v->playerHoldButton = true;
}

void vevaBrunnsVev::onPointerUp(const PointerEvent&) {
    isDown = false;
    if (auto* v = on<playerVevar>(brunnsVevScriptHolder)) v->playerHoldButton = false;
    // The creak stops in this frame's step (the press is routed before the steps run).
    if (auto* s = on<vevarBrunnLjud>(brunnsLjud)) s->PlayerVevar = false;
}

void vevarBrunnLjud::describe(Fields& f) {
    f.field("audioSource", audioSource);
    f.field("vevLjud", vevLjud);
    f.field("PlayerVevar", PlayerVevar);
    f.field("soundPlaying", soundPlaying);
    f.op("vevar", &vevarBrunnLjud::vevar);
    f.op("vevarInte", &vevarBrunnLjud::vevarInte);
}

void vevarBrunnLjud::update() {
    AudioSource* src = audioSource.get();
    // soundPlaying makes this fire once per crank; without it the clip would restart on every
    // frame.
    if (PlayerVevar && !soundPlaying) {
        soundPlaying = true;
        if (src) {
            src->setClip(vevLjud);
            src->play();
        }
    } else if (!PlayerVevar) {
        if (src) src->stop();
        soundPlaying = false;
    }
}

void vevarBrunnLjud::vevar() {
    if (PlayerVevar) return;
    PlayerVevar = true;
    if (AudioSource* src = audioSource.get()) {
        src->setClip(vevLjud);
        src->play();
    }
}

void vevarBrunnLjud::vevarInte() {
    if (!PlayerVevar) return;
    PlayerVevar = false;
    if (AudioSource* src = audioSource.get()) src->stop();
}

void stopRopeTrigger::describe(Fields& f) {
    f.field("vevaHolder", vevaHolder);
    f.field("vev", vev);
    f.field("vevButton", vevButton);
    f.field("brunnsLjud", brunnsLjud);
}

void stopRopeTrigger::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("stoprope")) return;
    if (auto* v = on<playerVevar>(vevaHolder)) {
        // From here playerVevar::update() returns at its first line, so the held flag, the button
        // and the sound are all cleared by hand below.
        v->noMoreVev = true;
        v->playerHoldButton = false;
    }
    // Without its "brunnsvev" tag the handle no longer passes the ray's test for showing the crank
    // button.
    if (vev) vev->setTag("Untagged");
    setActive(vevButton, false);
    if (auto* s = on<vevarBrunnLjud>(brunnsLjud)) s->PlayerVevar = false;
}
