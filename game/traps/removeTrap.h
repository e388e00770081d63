#pragma once
// Getting out of a trap: a short ray from the player's camera finds the trap that holds him and
// shows the remove button; while a finger holds the button the bar fills (two seconds), and when
// it is full the trap is gone and the controls are his again. Let go, and the bar drains.
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

/// The remove ray (on the player's camera rig).
class seeBearTrap : public eng::Behaviour {
    ENGINE_COMPONENT(seeBearTrap)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    int layerMask = -257;            // every layer but 8
    eng::Ref<eng::Image> button;     // the remove button's image (has removeBeartrap)
    eng::Ref<eng::Image> removeBar;  // the fill
    Obj SeeRay;                      // origin and direction of the ray
    bool destroyTrap = false;        // the remove button is held
    bool playerTaken = false;        // a capture is on: the ray is not cast
    Obj player;                      // has FPSControllerNEW, the capsule and openDoors
    Obj joystick, crawlButton, allBedButtons;
    std::string removeBeartrapSound, removeBeartrapOrganicSound;
    Obj vorla;  // "VorlaParent": her grab counts as a capture from its first moment

    static constexpr float kRayLength = 5;
    static constexpr float kFillPerSecond = 0.5f;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    /// A capture is under way: her grab has begun, or a caught sequence holds the player. The
    /// ray and the button do nothing then, so a removal cannot hand the controls back mid-capture.
    bool captured() const;

private:
    void hideButton();
    void freePlayer(eng::SceneObject& trap);
};

/// The remove button: reads the touches on its own rectangle every frame.
class removeBeartrap : public eng::Behaviour {
    ENGINE_COMPONENT(removeBeartrap)
public:
    eng::Ref<eng::Image> removeBar;
    bool PressButton = false;              // a finger is down on the button this frame
    eng::Ref<eng::SceneObject> rayHolder;  // has seeBearTrap
    bool seeTrap = false;                  // the ray sees a trap that holds him
    bool playerTaken = false;

    static constexpr float kDrainPerSecond = 1;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    /// Whether a touch in this frame's list is down (not ended or cancelled) inside the button.
    bool touchedThisFrame() const;
};
