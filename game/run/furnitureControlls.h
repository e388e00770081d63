#pragma once
// The tidy-up of knocked-over furniture on the game controller. The enemy starts `cleanUp` 15 s
// after she reaches a noise; the list of pieces and their home positions arrive with the
// end-of-day work, until then the tidy-up has nothing to put back.
#include "engine/engine.h"

class furnitureControlls : public eng::Behaviour {
    ENGINE_COMPONENT(furnitureControlls)
public:
    int cleanUpsStarted = 0;  // how many tidy-ups have been started (diagnostics)

    void describe(eng::Fields& f) override;
    eng::Routine cleanUp();
};
