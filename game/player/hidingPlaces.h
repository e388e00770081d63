#pragma once
// The hiding places' parts that the end of a day puts back: the bed views that swing to the
// enemy peering under a bed, and the hide buttons with their `PlayerHiding` flag. Hiding in and
// leaving them arrive with the hiding places' own work.
#include <string>

#include "engine/engine.h"

// The bed views themselves (`bedEyes`, `bedEyes2`, `bedEyes3`) are in enemy/sight_triggers.h.

/// A hide button: `PlayerHiding` is set while the player is inside.
class bedButton : public eng::Behaviour {
    ENGINE_COMPONENT(bedButton)
public:
    bool PlayerHiding = false;

    void describe(eng::Fields& f) override;
};

class bedButton2 : public bedButton {
    ENGINE_COMPONENT(bedButton2)
};

class bedButton3 : public bedButton {
    ENGINE_COMPONENT(bedButton3)
};

class coffinButton : public bedButton {
    ENGINE_COMPONENT(coffinButton)
};

class coffinButtonBackyard : public bedButton {
    ENGINE_COMPONENT(coffinButtonBackyard)
};

class insideCarButton : public bedButton {
    ENGINE_COMPONENT(insideCarButton)
};

/// The sound beside a bed: the enemy dragging the player out from under it.
class soundEffectsBeds : public eng::Behaviour {
    ENGINE_COMPONENT(soundEffectsBeds)
public:
    std::string PCaught;  // clip name

    void describe(eng::Fields& f) override;
    /// Plays `PCaught` once at this object's position, at full volume.
    void playerCaught();
};
