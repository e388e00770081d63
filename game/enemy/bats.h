#pragma once
// The bats: the volume that lets them out and sets the maniac on the player, the second volume
// that lets them out again, and the holder that puts them away two seconds later.
#include "engine/engine.h"
#include "engine/physics.h"

/// The player entering: the maniac `NOS` knows where he is and gives chase, the bats and the next
/// volume come on, and this volume goes off.
class batsTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(batsTrigger)
public:
    eng::Ref<eng::SceneObject> NOS;  // carries AIfollow
    eng::Ref<eng::SceneObject> nextTrigger;
    eng::Ref<eng::SceneObject> bats;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// An object tagged "floor" entering: the bats come out and `triggerHolder` goes.
class TriggerBats : public eng::Behaviour {
    ENGINE_COMPONENT(TriggerBats)
public:
    eng::Ref<eng::SceneObject> bats;
    eng::Ref<eng::SceneObject> triggerHolder;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// Puts the bats away 2 s after they come out, every time they do.
class destroyBats : public eng::Behaviour {
    ENGINE_COMPONENT(destroyBats)
public:
    eng::Ref<eng::SceneObject> bats;
    float timer = 2;

    void describe(eng::Fields& f) override;
    void start() override { timer = kSeconds; }
    void update() override;

    static constexpr float kSeconds = 2;
};
