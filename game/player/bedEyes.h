#pragma once
// The views from under the beds that swing to her face when she peers under a bed.
#include "engine/engine.h"

class CameraFollowExample;

/// The view from under a bed. When she peers under it the view turns to her and the look
/// control lets go. The three beds differ only in the look object they find.
class BedEyesBase : public eng::Behaviour {
public:
    bool lookAtVorla = false;
    eng::Ref<eng::SceneObject> vorla;  // her position
    float speed = 0;                   // turn rate, radians per second
    eng::Ref<CameraFollowExample> playerStopscript;
    eng::Ref<eng::SceneObject> playerStop;

    void start() override;
    void update() override;

protected:
    void describeBed(eng::Fields& f);
    virtual const char* lookObject() const = 0;
};

class bedEyes : public BedEyesBase {
    ENGINE_COMPONENT(bedEyes)
public:
    void describe(eng::Fields& f) override { describeBed(f); }

protected:
    const char* lookObject() const override { return "BedCam1"; }
};

class bedEyes2 : public BedEyesBase {
    ENGINE_COMPONENT(bedEyes2)
public:
    void describe(eng::Fields& f) override { describeBed(f); }

protected:
    const char* lookObject() const override { return "BedCam2"; }
};

class bedEyes3 : public BedEyesBase {
    ENGINE_COMPONENT(bedEyes3)
public:
    void describe(eng::Fields& f) override { describeBed(f); }

protected:
    const char* lookObject() const override { return "BedCam3"; }
};
