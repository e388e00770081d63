/*
 * Pours fuel while the player aims at the tank opening and holds a button. The button's handler
 * only sets or clears a flag on fillingFuel; each update casts a ray, and the tag it hits decides
 * whether the frame goes to the tank, resets or leaves things alone. Progress lives in the bar
 * image's fill amount, and a full bar is reported to checkTheCar.
 */
#include "car/fillingFuel.h"

#include "car/checkTheCar.h"
#include "core/MyHelper.h"
#include "core/refs.h"
#include "doors/door_common.h"
#include "engine/physics.h"
#include "items/PickUp.h"

using namespace eng;
using game::setActive;

void fillingFuel::describe(Fields& f) {
    f.field("layerMask", layerMask);
    f.field("gameController", gameController);
    f.field("playerHoldButton", playerHoldButton);
    f.field("fillFuelButton", fillFuelButton);
    f.field("fillFuelMeter", fillFuelMeter);
    f.field("fillFuealBar", fillFuealBar);
    f.field("doorRay", doorRay);
    f.field("playerTaken", playerTaken);
    f.field("noMoreFill", noMoreFill);
    f.field("pickUpHolder", pickUpHolder);
    f.field("pickUpButton", pickUpButton);
    f.field("tanklockAnim", tanklockAnim);
    f.field("fillingGasSoundHolder", fillingGasSoundHolder);
    f.field("tanklockAnimPlayed", tanklockAnimPlayed);
    f.looksUpTag("fueltankPlace");
}

// -257 is ~256, so bit 8 alone is clear; this replaces whatever value the field held before.
void fillingFuel::start() { layerMask = -257; }

void fillingFuel::reset() {
    setActive(fillFuelButton, false);
    setActive(fillFuelMeter, false);
    // Ends the hold as well, so looking away and back needs a new press; the bar's fill amount is
    // left untouched.
    playerHoldButton = false;
    setActive(fillingGasSoundHolder, false);
}

void fillingFuel::update() {
    if (noMoreFill) return;
    std::optional<RayHit> hit;
    if (!playerTaken && doorRay)
        hit = engine().module<PhysicsModule>()->raycast(doorRay->position(), doorRay->forward(), kRayLength, layerMask);
    // playerTaken or an unset doorRay also ends up here, since no ray is cast then.
    if (!hit) {
        reset();
        return;
    }
    SceneObject& target = doors::hitObject(*hit);
    if (target.compareTag("fueltankPlace")) {
        atTheTank(target);
    } else if (target.compareTag("golv") || target.compareTag("Untagged")) {
        reset();
    }
    // Any other tag: the meter and the button stay as they are, and nothing pours.
}

void fillingFuel::atTheTank(SceneObject& opening) {
    auto* pick = game::on<PickUp>(pickUpHolder);
    if (!pick || !pick->havegascan) {
        setActive(pickUpButton, true);  // a press there says what is needed
        return;
    }
    setActive(fillFuelMeter, true);
    setActive(fillFuelButton, true);
    if (!playerHoldButton) {
        setActive(fillingGasSoundHolder, false);
        return;
    }
    setActive(fillingGasSoundHolder, true);
    // The cap opens on the first pour only; letting go and pressing again does not replay the
    // clip.
    if (!tanklockAnimPlayed) {
        tanklockAnimPlayed = true;
        MyHelper::PlayAnim(tanklockAnim.get(), "tanklockOpen");
    }
    if (!fillFuealBar) return;
    // A frame of 0.02 s adds 0.002, so an empty bar takes about 500 such frames of holding.
    fillFuealBar->setFillAmount(fillFuealBar->fillAmount() + deltaTime() * kFillPerSecond);
    if (fillFuealBar->fillAmount() < 1.0f) return;
    if (auto* car = game::on<checkTheCar>(gameController)) car->fuelOK = true;
    setActive(fillFuelMeter, false);
    setActive(fillFuelButton, false);
    // With this opening destroyed the ray cannot hit it again, so its finishing steps run once.
    engine().destroy(opening);
    MyHelper::PlayAnim(tanklockAnim.get(), "tanklockClose");
    setActive(fillingGasSoundHolder, false);
}

void pressFueltankButton::describe(Fields& f) { f.field("brunnsVevScriptHolder", brunnsVevScriptHolder); }

void pressFueltankButton::onPointerDown(const PointerEvent&) {
    if (auto* fill = game::on<fillingFuel>(brunnsVevScriptHolder)) fill->playerHoldButton = true;
}

void pressFueltankButton::onPointerUp(const PointerEvent&) {
    if (auto* fill = game::on<fillingFuel>(brunnsVevScriptHolder)) fill->playerHoldButton = false;
}
