#pragma once
// The wind while falling: starts on request, fades in to full, fades out when the fall ends.
#include <string>

#include "engine/engine.h"

class playerFallingSound : public eng::Behaviour {
    ENGINE_COMPONENT(playerFallingSound)
public:
    std::string fallWindSound;
    bool soundPlaying = false;
    bool fadingSound = false;

    void describe(eng::Fields& f) override;
    void update() override;
    void playerFalling();
    void playerFallingNot();
};
