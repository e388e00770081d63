#pragma once
// The stored settings as the game reads them, and the look-sensitivity holder.
#include "engine/engine.h"

/// Holds the look sensitivity: "slideData" + 1 when it starts (the day start sets it again).
class saveSensitivityData : public eng::Behaviour {
    ENGINE_COMPONENT(saveSensitivityData)
public:
    float sliderValue = 0;
    void describe(eng::Fields& f) override;
    void start() override;
};

/// Reads a stored integer with the game's default of 0.
int storedInt(eng::Engine& e, const char* key);

/// The look sensitivity: "slideData" + 1, summed as a float so that no stored value overflows.
float lookSensitivity(eng::Engine& e);
