#pragma once
// The nightmare textures: a renderer's material shows the nightmare or the normal texture by the
// stored "NightMareOnOff".
#include <string>

#include "engine/engine.h"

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
