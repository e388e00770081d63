#pragma once
// The broken car door. Its removal timer arrives with the car's own work; this holds the flag the
// interaction ray sets when the door is pulled off.
#include "engine/engine.h"

class destroyCarDoor : public eng::Behaviour {
    ENGINE_COMPONENT(destroyCarDoor)
public:
    float brokenCardoorTimer = 20;
    bool destroyBrokenCardorr = false;

    void describe(eng::Fields& f) override {
        f.field("brokenCardoorTimer", brokenCardoorTimer);
        f.field("destroyBrokenCardorr", destroyBrokenCardorr);
    }
};
