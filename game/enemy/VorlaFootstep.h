#pragma once
// Her footsteps (on `animationHolder`): the walk clip's events call `step` at each footfall; the
// floor probe switches between boards and gravel; stairs and grass are found under her feet.
// Clip fields hold clip names.
#include <string>
#include <vector>

#include "engine/engine.h"

class VorlaFootstep : public eng::Behaviour {
    ENGINE_COMPONENT(VorlaFootstep)
public:
    std::vector<std::string> footstepVorla;        // boards
    std::vector<std::string> footstepGrusVorla;    // gravel
    std::vector<std::string> footstepStairsVorla;  // stair treads (empty: the boards')
    std::vector<std::string> footstepGrassVorla;   // grass (empty: the boards')
    bool walkGrus = false;

    void describe(eng::Fields& f) override;
    /// One random footstep, once, on its audio source.
    void step();
};
