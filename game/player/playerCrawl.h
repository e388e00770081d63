#pragma once
// The crouch button: toggles between crouching and standing (capsule height, speeds, head).
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

class playerCrawl : public eng::Behaviour {
    ENGINE_COMPONENT(playerCrawl)
public:
    eng::Ref<eng::SceneObject> player;  // has FPSControllerNEW and the capsule
    eng::Ref<eng::SceneObject> playerHead;
    eng::Ref<eng::SceneObject> soundHolder;  // has soundEffects
    bool PlayerHukarSig = false;             // crouching (read by the enemy's sight)
    std::string standTexture;
    std::string crouchTexture;
    eng::Ref<eng::Image> button;
    eng::Ref<eng::Button> btn1;

    static constexpr float kStandHeight = 2.76f;
    static constexpr float kCrouchHeight = 1.8f;

    void describe(eng::Fields& f) override;
    void start() override;
    /// Press handler: crouch when standing, stand when crouching.
    void TaskOnClick();
    /// Stand, also when already standing.
    void standUp();

private:
    void crouch();
};
