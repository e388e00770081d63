#pragma once
// Adapter from the touch-control kit's movement stick to a position; starts and stops the walk
// effects every frame.
#include "engine/engine.h"

class Footsteps;

class Joystick : public eng::Behaviour {
    ENGINE_COMPONENT(Joystick)
public:
    eng::Ref<Footsteps> footstepScriptHolder;
    eng::Vec3 position{0};  // x from "Horizontal", y from "Vertical" (z unused)

    void describe(eng::Fields& f) override;
    void update() override;
};
