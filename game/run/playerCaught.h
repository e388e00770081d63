#pragma once
// The player's "caught" sequences (on the player). The capture and end-of-day work fills in the
// sequences; a deadly fall already starts `fallingDead`, which freezes the player.
#include "engine/engine.h"

class playerCaught : public eng::Behaviour {
    ENGINE_COMPONENT(playerCaught)
public:
    eng::Ref<eng::SceneObject> player;               // has FPSControllerNEW
    eng::Ref<eng::SceneObject> footstepScriptHolder;  // has Footsteps
    bool vorlaTakePlayer = false;  // set by the enemy when she grabs the player
    bool startFOV = false;         // set with it: the view narrows during the grab

    void describe(eng::Fields& f) override;
    /// A deadly fall: the player stops where it landed.
    eng::Routine fallingDead();
};
