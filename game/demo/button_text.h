#pragma once
// The render test scene's button: each press writes a new line into a text.
#include "engine/engine.h"
#include "engine/ui.h"

class DemoButtonText : public eng::Behaviour {
    ENGINE_COMPONENT(DemoButtonText)
public:
    eng::Ref<eng::Text> label;
    std::string pressedText = "Pressed";
    int presses = 0;

    void describe(eng::Fields& f) override;
    void Clicked();
};
