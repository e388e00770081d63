#pragma once
#include <string>

#include "engine/engine.h"

/// House ambience fader on a looping source: fades up to 0.5 and down to 0 on request.
class backgroundSound : public eng::Behaviour {
    ENGINE_COMPONENT(backgroundSound)
public:
    bool fadeUp = false;
    bool fadeDown = false;
    std::string knappLjud;  // button click clip

    void describe(eng::Fields& f) override;
    void update() override;
    void buttonClick();
};
