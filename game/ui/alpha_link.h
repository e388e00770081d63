#pragma once
// Small content helpers for the screen: a label that fades with its image, a camera that gives
// way to another view.
#include "engine/ui.h"

class GraphicAlphaLink : public eng::Behaviour {
    ENGINE_COMPONENT(GraphicAlphaLink)
public:
    eng::Ref<eng::Image> source;

    void describe(eng::Fields& f) override;
    void lateUpdate() override;
};

/// A camera that steps aside while another view's object is active: the bed view shows only while
/// the player is switched off (and its listener with it), so one camera renders at a time.
class CameraGivesWay : public eng::Behaviour {
    ENGINE_COMPONENT(CameraGivesWay)
public:
    eng::Ref<eng::SceneObject> over;

    void describe(eng::Fields& f) override;
    void lateUpdate() override;
};
