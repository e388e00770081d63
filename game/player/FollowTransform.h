#pragma once
#include "engine/engine.h"

/// Follows a target's position every frame (and faces along it when asked).
class FollowTransform : public eng::Behaviour {
    ENGINE_COMPONENT(FollowTransform)
public:
    eng::Ref<eng::SceneObject> targetTransform;
    bool faceForward = false;
    void describe(eng::Fields& f) override;
    void update() override;
};
