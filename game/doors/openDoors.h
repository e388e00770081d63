#pragma once
// The player's interaction with doors and fixtures. The window-jump volumes already tell it
// whether a jump is possible; the ray and the buttons arrive with the doors' own work.
#include "engine/engine.h"

class openDoors : public eng::Behaviour {
    ENGINE_COMPONENT(openDoors)
public:
    bool canJumpOut = false;
    bool canJumpIn = false;

    void describe(eng::Fields& f) override;
};
