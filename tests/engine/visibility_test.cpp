// Visibility by rooms and openings: which rooms an opening joins, which rooms an object's bounds
// reach into, and from where which rooms are drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/render.h"
#include "engine/visibility.h"
#include "test_support.h"

using namespace eng;
using testing_support::SimEngine;

namespace {

// Three rooms in a row along x (A 0..4, B 4..8, C 8..12; z 0..4; 3 m high) in a yard. A doorway
// joins A and B in the middle of their wall; the doorway from B to C is near C's south corner; C
// has a window onto the yard in its east wall, in line with the first doorway.
RoomGraph threeRooms() {
    auto box = [](Vec3 lo, Vec3 hi) { return Aabb{lo, hi}; };
    RoomGraph g;
    g.build({{"A", box({0, 0, 0}, {4, 3, 4})},
             {"B", box({4, 0, 0}, {8, 3, 4})},
             {"C", box({8, 0, 0}, {12, 3, 4})},
             {"Yard", box({-50, -10, -50}, {50, 40, 50})}},
            {{"doorAB", box({3.9f, 0, 1.5f}, {4.1f, 2.2f, 2.5f})},
             {"doorBC", box({7.9f, 0, 0.1f}, {8.1f, 2.2f, 0.6f})},
             {"windowC", box({11.9f, 1, 1.5f}, {12.1f, 2, 2.5f})},
             {"nowhere", box({1.9f, 1, 1.9f}, {2.1f, 1.2f, 2.1f})}});
    return g;
}

std::string names(const RoomGraph& g, uint64_t rooms) {
    std::string out;
    for (size_t i = 0; i < g.rooms().size(); ++i)
        if (rooms >> i & 1) out += (out.empty() ? "" : " ") + g.rooms()[i].name;
    return out;
}

}  // namespace

TEST(Visibility, OpeningsJoinTheRoomsBeyondTheirFaces) {
    const RoomGraph g = threeRooms();
    std::vector<std::string> joined;
    for (const auto& o : g.openings()) joined.push_back(o.name + ":" + names(g, (1ull << o.a) | (1ull << o.b)));
    // An opening with the same room on both sides is left out.
    EXPECT_EQ(joined, (std::vector<std::string>{"doorAB:A B", "doorBC:B C", "windowC:C Yard"}));
    EXPECT_EQ(g.roomAt({2, 1, 2}), g.roomNamed("A"));
    EXPECT_EQ(g.roomAt({20, 1, 2}), g.roomNamed("Yard"));
    EXPECT_EQ(g.roomAt({0, 100, 0}), -1);
}

TEST(Visibility, BoundsReachIntoTheRoomsTheyStandIn) {
    const RoomGraph g = threeRooms();
    struct Case {
        const char* what;
        Aabb box;
        const char* rooms;
    } cases[] = {
        {"a chair in B", {{5, 0, 1}, {5.5f, 1, 1.5f}}, "B"},
        {"the wall between A and B", {{3.9f, 0, 0}, {4.1f, 3, 4}}, "A B"},
        {"A's outer wall", {{-0.1f, 0, 0}, {0.1f, 3, 4}}, "A Yard"},
        // Its corners are in A, C and the yard; B only by overlap.
        {"the long south wall", {{0, 0, -0.1f}, {12, 3, 0.1f}}, "A B C Yard"},
        {"a tree in the yard", {{20, 0, 20}, {21, 5, 21}}, "Yard"},
        {"a cloud above everything", {{0, 60, 0}, {1, 61, 1}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(names(g, g.roomsTouching(c.box)), c.rooms) << c.what;
}

TEST(Visibility, FromEachPlaceTheseRoomsAreDrawn) {
    SimEngine e;
    SceneObject& eye = e.createObject("Eye");
    auto* cam = eye.addComponent<Camera>();
    cam->farClip = 100;
    const RoomGraph g = threeRooms();
    struct Case {
        const char* what;
        Vec3 pos;
        float yaw;  // degrees; 0 looks +z, 90 looks +x
        const char* rooms;
    } cases[] = {
        {"A toward the doorway: B, not C (its doorway is off to the side), not the yard", {1, 1.5f, 2}, 90, "A B"},
        {"A with its back to the doorway", {1, 1.5f, 2}, 270, "A"},
        {"B toward C's doorway: C, not the yard (C's window is not in line)", {5, 1.5f, 0.35f}, 90, "B C"},
        {"standing in the doorway, looking along the wall", {4, 1.5f, 2}, 0, "A B"},
        {"the yard toward C's window: C, not B", {20, 1.5f, 2}, 270, "C Yard"},
        {"in no room: everything", {0, 100, 0}, 0, "A B C Yard"},
    };
    for (const Case& c : cases) {
        eye.setPosition(c.pos);
        eye.setRotation(quatFromEuler({0, c.yaw, 0}));
        std::vector<Vec4> rects;
        const uint64_t seen = g.visibleRooms(c.pos, cam->projectionMatrix() * cam->viewMatrix(), &rects);
        EXPECT_EQ(names(g, seen), c.rooms) << c.what;
        // A room drawn is drawn somewhere on screen; one not drawn nowhere.
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_EQ(rects[i].x < rects[i].z && rects[i].y < rects[i].w, (seen >> i & 1) != 0) << c.what << " " << i;
    }
}

TEST(Visibility, TheModuleReadsTheScenesRoomsAgainWhenTheyChange) {
    SimEngine e;
    RenderModule& rm = *e.module<RenderModule>();
    EXPECT_TRUE(rm.roomGraph().empty());
    SceneObject& a = e.createObject("RoomA");
    a.setPosition({2, 1.5f, 2});
    a.addComponent<VisibilityRoom>()->size = {4, 3, 4};
    SceneObject& b = e.createObject("RoomB");
    b.setPosition({6, 1.5f, 2});
    auto* rb = b.addComponent<VisibilityRoom>();
    rb->size = {4, 3, 4};
    SceneObject& d = e.createObject("Door");
    d.setPosition({4, 1.1f, 2});
    d.addComponent<VisibilityOpening>()->size = {0.2f, 2.2f, 1};
    ASSERT_EQ(rm.roomGraph().rooms().size(), 2u);
    EXPECT_EQ(rm.roomGraph().openings().size(), 1u);
    const uint64_t version = rm.roomGraphVersion();
    rm.roomGraph();
    EXPECT_EQ(rm.roomGraphVersion(), version) << "nothing changed, nothing rebuilt";
    rb->setEnabled(false);
    EXPECT_EQ(rm.roomGraph().rooms().size(), 1u);
    EXPECT_EQ(rm.roomGraph().openings().size(), 0u) << "the door now leads from A to no room";
}
