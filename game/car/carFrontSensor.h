#pragma once
// The car's front crash sensor. The crash runs arrive with the car's own work; this holds the
// flag the open garage port sets.
#include "engine/engine.h"

class carFrontSensor : public eng::Behaviour {
    ENGINE_COMPONENT(carFrontSensor)
public:
    bool garagedoorOpen = false;

    void describe(eng::Fields& f) override { f.field("garagedoorOpen", garagedoorOpen); }
};
