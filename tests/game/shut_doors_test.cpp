// Every shut door of the generated house closes its whole doorway: sight lines from one side to
// the other, straight through and at a slant, at the height of her eye and of a crouching player,
// across the middle of the leaf and right at its edges, all stop at the doorway.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "game/test_content.h"

using namespace eng;

namespace {

struct Doorway {
    const char* leaf;
    float level;
    char axis;  // 'z': the wall runs along z on x = at; 'x': along x on z = at
    float at, along, width;
};

// The doorways as the house plan lays them out (docs/house.md).
const Doorway kDoorways[] = {
    {"door1", 3.6f, 'z', 6, 9, 1.4f},       {"door2", 3.6f, 'z', 6, 3, 1.4f},        {"door3", 3.6f, 'z', 10, 2, 1.4f},
    {"door4", 0, 'z', 6, 9, 1.4f},          {"door5", -3.6f, 'z', 6, 9, 1.4f},       {"door6", -3.6f, 'z', 10, 8, 1.4f},
    {"bastuDoor", -3.6f, 'z', 10, 2, 1.4f}, {"vindDoor", 7.2f, 'z', 8.3f, 11, 1.4f}, {"backDoor", 0, 'x', 12, 3, 1.4f},
    {"exitDoor", 0, 'x', 0, 8, 1.6f},       {"door10", 0, 'z', 19, 2, 1.4f},         {"oldDoor", 0, 'x', 6, 12, 2.2f},
};

}  // namespace

TEST(ShutDoors, NoSightLineSlipsPastAShutLeaf) {
    Engine e{contentConfig()};
    installSimModules(e);
    e.loadProject();
    ASSERT_TRUE(e.startScene("Scene"));
    e.findAllNamed("GameController").front()->setActive(false);  // no morning: every door stays shut
    e.frame(0.02f);
    PhysicsModule& phys = (*e.module<PhysicsModule>());
    for (const Doorway& d : kDoorways) {
        SCOPED_TRACE(d.leaf);
        const Vec3 normal = d.axis == 'z' ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
        const Vec3 side = d.axis == 'z' ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
        const float half = d.width / 2;
        int lines = 0;
        for (float across : {-half + 0.01f, -half + 0.03f, -0.02f, 0.0f, 0.3f, half - 0.03f, half - 0.01f})
            for (float height : {1.0f, 2.15f})
                for (float slant : {-70.0f, -45.0f, -20.0f, 0.0f, 20.0f, 45.0f, 70.0f}) {
                    const Vec3 cross = normal * d.at + side * (d.along + across) + Vec3(0, d.level + height, 0);
                    const float a = glm::radians(slant);
                    const Vec3 dir = normal * std::cos(a) + side * std::sin(a);
                    const Vec3 from = cross - dir * 0.6f, to = cross + dir * 0.6f;
                    const auto hit = phys.linecast(from, to, -1025, QueryTriggers::Ignore);
                    ++lines;
                    ASSERT_TRUE(hit.has_value()) << "the line across at " << across << ", " << height
                                                 << " m up, slanted " << slant << " degrees passes";
                    // It stops in the doorway (at the leaf or a jamb) or before it, never beyond.
                    EXPECT_LT(glm::dot(hit->point - cross, normal), 0.11f)
                        << across << " " << height << " " << slant << " stopped at " << hit->object->name();
                }
        EXPECT_EQ(lines, 98);
    }
}
