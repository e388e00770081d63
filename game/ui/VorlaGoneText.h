#pragma once
#include "engine/engine.h"
#include "engine/ui.h"

/// Shows a text for five seconds once `textOnOff` is set.
class VorlaGoneText : public eng::Behaviour {
    ENGINE_COMPONENT(VorlaGoneText)
public:
    bool textOnOff = false;
    float timer = 0;
    eng::Ref<eng::Text> text;

    void describe(eng::Fields& f) override;
    void update() override;
};
