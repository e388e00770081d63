#pragma once
// The held item on the player. Picking up, swapping and dropping arrive with the items' own
// work; this holds the flag the doors read.
#include "engine/engine.h"

class PickUp : public eng::Behaviour {
    ENGINE_COMPONENT(PickUp)
public:
    bool havecarKey = false;

    void describe(eng::Fields& f) override { f.field("havecarKey", havecarKey); }
};
