// Navigation world: bake, queries, carving and steering obstacles, agents, cache file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/nav_world.h"

using namespace eng;

namespace {

// One simulation step. Tests that wait for some seconds turn them into a number of these steps.
constexpr float kDt = 1.0f / 30.0f;

// Floor A (y = 0, x and z in [0, 10]) split at z = 5 by a wall with one doorway (x in [3.8, 6.2]);
// 15 steps up from its north edge to floor B (y = 3, z in [14.5, 24.5]); and an island platform
// at x = 20 that nothing connects to.
NavGeometry level() {
    // addBox takes a centre and full side lengths: the first box is 0.2 high around y = -0.1, so
    // its top is the floor at y = 0. The wall pieces cover x from 0 to 3.8 and from 6.2 to 10,
    // which leaves the doorway between them.
    NavGeometry g;
    g.addBox({5, -0.1f, 5}, {10, 0.2f, 10});
    g.addBox({1.9f, 1.25f, 5}, {3.8f, 2.5f, 0.2f});
    g.addBox({8.1f, 1.25f, 5}, {3.8f, 2.5f, 0.2f});
    for (int i = 0; i < 15; ++i) {
        // Each step is a solid block from the ground up. The first has its top at 0.2 and covers z
        // from 10.0 to 10.3; the last reaches 3.0 and ends at z = 14.5, where floor B begins at
        // the same height.
        const float top = 0.2f * float(i + 1);
        g.addBox({5, top * 0.5f, 10.0f + 0.3f * float(i) + 0.15f}, {3, top, 0.3f});
    }
    g.addBox({5, 2.9f, 19.5f}, {10, 0.2f, 10});
    // The island covers x from 18 to 22, 8 m away from the edge of floor A.
    g.addBox({20, -0.1f, 5}, {4, 0.2f, 4});
    return g;
}

const Vec3 kStartA{2, 0, 2};
const Vec3 kBeyondDoor{8, 0, 8};
const Vec3 kOnFloorB{5, 3, 20};

// Height is left out because the baked mesh lies only near the true floor; tests that care about
// height check y with a wider tolerance.
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Every test gets a newly baked world with default settings, so obstacles and agents do not carry
// over. If the bake fails, the assertion in SetUp keeps the test body from running.
struct NavWorldTest : ::testing::Test {
    NavWorld world;
    void SetUp() override { ASSERT_EQ(world.bake(level(), NavBakeSettings{}), NavBakeResult::Built); }

    // Steps the world until `done` holds or `seconds` have passed; returns whether it held.
    template <class F>
    bool runUntil(F done, float seconds) {
        // The cast drops a partial step, so the number of steps may fall one short of the exact
        // time. Callers that pass a condition which is always false use this simply to let time
        // pass.
        for (int i = 0; i < int(seconds / kDt); ++i) {
            world.update(kDt);
            if (done()) return true;
        }
        return false;
    }
};

// Takes over the log sink for the length of a scope and hands the previous one back at the end.
// The sink keeps a pointer to this object, so it must stay in place while it lives, and nested
// captures must end in reverse order.
struct LogCapture {
    std::vector<std::string> lines;
    LogSink previous;
    LogCapture() {
        // Each line is copied into a string, since the view is not known to outlive the call.
        previous = setLogSink([this](LogLevel, std::string_view l) { lines.emplace_back(l); });
    }
    ~LogCapture() { setLogSink(previous); }
    bool contains(const std::string& s) const {
        for (const auto& l : lines)
            if (l.find(s) != std::string::npos) return true;
        return false;
    }
};

// --- Bake and path queries -------------------------------------------------------------------------

TEST(NavBake, BadInputFailsWithALogLineNamingTheField) {
    struct Case {
        const char* name;
        NavGeometry geometry;
        NavBakeSettings settings;
        const char* logged;
    };
    // Each bad setting is a single change to the defaults, so the field named in the log can be
    // tied to that change.
    NavBakeSettings zeroCell;
    zeroCell.cellSize = 0;
    NavBakeSettings steep;
    steep.agentMaxSlopeDeg = 95;
    NavBakeSettings hugeTile;
    hugeTile.tileSize = 400;
    const Case cases[] = {
        {"empty geometry", NavGeometry{}, NavBakeSettings{}, "no triangles"},
        {"zero cell size", level(), zeroCell, "cellSize"},
        {"slope past 90", level(), steep, "agentMaxSlopeDeg"},
        {"tile too large", level(), hugeTile, "tileSize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        NavWorld w;
        EXPECT_EQ(w.bake(c.geometry, c.settings), NavBakeResult::Failed);
        EXPECT_FALSE(w.hasMesh());
        EXPECT_TRUE(log.contains(c.logged));
        // A world whose bake failed must still answer queries, with a status instead of a crash.
        EXPECT_EQ(w.findPath(kStartA, kBeyondDoor).status, NavPathStatus::Invalid);
    }
}

TEST_F(NavWorldTest, FindPathReportsCompletePartialAndInvalid) {
    struct Case {
        const char* name;
        Vec3 end;
        NavPathStatus status;
    };
    // The island can be found on the mesh but not reached, so its path leads to the nearest
    // reachable place. The last target has no mesh near it at all, which makes the query itself
    // invalid.
    const Case cases[] = {
        {"same room", {8, 0, 2}, NavPathStatus::Complete},
        {"through the doorway", kBeyondDoor, NavPathStatus::Complete},
        {"up the stairs", kOnFloorB, NavPathStatus::Complete},
        {"unconnected island", {20, 0, 5}, NavPathStatus::Partial},
        {"far from any mesh", {50, 0, 50}, NavPathStatus::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NavPath p = world.findPath(kStartA, c.end);
        EXPECT_EQ(p.status, c.status);
        if (c.status == NavPathStatus::Invalid) {
            EXPECT_TRUE(p.corners.empty());
            continue;
        }
        ASSERT_GE(p.corners.size(), 2u);
        EXPECT_LT(flatDistance(p.corners.front(), kStartA), 0.05f);
        // A partial path ends near the edge of floor A at x = 10, about 10 m short of the island's
        // centre, so a gap of more than 5 m tells it clearly from a complete one.
        const float endGap = glm::distance(p.corners.back(), c.end);
        if (c.status == NavPathStatus::Complete)
            EXPECT_LT(endGap, 0.3f);
        else
            EXPECT_GT(endGap, 5.0f);
    }
    // The path upstairs has to pass the doorway and then climb.
    const NavPath up = world.findPath(kStartA, kOnFloorB);
    bool throughDoor = false;
    // The straight line from the start to floor B would cross z = 5 at about x = 2.5, inside the
    // wall. The path therefore has to bend, with a corner near the doorway.
    for (const Vec3& c : up.corners) throughDoor = throughDoor || (c.x > 3.8f && c.x < 6.2f && std::abs(c.z - 5) < 1);
    EXPECT_TRUE(throughDoor);
    EXPECT_NEAR(up.corners.back().y, 3.0f, 0.3f);
}

TEST_F(NavWorldTest, RandomPointsLieOnTheMeshWithinTheRadiusAndFollowTheSeed) {
    const Vec3 centre{5, 0, 2.5f};
    const float radius = 2.0f;
    // Each draw starts a new generator from the seed, so equal seeds must give equal lists, point
    // by point.
    const auto draw = [&](std::uint64_t seed) {
        NavRandom rng(seed);
        std::vector<Vec3> pts;
        for (int i = 0; i < 100; ++i) {
            auto p = world.randomPointInRadius(centre, radius, rng);
            EXPECT_TRUE(p.has_value());
            if (p) pts.push_back(*p);
        }
        return pts;
    };
    const std::vector<Vec3> a = draw(7), b = draw(7), c = draw(8);
    ASSERT_EQ(a.size(), 100u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    float spreadX = 0;
    for (const Vec3& p : a) {
        EXPECT_LE(glm::distance(p, centre), radius);
        // The search box is narrow sideways, so a point off the mesh cannot be matched with some
        // distant part of it.
        const auto onMesh = world.nearestPoint(p, Vec3(0.1f, 0.5f, 0.1f));
        ASSERT_TRUE(onMesh.has_value());
        EXPECT_LT(glm::distance(*onMesh, p), 0.05f);
        spreadX = std::max(spreadX, std::abs(p.x - centre.x));
    }
    EXPECT_GT(spreadX, 1.0f);  // really spread over the disc, not stuck at the centre
    // Any [0, 1) generator works too.
    float x = 0.1f;
    // The generator steps 0.47, 0.84, 0.21 and so on, and fmod keeps it below 1. The query must
    // not depend on the NavRandom type.
    EXPECT_TRUE(world.randomPointInRadius(centre, radius, [&] { return x = std::fmod(x + 0.37f, 1.0f); }));
    // There is no mesh within reach of this centre, so the result is empty instead of a point
    // somewhere else.
    EXPECT_FALSE(world.randomPointInRadius({50, 0, 50}, radius, [] { return 0.5f; }));
}

// --- Obstacles -------------------------------------------------------------------------------------

TEST_F(NavWorldTest, ObstaclesCarveOnlyWhileEnabledAndOnlyAfterUpdate) {
    struct Case {
        const char* name;
        bool box;
        float yawDeg;
        Vec3 blockedProbe, freeProbe;
    };
    // A thin 4 m bar across the south room, turned or not, and a post.
    const Vec3 centre{2.5f, 1, 2.5f};
    // Obstacle boxes take half extents, unlike the level's addBox: 2 means a bar from x = 0.5 to
    // 4.5. Turned by 90 degrees it covers that range in z, so the two probes change roles. The
    // post ends at z = 3.0, yet the probe at 3.3 is expected to be blocked: the hole must be wider
    // than the post itself.
    const Case cases[] = {
        {"bar along x", true, 0, {1, 0, 2.5f}, {2.5f, 0, 1}},
        {"bar turned to z", true, 90, {2.5f, 0, 1}, {1, 0, 2.5f}},
        {"post", false, 0, {2.5f, 0, 3.3f}, {2.5f, 0, 4.0f}},
    };
    // Near a hole the query may return a point on its edge. The spot counts as walkable only if
    // the answer lies within 5 cm of the probe.
    const auto walkable = [&](const Vec3& p) {
        auto q = world.nearestPoint(p, Vec3(0.1f, 0.5f, 0.1f));
        return q && flatDistance(*q, p) < 0.05f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NavObstacleId id =
            c.box ? world.addBoxObstacle(centre, {2, 1, 0.1f}, c.yawDeg) : world.addCylinderObstacle(centre, 0.5f, 2);
        EXPECT_TRUE(walkable(c.blockedProbe)) << "carved before update()";
        // A step of zero seconds applies the waiting obstacle changes without letting time pass.
        world.update(0);
        EXPECT_FALSE(walkable(c.blockedProbe));
        EXPECT_TRUE(walkable(c.freeProbe));

        // Disabling closes the hole but keeps the id, so the same obstacle can be switched on
        // again below.
        world.setObstacleEnabled(id, false);
        world.update(0);
        EXPECT_TRUE(walkable(c.blockedProbe)) << "a disabled obstacle still carves";

        world.setObstacleEnabled(id, true);
        world.update(0);
        EXPECT_FALSE(walkable(c.blockedProbe));

        // Removing the obstacle also restores the mesh for the next case, which shares this world.
        EXPECT_TRUE(world.removeObstacle(id));
        world.update(0);
        EXPECT_TRUE(walkable(c.blockedProbe));
        EXPECT_FALSE(world.hasObstacle(id));
    }
}

TEST_F(NavWorldTest, ManyObstaclesAddedAtOnceAllCarveAndMovedOnesFollow) {
    // More obstacles than the tile cache accepts in one batch of requests.
    std::vector<NavObstacleId> posts;
    std::vector<Vec3> centres;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            // The grid covers x from 0.9 to 9.18 and z from 15.4 to 23.68, which keeps all hundred
            // posts on floor B.
            centres.push_back({0.9f + 0.92f * float(i), 3.5f, 15.4f + 0.92f * float(j)});
            posts.push_back(world.addCylinderObstacle(centres.back(), 0.1f, 1));
        }
    // A single update has to work through the whole queue, however many batches that takes.
    world.update(0);
    for (const Vec3& c : centres) {
        // The posts are centred half a metre above floor B, so the probe is lowered by 0.5 to
        // reach the mesh at y = 3.
        const auto q = world.nearestPoint(c - Vec3(0, 0.5f, 0), Vec3(0.1f, 0.5f, 0.1f));
        EXPECT_FALSE(q && flatDistance(*q, c) < 0.05f) << "post at " << c.x << ", " << c.z << " not carved";
    }
    for (NavObstacleId id : posts) world.removeObstacle(id);
    world.update(0);
    // Two corners mean a straight line across the floor, which is possible only if no hole was
    // left behind.
    EXPECT_EQ(world.findPath({1.5f, 3, 16}, {8.5f, 3, 23}).corners.size(), 2u);

    const NavObstacleId bar = world.addBoxObstacle({2.5f, 1, 2.5f}, {2, 1, 0.1f}, 0);
    world.update(0);
    const auto walkable = [&](const Vec3& p) {
        auto q = world.nearestPoint(p, Vec3(0.1f, 0.5f, 0.1f));
        return q && flatDistance(*q, p) < 0.05f;
    };
    ASSERT_FALSE(walkable({2.5f, 0, 2.5f}));
    // Moving must do two things in the next update: close the hole at the old place and cut one at
    // the new.
    world.setObstaclePose(bar, {7.5f, 1, 2.5f}, 0);
    EXPECT_FALSE(walkable({2.5f, 0, 2.5f})) << "moved before update()";
    world.update(0);
    EXPECT_TRUE(walkable({2.5f, 0, 2.5f}));
    EXPECT_FALSE(walkable({7.5f, 0, 2.5f}));
}

TEST_F(NavWorldTest, RebakeKeepsAgentsAndObstacles) {
    const NavAgentId agent = world.addAgent(kStartA, NavAgentParams{});
    world.setDestination(agent, kBeyondDoor);
    runUntil([] { return false; }, 0.3f);
    const Vec3 before = world.position(agent);
    // This obstacle is still waiting to be applied when the new bake replaces the mesh, so the
    // bake must not lose it.
    world.addBoxObstacle({5, 1, 5}, {1.5f, 1, 0.4f}, 0);
    ASSERT_EQ(world.bake(level(), NavBakeSettings{}), NavBakeResult::Built);
    EXPECT_LT(glm::distance(world.position(agent), before), 0.05f);
    world.update(0);
    EXPECT_EQ(world.findPath(kStartA, kBeyondDoor).status, NavPathStatus::Partial);
    // The agent was given its destination before the bake and gets no new order. It has to plan
    // again by itself and go as far as the blocked doorway allows.
    ASSERT_TRUE(runUntil([&] { return world.hasArrived(agent); }, 10));
    EXPECT_EQ(world.pathStatus(agent), NavPathStatus::Partial);
}

TEST_F(NavWorldTest, DisabledObstacleLeavesPathsUnchanged) {
    const NavPath before = world.findPath(kStartA, kBeyondDoor);
    const NavObstacleId id = world.addBoxObstacle({5, 1, 5}, {1.5f, 1, 0.4f}, 0);
    world.setObstacleEnabled(id, false);
    world.update(0);
    const NavPath after = world.findPath(kStartA, kBeyondDoor);
    EXPECT_EQ(after.status, NavPathStatus::Complete);
    // The corners are compared exactly: adding an obstacle and disabling it before the update must
    // not disturb the mesh even slightly.
    EXPECT_EQ(after.corners, before.corners);
    EXPECT_FALSE(world.isObstacleEnabled(id));
}

TEST_F(NavWorldTest, CarvedDoorwayHaltsTheAgentAndRemovingItLetsItThrough) {
    NavAgentParams params;
    const NavAgentId agent = world.addAgent(kStartA, params);
    ASSERT_TRUE(world.setDestination(agent, kBeyondDoor));
    runUntil([] { return false; }, 0.5f);
    ASSERT_EQ(world.pathStatus(agent), NavPathStatus::Complete);

    // With a half width of 1.5 the box covers x from 3.5 to 6.5, more than the whole doorway from
    // 3.8 to 6.2.
    const NavObstacleId door = world.addBoxObstacle({5, 1, 5}, {1.5f, 1, 0.4f}, 0);
    world.update(0);
    EXPECT_EQ(world.findPath(kStartA, kBeyondDoor).status, NavPathStatus::Partial);
    // Arriving means reaching the end of the path the agent has, also when that path is partial.
    // The status tells the two outcomes apart.
    ASSERT_TRUE(runUntil([&] { return world.hasArrived(agent); }, 10));
    EXPECT_EQ(world.pathStatus(agent), NavPathStatus::Partial);
    EXPECT_EQ(world.velocity(agent), Vec3(0));
    // The box's near face lies at z = 5 - 0.4 = 4.6, so an agent beyond that line would be
    // standing inside the obstacle.
    EXPECT_LT(world.position(agent).z, 4.6f) << "walked into the carved doorway";
    const Vec3 halted = world.position(agent);
    runUntil([] { return false; }, 0.5f);
    EXPECT_EQ(world.position(agent), halted);

    world.removeObstacle(door);
    world.update(0);
    EXPECT_EQ(world.findPath(kStartA, kBeyondDoor).status, NavPathStatus::Complete);
    // No new destination is set after the door opens; the agent must remember its goal and set off
    // again on its own.
    ASSERT_TRUE(runUntil([&] { return world.hasArrived(agent); }, 10));
    EXPECT_EQ(world.pathStatus(agent), NavPathStatus::Complete);
    EXPECT_LT(flatDistance(world.position(agent), kBeyondDoor), 0.3f);
}

TEST_F(NavWorldTest, AgentsSteerAroundASteeringObstacleWithoutCarving) {
    const Vec3 from{1.5f, 3, 19.5f}, to{8.5f, 3, 19.5f}, post{5, 3.5f, 19.5f};
    world.addCylinderObstacle(post, 0.5f, 1, NavObstacleMode::Steer);
    world.update(0);
    // The path still runs straight through the post. Keeping clear of it is left to the steering
    // while the agent walks.
    EXPECT_EQ(world.findPath(from, to).corners.size(), 2u) << "a steering obstacle must not carve";
    NavAgentParams params;
    const NavAgentId agent = world.addAgent(from, params);
    world.setDestination(agent, to);
    float closest = 1e9f;
    const bool arrived = runUntil(
        [&] {
            closest = std::min(closest, flatDistance(world.position(agent), post));
            return world.hasArrived(agent);
        },
        15);
    EXPECT_TRUE(arrived);
    // Touching would mean a distance of the post's 0.5 plus the agent's radius; 0.15 is the slack
    // granted to the steering.
    EXPECT_GT(closest, 0.5f + params.radius - 0.15f);
}

TEST_F(NavWorldTest, AnObstacleSetToThePoseItHasRebuildsNoTiles) {
    const NavObstacleId bar = world.addBoxObstacle({2.5f, 1, 2.5f}, {2, 1, 0.1f}, 30);
    world.update(0);
    const int rebuilt = world.workCounts().tileRebuilds;
    for (int i = 0; i < 5; ++i) {
        // Same centre and same yaw as at creation, as a caller would do that copies an object's
        // pose every frame.
        world.setObstaclePose(bar, {2.5f, 1, 2.5f}, 30);
        world.update(kDt);
    }
    EXPECT_EQ(world.workCounts().tileRebuilds, rebuilt) << "an unchanged pose re-carved the mesh";
    world.setObstaclePose(bar, {2.5f, 1, 3.0f}, 30);
    world.update(kDt);
    // A shift of half a metre stays within one tile, so closing the old hole and cutting the new
    // one must cost a single rebuild.
    EXPECT_EQ(world.workCounts().tileRebuilds, rebuilt + 1);
}

TEST_F(NavWorldTest, AgentsOnARebuiltTileAreRelocatedOnceNotEveryFrame) {
    // Whoever stands in the south room when a post is carved there stood on polygons that are
    // gone: each is placed on the new ones once, and the frames after that search nothing.
    struct Case {
        const char* name;
        std::function<void(NavWorld&)> place;
    };
    // Each case leaves something on the mesh that depends on a polygon. The first four do not
    // walk, so nothing but the relocation itself would bring them onto the new polygons.
    const Case cases[] = {
        {"idle agent",
         [](NavWorld& w) {
             w.addAgent({2, 0, 1.5f}, NavAgentParams{});
         }},
        {"stopped agent",
         [](NavWorld& w) {
             const NavAgentId a = w.addAgent({2, 0, 1.5f}, NavAgentParams{});
             w.setDestination(a, kOnFloorB);
             w.stop(a);
         }},
        {"agent at speed 0",
         [](NavWorld& w) {
             NavAgentParams still;
             still.speed = 0;
             w.setDestination(w.addAgent({2, 0, 1.5f}, still), kBeyondDoor);
         }},
        {"steering obstacle",
         [](NavWorld& w) {
             w.addCylinderObstacle({2, 0.5f, 1.5f}, 0.3f, 1, NavObstacleMode::Steer);
         }},
        {"walking agent",
         [](NavWorld& w) {
             w.setDestination(w.addAgent({1, 0, 1}, NavAgentParams{}), {9, 0, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavWorld w;
        ASSERT_EQ(w.bake(level(), NavBakeSettings{}), NavBakeResult::Built);
        c.place(w);
        // Placing and planning may need relocations of their own, so the count is taken after a
        // few steps.
        for (int i = 0; i < 5; ++i) w.update(kDt);
        const int before = w.workCounts().relocations;
        // The post is almost 3 m from where the standing ones are: it cuts nothing from under
        // them, but rebuilds the tile they are on.
        w.addCylinderObstacle({4.5f, 1, 3}, 0.3f, 2);
        w.update(kDt);
        w.update(kDt);
        const int after = w.workCounts().relocations;
        EXPECT_GT(after, before) << "the carve did not rebuild the tile it stands on";
        for (int i = 0; i < 20; ++i) w.update(kDt);
        EXPECT_EQ(w.workCounts().relocations, after) << "searched for its polygon again on later frames";
    }
}

TEST_F(NavWorldTest, TheCrowdIsLeftAloneWhileEveryAgentIsHeld) {
    // Halted agents and steering obstacles are put back where they stood after the crowd's update,
    // so while nothing walks the update is not run; an agent given a destination walks at once.
    const NavAgentId idle = world.addAgent({2, 0, 1.5f}, NavAgentParams{});
    const NavAgentId stopped = world.addAgent({1, 0, 1}, NavAgentParams{});
    world.setDestination(stopped, kOnFloorB);
    world.stop(stopped);
    world.addCylinderObstacle({3, 0.5f, 3}, 0.3f, 1, NavObstacleMode::Steer);
    for (int i = 0; i < 3; ++i) world.update(kDt);
    // The count is read after three steps, when the stopped agent and the steering post have been
    // taken in, so later growth can come only from needless updates.
    const int updates = world.workCounts().crowdUpdates;
    const Vec3 at = world.position(idle);
    for (int i = 0; i < 10; ++i) world.update(kDt);
    EXPECT_EQ(world.workCounts().crowdUpdates, updates) << "the crowd ran with nothing walking";
    EXPECT_EQ(world.position(idle), at);
    EXPECT_EQ(world.velocity(idle), Vec3(0));

    // Skipping the crowd must end as soon as one agent has somewhere to go, without a wake-up call
    // from the caller.
    ASSERT_TRUE(world.setDestination(idle, {9, 0, 1}));
    for (int i = 0; i < 10; ++i) world.update(kDt);
    EXPECT_GT(world.workCounts().crowdUpdates, updates);
    EXPECT_GT(flatDistance(world.position(idle), at), 0.1f) << "the agent given a destination did not walk";
}

// --- Agents ----------------------------------------------------------------------------------------

TEST_F(NavWorldTest, AgentClimbsTheStairsToTheOtherFloor) {
    // The agent is added 0.7 m above the floor, which checks that adding puts it onto the mesh.
    const NavAgentId agent = world.addAgent(kStartA + Vec3(0, 0.7f, 0), NavAgentParams{});
    ASSERT_TRUE(agent);
    EXPECT_NEAR(world.position(agent).y, 0.0f, 0.25f) << "not snapped to the mesh";
    ASSERT_TRUE(world.setDestination(agent, kOnFloorB));
    // Setting a destination only files the request; the path is planned in a later update.
    EXPECT_TRUE(world.pathPending(agent));
    float highest = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            highest = std::max(highest, world.position(agent).y);
            return world.hasArrived(agent);
        },
        30));
    EXPECT_EQ(world.pathStatus(agent), NavPathStatus::Complete);
    EXPECT_LT(glm::distance(world.position(agent), kOnFloorB), 0.3f);
    EXPECT_EQ(world.velocity(agent), Vec3(0));
    // On arrival the path is dropped, while its status stays Complete. Code that wants to know how
    // the walk ended must read the status.
    EXPECT_FALSE(world.hasPath(agent));
    EXPECT_LT(world.remainingDistance(agent), 0.2f);
}

TEST_F(NavWorldTest, StoppingDistanceIsKeptAndVelocityIsExactlyZeroOnArrival) {
    struct Case {
        float stoppingDistance;
        bool autoBraking;
    };
    // Stopping distance and braking are crossed, because an agent that does not slow down must
    // still end in the same range and stand still.
    const Case cases[] = {{0, true}, {0, false}, {1.5f, true}, {1.5f, false}};
    const Vec3 from{1.5f, 0, 2}, to{8.5f, 0, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stop " << c.stoppingDistance << " braking " << c.autoBraking);
        NavAgentParams params;
        params.stoppingDistance = c.stoppingDistance;
        params.autoBraking = c.autoBraking;
        const NavAgentId agent = world.addAgent(from, params);
        world.setDestination(agent, to);
        ASSERT_TRUE(runUntil([&] { return world.hasArrived(agent); }, 15));
        const float gap = flatDistance(world.position(agent), to);
        // The range is uneven: up to 5 cm too close, but up to 20 cm too far. For a stopping
        // distance of 1.5 the gap must lie between 1.45 and 1.7.
        EXPECT_GE(gap, c.stoppingDistance - 0.05f);
        EXPECT_LE(gap, c.stoppingDistance + 0.2f);
        EXPECT_EQ(world.velocity(agent), Vec3(0));
        const Vec3 there = world.position(agent);
        runUntil([] { return false; }, 0.3f);
        EXPECT_EQ(world.position(agent), there);
        EXPECT_EQ(world.velocity(agent), Vec3(0));
        // The next case starts at the same place and heads for the same target, so this agent
        // would stand in its way.
        world.removeAgent(agent);
    }
}

TEST_F(NavWorldTest, HaltedAgentsHaveExactlyZeroVelocityAndDoNotMove) {
    NavAgentParams still;
    still.speed = 0;
    const NavAgentId idle = world.addAgent({2, 0, 1}, NavAgentParams{});
    const NavAgentId zeroSpeed = world.addAgent({2, 0, 3}, still);
    const NavAgentId walker = world.addAgent({8, 0, 1}, NavAgentParams{});
    // This agent has a destination but a speed of zero, so it must count as halted just like the
    // one without a destination.
    world.setDestination(zeroSpeed, {8, 0, 3});
    world.setDestination(walker, {8, 0, 4});
    const Vec3 idleAt = world.position(idle), zeroAt = world.position(zeroSpeed);
    runUntil([] { return false; }, 0.3f);
    EXPECT_EQ(world.velocity(idle), Vec3(0));
    EXPECT_EQ(world.velocity(zeroSpeed), Vec3(0));
    EXPECT_EQ(world.position(idle), idleAt);
    EXPECT_EQ(world.position(zeroSpeed), zeroAt);
    // Unless the walker is really moving here, the zero velocity after stop would prove nothing.
    ASSERT_NE(world.velocity(walker), Vec3(0));

    world.stop(walker);
    EXPECT_TRUE(world.isStopped(walker));
    // The velocity is zero straight after the call, with no update in between.
    EXPECT_EQ(world.velocity(walker), Vec3(0));
    const Vec3 stoppedAt = world.position(walker);
    runUntil([] { return false; }, 0.3f);
    EXPECT_EQ(world.position(walker), stoppedAt);
    EXPECT_EQ(world.velocity(walker), Vec3(0));
    EXPECT_EQ(world.destination(walker), Vec3(8, 0, 4));
    EXPECT_EQ(world.pathStatus(walker), NavPathStatus::Complete) << "stopping forgot the path";
    EXPECT_GT(world.remainingDistance(walker), 0.5f);

    // Resuming takes up the kept destination; the test sets no new one and still expects the agent
    // to arrive.
    world.resume(walker);
    EXPECT_FALSE(world.isStopped(walker));
    ASSERT_TRUE(runUntil([&] { return world.hasArrived(walker); }, 5));
    EXPECT_LT(flatDistance(world.position(walker), {8, 0, 4}), 0.2f);
}

TEST_F(NavWorldTest, NearlySameDestinationDoesNothingAndANewOneKeepsVelocity) {
    const Vec3 dest{8, 0, 2};
    const NavAgentId agent = world.addAgent({1.5f, 0, 2}, NavAgentParams{});
    world.setDestination(agent, dest);
    runUntil([] { return false; }, 0.5f);
    ASSERT_FALSE(world.pathPending(agent));

    // The call reports success although it changes nothing: the destination below still reads as
    // the old value, not the one 6 mm away.
    EXPECT_TRUE(world.setDestination(agent, dest + Vec3(0.006f, 0, 0)));
    EXPECT_FALSE(world.pathPending(agent)) << "re-planned for a 6 mm change";
    EXPECT_EQ(world.destination(agent), dest);

    const Vec3 v = world.velocity(agent);
    ASSERT_GT(glm::length(v), 1.0f);
    EXPECT_TRUE(world.setDestination(agent, {8, 0, 3.5f}));
    EXPECT_TRUE(world.pathPending(agent));
    // Planning a new path must not brake the agent. The velocity is unchanged before the update
    // and still above half its length after one step.
    EXPECT_EQ(world.velocity(agent), v);
    world.update(kDt);
    EXPECT_GT(glm::length(world.velocity(agent)), 0.5f * glm::length(v));
}

TEST_F(NavWorldTest, WarpSnapsToTheMeshAndClearsPathAndVelocity) {
    const NavAgentId agent = world.addAgent(kStartA, NavAgentParams{});
    world.setDestination(agent, kBeyondDoor);
    runUntil([] { return false; }, 0.5f);
    ASSERT_TRUE(world.hasPath(agent));
    // The target is 1 m above the floor, so the agent must come down onto the mesh.
    ASSERT_TRUE(world.warp(agent, {8, 1, 2}));
    EXPECT_LT(glm::distance(world.position(agent), Vec3(8, 0, 2)), 0.25f);
    EXPECT_FALSE(world.hasPath(agent));
    // After a warp the status is None, as if no path had been asked for, unlike after an arrival.
    EXPECT_EQ(world.pathStatus(agent), NavPathStatus::None);
    EXPECT_EQ(world.velocity(agent), Vec3(0));
    EXPECT_EQ(world.remainingDistance(agent), 0.0f);
    const Vec3 at = world.position(agent);
    runUntil([] { return false; }, 0.3f);
    EXPECT_EQ(world.position(agent), at);
    // Without mesh near the target the warp is refused and says so in its return value.
    EXPECT_FALSE(world.warp(agent, {50, 0, 50}));
}

TEST_F(NavWorldTest, FacingTurnsAtTheAngularSpeedOnlyWhileMoving) {
    NavAgentParams params;
    params.angularSpeedDeg = 90;
    const NavAgentId agent = world.addAgent({8, 0, 2}, params, 0);
    world.setDestination(agent, {2, 0, 2});  // due -X: yaw -90
    float last = world.yaw(agent);
    bool faced = false;
    ASSERT_TRUE(runUntil(
        [&] {
            const float y = world.yaw(agent);
            // At 90 degrees per second a step may turn by 3 degrees. The remainder takes the short
            // way round: going from 179 to -179 counts as 2 degrees, not 358.
            EXPECT_LE(std::abs(std::remainder(y - last, 360.0f)), 90 * kDt + 1e-3f);
            last = y;
            faced = faced || std::abs(y + 90) < 3;
            return world.hasArrived(agent);
        },
        10));
    EXPECT_TRUE(faced);
    // Once the agent has arrived, its heading must stay exactly as it was, without drifting
    // further towards the path.
    const float final = world.yaw(agent);
    runUntil([] { return false; }, 0.3f);
    EXPECT_EQ(world.yaw(agent), final);
}

TEST_F(NavWorldTest, WalkingAgentsAvoidEachOtherButNeverPushAHaltedOne) {
    NavAgentParams params;
    const NavAgentId a = world.addAgent({1.5f, 0, 2.5f}, params);
    const NavAgentId b = world.addAgent({8.5f, 0, 2.5f}, params);
    // The idle agent starts overlapping one that walks away through it: collision resolution
    // must move only the walker.
    const NavAgentId idle = world.addAgent({5, 0, 1.2f}, params);
    const NavAgentId leaving = world.addAgent({5.4f, 0, 1.2f}, params);
    world.setDestination(a, {8.5f, 0, 2.5f});
    world.setDestination(b, {1.5f, 0, 2.5f});
    // The goal lies on the far side of the idle agent, 1 m beyond it, so the walker has to work
    // its way around.
    world.setDestination(leaving, {4.0f, 0, 1.2f});
    const Vec3 idleAt = world.position(idle);
    float closest = 1e9f;
    bool idleMoved = false;
    ASSERT_TRUE(runUntil(
        [&] {
            closest = std::min(closest, flatDistance(world.position(a), world.position(b)));
            // This is checked after every step with exact comparison, so a push that is undone
            // later would still be noticed.
            idleMoved = idleMoved || world.position(idle) != idleAt;
            return world.hasArrived(a) && world.hasArrived(b) && world.hasArrived(leaving);
        },
        20));
    EXPECT_FALSE(idleMoved);
    // Two agents touch at a distance of twice the radius; 0.2 is the slack allowed for the
    // avoidance.
    EXPECT_GT(closest, 2 * params.radius - 0.2f);
    EXPECT_GT(flatDistance(world.position(leaving), idleAt), 2 * params.radius - 0.2f);
}

// A removed agent's or obstacle's id must stay dead once a new one takes its slot: writes through
// it reach nothing, reads give the defaults.
TEST_F(NavWorldTest, RemovedIdsReadAsAbsentAlsoOnceTheirSlotIsReused) {
    const NavAgentId gone = world.addAgent(kStartA, NavAgentParams{});
    ASSERT_TRUE(world.removeAgent(gone));
    // A speed of its own lets the test notice if parameters written through the old id reach the
    // new agent.
    NavAgentParams slow;
    slow.speed = 2.0f;
    const NavAgentId taker = world.addAgent({8, 0, 1}, slow, 45);
    ASSERT_TRUE(taker);
    // The case is worth testing only if the slot really is shared. With equal indices, the ids
    // must differ in another part of the key.
    ASSERT_EQ(taker.key.index, gone.key.index);  // the slot was reused
    EXPECT_FALSE(taker == gone);
    const Vec3 at = world.position(taker);

    const struct {
        const char* call;
        // Void calls use the comma operator to return false, so every row can go through the same
        // check.
        std::function<bool()> write;  // returns what the call returned (false for void calls)
    } agentWrites[] = {
        {"setDestination", [&] { return world.setDestination(gone, kBeyondDoor); }},
        {"warp", [&] { return world.warp(gone, kStartA); }},
        {"stop", [&] { return world.stop(gone), false; }},
        {"setAgentParams", [&] { return world.setAgentParams(gone, NavAgentParams{}), false; }},
        {"removeAgent", [&] { return world.removeAgent(gone); }},
    };
    for (const auto& w : agentWrites) {
        SCOPED_TRACE(w.call);
        EXPECT_FALSE(w.write());
        // An update runs after each write, because a change filed under the wrong agent might show
        // only then.
        world.update(kDt);
        EXPECT_TRUE(world.hasAgent(taker));
        EXPECT_EQ(world.position(taker), at);
        EXPECT_FALSE(world.destination(taker));
        EXPECT_FALSE(world.isStopped(taker));
        EXPECT_EQ(world.agentParams(taker).speed, 2.0f);
    }
    EXPECT_FALSE(world.hasAgent(gone));
    EXPECT_EQ(world.position(gone), Vec3(0));
    EXPECT_EQ(world.yaw(gone), 0.0f);
    EXPECT_EQ(world.pathStatus(gone), NavPathStatus::None);
    EXPECT_EQ(world.agentCount(), 1);

    const NavObstacleId oldPost = world.addCylinderObstacle({5, 1, 2}, 0.4f, 2, NavObstacleMode::Steer);
    ASSERT_TRUE(world.removeObstacle(oldPost));
    const NavObstacleId bar = world.addBoxObstacle({5, 1, 5}, {1.5f, 1, 0.4f}, 0);
    // The slot passes from a steering post to a carving bar, so a stale write would show up as a
    // change in the doorway.
    ASSERT_EQ(bar.key.index, oldPost.key.index);
    world.update(0);
    ASSERT_EQ(world.findPath(kStartA, kBeyondDoor).status, NavPathStatus::Partial);
    const int rebuilds = world.workCounts().tileRebuilds;
    world.setObstacleEnabled(oldPost, false);
    world.setObstaclePose(oldPost, {5, 1, 8}, 0);
    EXPECT_FALSE(world.removeObstacle(oldPost));
    EXPECT_FALSE(world.hasObstacle(oldPost));
    EXPECT_FALSE(world.isObstacleEnabled(oldPost));
    // Calls with the dead id must not even queue a change, or the next update would rebuild tiles
    // for nothing.
    EXPECT_FALSE(world.obstacleChangesPending());
    world.update(0);
    EXPECT_EQ(world.workCounts().tileRebuilds, rebuilds);
    EXPECT_TRUE(world.isObstacleEnabled(bar));
    EXPECT_EQ(world.findPath(kStartA, kBeyondDoor).status, NavPathStatus::Partial);
}

// Runs the same scene twice in separate worlds and compares 200 frames of 4 agents, 800 positions,
// without tolerance. The routes cross and a steering post stands among them, so planning and
// avoidance both take part.
TEST(NavDeterminism, SameInputsGiveBitIdenticalPositions) {
    const auto run = [] {
        NavWorld w;
        w.bake(level(), NavBakeSettings{});
        std::vector<NavAgentId> ids;
        const Vec3 starts[] = {{1, 0, 1}, {9, 0, 1}, {1, 0, 4}, {9, 0, 4}};
        const Vec3 goals[] = {{9, 0, 4}, {1, 0, 4}, kOnFloorB, {5, 0, 8}};
        for (int i = 0; i < 4; ++i) {
            ids.push_back(w.addAgent(starts[i], NavAgentParams{}));
            w.setDestination(ids.back(), goals[i]);
        }
        w.addCylinderObstacle({5, 1, 2.5f}, 0.4f, 2, NavObstacleMode::Steer);
        std::vector<Vec3> trace;
        for (int f = 0; f < 200; ++f) {
            w.update(kDt);
            for (NavAgentId id : ids) trace.push_back(w.position(id));
        }
        return trace;
    };
    EXPECT_EQ(run(), run());
}

// --- Cache file ------------------------------------------------------------------------------------

struct NavCacheTest : ::testing::Test {
    std::filesystem::path dir, file;
    void SetUp() override {
        // One directory per test and process, so parallel runs never share a cache file.
        dir = std::filesystem::temp_directory_path() /
              ("nav_cache_test_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left. The directory is not
        // created here, so the bake has to make it before it writes the cache.
        std::filesystem::remove_all(dir);
        file = dir / "level.navcache";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(NavCacheTest, HitLoadsTheSameMesh) {
    NavWorld built, loaded;
    ASSERT_EQ(built.bake(level(), NavBakeSettings{}, file), NavBakeResult::Built);
    ASSERT_TRUE(std::filesystem::exists(file));
    // The temporary file carries the process id in its name and must be gone once the cache is in
    // place.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp-" + std::to_string(::getpid())));
    ASSERT_EQ(loaded.bake(level(), NavBakeSettings{}, file), NavBakeResult::LoadedFromCache);
    EXPECT_EQ(loaded.polygonCount(), built.polygonCount());
    // The island is included so that a partial path is compared as well as the complete ones.
    for (const Vec3& end : {kBeyondDoor, kOnFloorB, Vec3(20, 0, 5)}) {
        const NavPath a = built.findPath(kStartA, end), b = loaded.findPath(kStartA, end);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.corners, b.corners);
    }
    // The loaded mesh still carves.
    loaded.addBoxObstacle({5, 1, 5}, {1.5f, 1, 0.4f}, 0);
    loaded.update(0);
    EXPECT_EQ(loaded.findPath(kStartA, kBeyondDoor).status, NavPathStatus::Partial);
}

TEST_F(NavCacheTest, AnotherProcessWritingTheSameCacheDoesNotSpoilOurs) {
    // Test runs and game starts bake the same cache file at once: each writes its own temp file,
    // so one writer's half-written temp never becomes the other's cache. Here the other writer's
    // temp is a folder that cannot be written into or replaced.
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(file.string() + ".tmp");
    // A folder with something inside cannot simply be replaced by a file of that name, so a writer
    // that picked it would fail.
    std::filesystem::create_directories(file.string() + ".tmp-1/held");
    NavWorld built, loaded;
    ASSERT_EQ(built.bake(level(), NavBakeSettings{}, file), NavBakeResult::Built);
    EXPECT_EQ(loaded.bake(level(), NavBakeSettings{}, file), NavBakeResult::LoadedFromCache);
}

TEST_F(NavCacheTest, BrokenOrStaleFileIsLoggedRebuiltAndRewritten) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since none of the damaging lambdas captures
        // anything.
        void (*damage)(std::vector<char>&);
        bool otherSettings;
    };
    // The flipped byte keeps the length and the start of the file intact, so it can be noticed
    // only by checking the content. The last case leaves the file whole, but it was baked with
    // other settings and must not be used.
    const Case cases[] = {
        {"truncated", [](std::vector<char>& b) { b.resize(b.size() / 2); }, false},
        {"header only", [](std::vector<char>& b) { b.resize(20); }, false},
        {"garbage", [](std::vector<char>& b) { std::fill(b.begin(), b.end(), char(0x5A)); }, false},
        {"one byte flipped", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x40; }, false},
        {"empty", [](std::vector<char>& b) { b.clear(); }, false},
        {"other settings", [](std::vector<char>&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            NavWorld w;
            // The result must be Built: the previous case removed the file, so each case starts
            // from a good cache of its own.
            ASSERT_EQ(w.bake(level(), NavBakeSettings{}, file), NavBakeResult::Built);
        }
        std::vector<char> bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        c.damage(bytes);
        {
            // The inner block closes the stream, so the damaged bytes are on disk before the next
            // bake reads them.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        NavBakeSettings settings;
        if (c.otherSettings) settings.agentRadius = 0.5f;
        LogCapture log;
        NavWorld w;
        EXPECT_EQ(w.bake(level(), settings, file), NavBakeResult::Built);
        // The log has to name the file, which tells the user which cache was thrown away.
        EXPECT_TRUE(log.contains(file.string()));
        EXPECT_EQ(w.findPath(kStartA, kBeyondDoor).status, NavPathStatus::Complete);
        NavWorld again;
        // A load from the cache now proves that the rebuild replaced the bad file instead of only
        // working around it.
        EXPECT_EQ(again.bake(level(), settings, file), NavBakeResult::LoadedFromCache);
        std::filesystem::remove(file);
    }
}

TEST(NavBakeHash, ChangesWithGeometryAndSettings) {
    const NavGeometry g = level();
    NavGeometry moved = g;
    // One vertex moves by 1 cm; a change that small must already count as different geometry.
    moved.vertices[3].y += 0.01f;
    NavBakeSettings s, other;
    other.cellHeight = 0.25f;
    // The level is built a second time here, so the hash has to follow from the content and not
    // from the particular object.
    EXPECT_EQ(NavWorld::bakeHash(g, s), NavWorld::bakeHash(level(), s));
    EXPECT_NE(NavWorld::bakeHash(g, s), NavWorld::bakeHash(moved, s));
    EXPECT_NE(NavWorld::bakeHash(g, s), NavWorld::bakeHash(g, other));
}

}  // namespace
