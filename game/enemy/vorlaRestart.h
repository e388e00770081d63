#pragma once
// The enemy's return after a knock-out, on the game controller. The return timers arrive with
// the knock-out work; the end of a day already sets `playerFallDead` so that a knock-out ends at
// once when the player dies.
#include "engine/engine.h"

class vorlaRestart : public eng::Behaviour {
    ENGINE_COMPONENT(vorlaRestart)
public:
    bool playerFallDead = false;  // return at once

    void describe(eng::Fields& f) override { f.field("playerFallDead", playerFallDead); }
};
