// Navigation as components: bake from the scene's static colliders, agents moving their
// objects, obstacle components carving a doorway.
#include <gtest/gtest.h>

#include "engine/navigation.h"
#include "engine/physics.h"
#include "test_support.h"

using namespace eng;
using testing_support::runFrames;
using testing_support::SimEngine;

namespace {

// Two rooms joined by one doorway in a wall along x = 0.
struct Rooms {
    SimEngine e;
    SceneObject* door = nullptr;
    // The colliders must exist before bakeNow(). Door gets only an obstacle, disabled here, so
    // each test starts with an open doorway. The bake result is checked with EXPECT because
    // gtest's ASSERT macros return from the function and cannot be used in a constructor.
    Rooms() {
        e.module<NavModule>()->cacheFolder.clear();
        // Centred at y -0.25 and 0.5 thick, so its top lies at y = 0, the height the tests expect
        // of agents. It spans x from -12 to 12 and z from -6 to 6.
        block("Floor", {0, -0.25f, 0}, {24, 0.5f, 12});
        block("WallNorth", {0, 1.5f, 3.5f}, {0.4f, 3, 5});   // z from 1 to 6
        block("WallSouth", {0, 1.5f, -3.5f}, {0.4f, 3, 5});  // z from -6 to -1: the doorway is |z| < 1
        SceneObject& d = e.createObject("Door");
        d.setPosition({0, 1, 0});
        auto* ob = d.addComponent<NavObstacle>();
        // Around the door's position (0, 1, 0) this covers z from -1 to 1 and y from 0 to 2, the
        // full width of the doorway.
        ob->size = {0.4f, 2, 2};
        ob->setEnabled(false);
        door = &d;
        EXPECT_EQ(e.module<NavModule>()->bakeNow(), NavBakeResult::Built);
    }
    void block(const char* name, Vec3 pos, Vec3 size) {
        SceneObject& o = e.createObject(name);
        o.setPosition(pos);
        o.addComponent<BoxCollider>()->size = size;
        // The size is written after the component was added, so the refresh has to come after it
        // and before the bake.
        o.getComponent<BoxCollider>()->refresh();
    }
    // The position is set before the component is added, so the agent activates at the requested
    // spot. The object belongs to the engine, so the pointer is good only while the Rooms lives.
    NavAgent* agent(Vec3 at) {
        SceneObject& o = e.createObject("Walker");
        o.setPosition(at);
        return o.addComponent<NavAgent>();
    }
};

}  // namespace

TEST(Navigation, AgentWalksItsObjectThroughTheDoorway) {
    Rooms r;
    NavAgent* a = r.agent({-8, 0, 4});
    EXPECT_NEAR(a->object().position().y, 0, 0.25f) << "activation puts the agent on the mesh";
    // Start and goal both lie at z = 4, where the north wall blocks the straight line, so the
    // route must bend through the doorway.
    ASSERT_TRUE(a->setDestination({8, 0, 4}));
    runFrames(r.e, 1);
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    const Quat before = a->object().rotation();
    runFrames(r.e, 400);
    // Multiplying by (1, 0, 1) drops the height, leaving only the horizontal distance to the goal.
    EXPECT_LT(glm::distance(a->object().position() * Vec3(1, 0, 1), Vec3(8, 0, 4)), 0.3f);
    EXPECT_EQ(a->velocity(), Vec3(0)) << "arrived: velocity exactly zero";
    EXPECT_GT(angleBetween(before, a->object().rotation()), 1.0f) << "it turned while walking";
    const Quat after = a->object().rotation();
    runFrames(r.e, 10);
    EXPECT_EQ(a->object().rotation(), after) << "a halted agent does not turn its object";
}

TEST(Navigation, ClosedDoorObstacleCarvesAndOpeningRestoresThePath) {
    Rooms r;
    NavAgent* a = r.agent({-8, 0, 0});
    r.door->getComponent<NavObstacle>()->setEnabled(true);
    runFrames(r.e, 1);  // carving applies in the navigation phase
    a->setDestination({8, 0, 0});
    runFrames(r.e, 300);
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
    EXPECT_LT(a->object().position().x, 0.0f) << "cut off: it stays on its side";
    r.door->getComponent<NavObstacle>()->setEnabled(false);
    runFrames(r.e, 1);
    // The destination is set again only after a frame has undone the carving, so the path is
    // sought on the reopened mesh.
    a->setDestination({8, 0, 0.5f});
    runFrames(r.e, 300);
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    EXPECT_GT(a->object().position().x, 7.0f);
}

TEST(Navigation, TransformWriteAndReactivationWarp) {
    Rooms r;
    NavAgent* a = r.agent({-8, 0, 4});
    a->setDestination({8, 0, 4});
    runFrames(r.e, 5);
    a->object().setPosition({-4, 3, -4});  // written by code: a warp onto the mesh, path cleared
    runFrames(r.e, 1);
    EXPECT_NEAR(a->object().position().x, -4, 0.3f);
    EXPECT_NEAR(a->object().position().y, 0, 0.25f);
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->velocity(), Vec3(0));
    a->object().setActive(false);
    a->object().setPosition({5, 2, 5});
    a->object().setActive(true);
    // No frame runs between reactivation and this check, so setActive itself must put the agent
    // back on the mesh.
    EXPECT_NEAR(a->object().position().y, 0, 0.25f);
    a->speed = 0;  // speed 0: exactly zero velocity
    a->setDestination({-8, 0, -4});
    runFrames(r.e, 5);
    EXPECT_EQ(a->velocity(), Vec3(0));
}

TEST(Navigation, SamplingOnTheMesh) {
    Rooms r;
    auto p = r.e.module<NavModule>()->samplePosition({3, 1, 3}, 2);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->y, 0, 0.25f);
    // The mesh is 30 below this point, far outside the search distance of 2, so no result is
    // expected.
    EXPECT_FALSE(r.e.module<NavModule>()->samplePosition({3, 30, 3}, 2));
    // The points are random, so many are drawn. The limit of 3.3 allows 0.3 beyond the radius for
    // height and mesh tolerance.
    for (int i = 0; i < 20; ++i) {
        auto q = r.e.module<NavModule>()->randomPointInRadius({-6, 0, 0}, 3);
        ASSERT_TRUE(q);
        EXPECT_LE(glm::distance(*q, Vec3(-6, 0, 0)), 3.3f);
        EXPECT_TRUE(r.e.module<NavModule>()->samplePosition(*q, 0.5f));
    }
}

TEST(Navigation, TurningTheObjectKeepsThePathAndSpeedZeroResumes) {
    Rooms r;
    NavAgent* a = r.agent({-8, 0, 4});
    ASSERT_TRUE(a->setDestination({8, 0, 4}));
    runFrames(r.e, 20);
    a->object().setRotation(quatFromEuler({0, 45, 0}));  // a turn written by code is no warp
    runFrames(r.e, 1);
    EXPECT_TRUE(a->hasPath());
    a->speed = 0;  // held a while at speed 0, then walking again reaches the same goal
    runFrames(r.e, 10);
    EXPECT_EQ(a->velocity(), Vec3(0));
    // No new destination is given, so arrival proves the path outlived the halt. At 50 frames a
    // second, 400 frames at 3.5 cover 28 units, while the whole route is about 17.
    a->speed = 3.5f;
    runFrames(r.e, 400);
    EXPECT_LT(glm::distance(a->object().position() * Vec3(1, 0, 1), Vec3(8, 0, 4)), 0.3f);
}

TEST(Navigation, SwitchingCarvingOnAnEnabledObstacleTakesEffect) {
    Rooms r;
    auto* ob = r.door->getComponent<NavObstacle>();
    ob->carve = false;
    ob->setEnabled(true);
    runFrames(r.e, 1);
    // findPath asks the mesh directly, so no agent is needed to see whether the doorway is cut.
    EXPECT_EQ(r.e.module<NavModule>()->findPath({-8, 0, 0}, {8, 0, 0}).status, NavPathStatus::Complete)
        << "steered, not cut";
    ob->carve = true;
    runFrames(r.e, 1);
    EXPECT_EQ(r.e.module<NavModule>()->findPath({-8, 0, 0}, {8, 0, 0}).status, NavPathStatus::Partial);
}

TEST(Navigation, AMovingObstacleFollowsAFewTimesASecondAndSettlesWhereItStops) {
    Rooms r;
    auto* ob = r.door->getComponent<NavObstacle>();
    ob->carve = true;
    r.door->setPosition({0, 1, 5});  // inside the north wall: the doorway is free
    ob->setEnabled(true);
    runFrames(r.e, 1);
    const NavWorld& w = r.e.module<NavModule>()->world();
    ASSERT_EQ(r.e.module<NavModule>()->findPath({-8, 0, 0}, {8, 0, 0}).status, NavPathStatus::Complete);
    // A second of sliding into the doorway, a little every frame.
    const int before = w.workCounts().tileRebuilds;
    for (int i = 1; i <= 50; ++i) {
        // The last step, i = 50, gives z = 5 - 5 = 0, the centre of the doorway.
        r.door->setPosition({0, 1, 5 - 0.1f * static_cast<float>(i)});
        runFrames(r.e, 1);
    }
    const int whileMoving = w.workCounts().tileRebuilds - before;
    EXPECT_GE(whileMoving, 3) << "it follows its object while it moves";
    // The upper limit tells throttled carving from carving on each of the 50 frames.
    EXPECT_LE(whileMoving, 6) << "it was carved again on every frame";
    runFrames(r.e, 15);  // a moment at rest
    EXPECT_EQ(r.e.module<NavModule>()->findPath({-8, 0, 0}, {8, 0, 0}).status, NavPathStatus::Partial)
        << "it settled where its object stopped, shutting the doorway";
    const int settled = w.workCounts().tileRebuilds;
    runFrames(r.e, 30);
    EXPECT_EQ(w.workCounts().tileRebuilds, settled) << "nothing more to do at rest";
}
