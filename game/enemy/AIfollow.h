#pragma once
// The maniac. Its chase arrives with its own work; this holds the flag the wardrobe writes.
#include "engine/engine.h"

class AIfollow : public eng::Behaviour {
    ENGINE_COMPONENT(AIfollow)
public:
    bool playerHiding = false;  // the player hides in the wardrobe pair

    void describe(eng::Fields& f) override { f.field("playerHiding", playerHiding); }
};
