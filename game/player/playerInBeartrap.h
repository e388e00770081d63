#pragma once
// The full-screen blood overlays on the game controller: stuck (a trap, the fan, a rat), hit (her
// blow) and bitten (the spider). Each shows at full strength at once and, a few seconds later,
// fades out over its frames and switches itself off.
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
    eng::Ref<eng::Image> bloodScreenBiten;
    eng::Ref<eng::SceneObject> bloodScreenBitenTexture;
    bool bloodBitenON = false;

    static constexpr float kFadeSeconds = 0.8f;
    static constexpr float kGoneBelow = 0.1f;

    void describe(eng::Fields& f) override;
    void update() override;
    /// The stuck overlay: shown at full alpha at once, set to fade three seconds later.
    void playerStuck();
    eng::Routine stuckTimer();
    /// The hit overlay of the enemy's blow (shown 0.8 s after the blow).
    void playerHit();
    eng::Routine hitTimer();
    /// The bite overlay of the spider.
    void playerBiten();
    eng::Routine bitenTimer();

private:
    /// Full colour alpha and a full fade multiplier: the previous overlay's fade left it near 0.
    static void show(const eng::Ref<eng::Image>& image);
    /// One frame of an overlay's fade: a renewed request to 0; off once nearly gone.
    static void fade(const eng::Ref<eng::Image>& image, const eng::Ref<eng::SceneObject>& texture, bool& on);
};
