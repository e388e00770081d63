#pragma once
// The enemy's eye: how far she sees. The sight test itself arrives with the hunt's work.
#include "engine/engine.h"

class EnemyEye : public eng::Behaviour {
    ENGINE_COMPONENT(EnemyEye)
public:
    float seeRange = 200;

    void describe(eng::Fields& f) override;
};
