#pragma once
// Behaviours of the physics and navigation demonstration scene: a walker that patrols between
// two points through a doorway, and a door that shuts the doorway after a while.
#include "engine/engine.h"
#include "engine/navigation.h"

/// Walks its agent back and forth between two marker objects and says how it goes.
class DemoWalker : public eng::Behaviour {
    ENGINE_COMPONENT(DemoWalker)
public:
    eng::Ref<eng::SceneObject> pointA;
    eng::Ref<eng::SceneObject> pointB;
    bool towardB = true;
    int arrivals = 0;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

private:
    void head();
    eng::NavPathStatus m_lastStatus = eng::NavPathStatus::None;
};

/// Slides into the doorway after `closeAfter` seconds and switches on its carving obstacle.
class DemoDoor : public eng::Behaviour {
    ENGINE_COMPONENT(DemoDoor)
public:
    float closeAfter = 6.0f;
    eng::Vec3 closedOffset{0, 0, -2};
    bool closed = false;

    void describe(eng::Fields& f) override;
    void start() override;
    eng::Routine CloseLater();
};
