#pragma once
// Small components around the stored settings: the look-sensitivity holder, the difficulty
// switch-off, and the holders kept across scene loads.
#include <string>

#include "engine/engine.h"

/// Holds the look sensitivity: "slideData" + 1 when it starts (the day start sets it again).
class saveSensitivityData : public eng::Behaviour {
    ENGINE_COMPONENT(saveSensitivityData)
public:
    float sliderValue = 0;
    void describe(eng::Fields& f) override;
    void start() override;
};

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

/// Switches its own object off on practice ("DiffData" 4).
class sas : public eng::Behaviour {
    ENGINE_COMPONENT(sas)
public:
    void start() override;
};

/// Puts the nightmare or the normal texture on its renderer's first material when it starts.
class changeTextureNightmare : public eng::Behaviour {
    ENGINE_COMPONENT(changeTextureNightmare)
public:
    std::string nightmareTexture;
    std::string normalTexture;
    void describe(eng::Fields& f) override;
    void start() override;
};

/// The same on the second material, when the renderer has two.
class changeTextureNightmareSecond : public eng::Behaviour {
    ENGINE_COMPONENT(changeTextureNightmareSecond)
public:
    std::string nightmareTexture;
    std::string normalTexture;
    void describe(eng::Fields& f) override;
    void start() override;
};

/// Reads a stored integer with the game's default of 0.
int storedInt(eng::Engine& e, const char* key);

/// The look sensitivity: "slideData" + 1, summed as a float so that no stored value overflows.
float lookSensitivity(eng::Engine& e);
