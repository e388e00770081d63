#pragma once
// The sauna room: the player inside counts as hidden; her being inside starts the sauna's
// timers on the enemy.
#include "engine/engine.h"
#include "engine/physics.h"

class BastuTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(BastuTrigger)
public:
    eng::Ref<eng::SceneObject> vorla;  // has EnemyAIVorla
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};
