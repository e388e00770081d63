#pragma once
// The held item on the player. Picking up, swapping and dropping arrive with the items' own
// work; this holds the flags the doors and the end of a day use.
#include "engine/engine.h"

class PickUp : public eng::Behaviour {
    ENGINE_COMPONENT(PickUp)
public:
    bool havecarKey = false;
    bool playerTaken = false;  // caught or leaving: no picking up
    bool dropObject = false;   // request: drop the held item at the next frame

    void describe(eng::Fields& f) override {
        f.field("havecarKey", havecarKey);
        f.field("playerTaken", playerTaken);
        f.field("dropObject", dropObject);
    }
};
