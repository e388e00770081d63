#pragma once
// The full-screen blood overlays on the game controller. Being stuck and hit are here, each fading
// out three seconds after it showed; the bite overlay arrives with the traps' own work.
#include "engine/engine.h"
#include "engine/ui.h"

class playerInBeartrap : public eng::Behaviour {
    ENGINE_COMPONENT(playerInBeartrap)
public:
    eng::Ref<eng::Image> bloodScreen;
    eng::Ref<eng::SceneObject> bloodScreenTexture;
    bool bloodON = false;
    eng::Ref<eng::Image> bloodScreenHit;
    eng::Ref<eng::SceneObject> bloodScreenHitTexture;
    bool bloodHitON = false;

    void describe(eng::Fields& f) override;
    /// Fades each overlay whose flag is set to 0 over 0.8 s; below 0.1 it goes off.
    void update() override;
    /// The stuck overlay: shown at full alpha at once, set to fade three seconds later.
    void playerStuck();
    eng::Routine stuckTimer();
    /// The hit overlay of the enemy's blow.
    void playerHit();
    eng::Routine hitTimer();
};
