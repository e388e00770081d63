#pragma once
// Look: the touch pad yaws the body and pitches the head, every frame, at the stored sensitivity.
#include "engine/engine.h"

class saveSensitivityData;

class CameraFollowExample : public eng::Behaviour {
    ENGINE_COMPONENT(CameraFollowExample)
public:
    float PitchSpeed = 10;
    float YawSpeed = 10;
    eng::Ref<eng::SceneObject> player;        // the body that yaws
    eng::Ref<eng::SceneObject> playerHead;    // the head that pitches
    float rotationx = 0;                      // accumulated pitch, degrees
    eng::Ref<eng::SceneObject> playerActive;  // pitch is frozen while it is inactive
    eng::Ref<eng::SceneObject> senseHolder;   // carries saveSensitivityData
    eng::Ref<saveSensitivityData> SensData;   // cached at start

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
};
