#pragma once
// The holders kept across scene loads.
#include "engine/engine.h"

/// Keeps its own object alive across scene loads; carries nothing the game reads.
class SaveSensitivityData : public eng::Behaviour {
    ENGINE_COMPONENT(SaveSensitivityData)
public:
    void awake() override;
};

/// Keeps its own object alive across scene loads; carries nothing the game reads.
class BetweenScenesValues : public eng::Behaviour {
    ENGINE_COMPONENT(BetweenScenesValues)
public:
    void awake() override;
};
