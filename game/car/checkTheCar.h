#pragma once
// The car's state on the game controller. The repair flags and the drive arrive with the car's
// own work; the enemy already reads whether the car is moving before she looks into it.
#include "engine/engine.h"

class checkTheCar : public eng::Behaviour {
    ENGINE_COMPONENT(checkTheCar)
public:
    bool carMoving = false;
    bool engineOn = false;          // the engine runs (getting out of the car stops it)
    bool playerHaveCarKey = false;  // the car key is in the hand

    void describe(eng::Fields& f) override {
        f.field("carMoving", carMoving);
        f.field("engineOn", engineOn);
        f.field("playerHaveCarKey", playerHaveCarKey);
    }
};
