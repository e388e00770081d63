#pragma once
// Filling the car's tank: with the gasoline can in the hand and the eye's ray on the tank opening,
// the fill button and meter show; holding the button pours (ten seconds fill the tank, the progress
// stays when the button is let go or the player looks away). A full tank closes its cap and the
// opening is gone.
#include "engine/engine.h"
#include "engine/ui.h"

class fillingFuel : public eng::Behaviour {
    ENGINE_COMPONENT(fillingFuel)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    static constexpr float kRayLength = 4;
    static constexpr float kFillPerSecond = 0.1f;

    int layerMask = 0;              // -257 once started: every layer but 8
    Obj gameController;             // has checkTheCar
    bool playerHoldButton = false;  // the fill button is held down
    Obj fillFuelButton, fillFuelMeter;
    eng::Ref<eng::Image> fillFuealBar;  // its fill amount is the progress
    Obj doorRay;                        // origin and forward of the ray; a child of the camera
    bool playerTaken = false, noMoreFill = false;
    Obj pickUpHolder;  // has PickUp
    Obj pickUpButton;
    Obj tanklockAnim;  // the fuel cap's clip player
    Obj fillingGasSoundHolder;
    bool tanklockAnimPlayed = false;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

private:
    void reset();
    void atTheTank(eng::SceneObject& opening);
};

/// The fill button's pointer handler: down holds, up lets go.
class pressFueltankButton : public eng::Behaviour, public eng::PointerDownHandler, public eng::PointerUpHandler {
    ENGINE_COMPONENT(pressFueltankButton)
public:
    eng::Ref<eng::SceneObject> brunnsVevScriptHolder;  // has fillingFuel

    void describe(eng::Fields& f) override;
    void onPointerDown(const eng::PointerEvent& e) override;
    void onPointerUp(const eng::PointerEvent& e) override;
};
