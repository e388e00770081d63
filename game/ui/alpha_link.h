#pragma once
// Keeps a graphic's alpha with another's: a label over a fading image fades with it.
#include "engine/ui.h"

class GraphicAlphaLink : public eng::Behaviour {
    ENGINE_COMPONENT(GraphicAlphaLink)
public:
    eng::Ref<eng::Image> source;

    void describe(eng::Fields& f) override;
    void lateUpdate() override;
};
