#pragma once
#include "engine/ui.h"

/// A label that fades with its image: every frame its graphics take the source image's alpha.
class GraphicAlphaLink : public eng::Behaviour {
    ENGINE_COMPONENT(GraphicAlphaLink)
public:
    eng::Ref<eng::Image> source;

    void describe(eng::Fields& f) override;
    void lateUpdate() override;
};
