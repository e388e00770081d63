#pragma once
#include "engine/engine.h"

/// Switches its own object off on practice ("DiffData" 4).
class sas : public eng::Behaviour {
    ENGINE_COMPONENT(sas)
public:
    void start() override;
};
