#pragma once
#include "engine/engine.h"

/// A camera that steps aside while another view's object is active: the bed view shows only while
/// the player is switched off (and its listener with it), so one camera renders at a time.
class CameraGivesWay : public eng::Behaviour {
    ENGINE_COMPONENT(CameraGivesWay)
public:
    eng::Ref<eng::SceneObject> over;

    void describe(eng::Fields& f) override;
    void lateUpdate() override;
};
