#pragma once
#include "engine/engine.h"
#include "engine/physics.h"

/// On the player: the capsule shoves loose bodies it walks into.
class pushRigidbody : public eng::Behaviour {
    ENGINE_COMPONENT(pushRigidbody)
public:
    float pushPower = 2;
    void describe(eng::Fields& f) override;
    void onControllerHit(const eng::ControllerHit& hit) override;
};
