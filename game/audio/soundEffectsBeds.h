#pragma once
#include <string>

#include "engine/engine.h"

/// The sound beside a bed: the enemy dragging the player out from under it.
class soundEffectsBeds : public eng::Behaviour {
    ENGINE_COMPONENT(soundEffectsBeds)
public:
    std::string PCaught;  // clip name

    void describe(eng::Fields& f) override;
    /// Plays `PCaught` once at this object's position, at full volume.
    void playerCaught();
};
