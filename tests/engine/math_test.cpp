#include <gtest/gtest.h>

#include "engine/math.h"

using namespace eng;

namespace {
void expectVecNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Math, EulerRoundTripsInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90.5f, 5}, {45, 270, 180}, {80, 0, 359}};
    for (const Vec3& e : cases) {
        const Vec3 back = eulerFromQuat(quatFromEuler(e));
        const Quat again = quatFromEuler(back);
        EXPECT_LT(angleBetween(again, quatFromEuler(e)), 0.01f) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // Negative input reads back wrapped.
    expectVecNear(eulerFromQuat(quatFromEuler({0, -90, 0})), {0, 270, 0});
}

TEST(Math, EulerAppliesZThenXThenY) {
    // Z 90 turns +X to +Y; then Y 90 turns +Y to +Y: result +Y. With the other order (Y first),
    // +X would go to -Z then Z 90 leaves -Z: so this pins the order.
    const Quat q = quatFromEuler({0, 90, 90});
    expectVecNear(q * Vec3(1, 0, 0), {0, 1, 0});
    // Y 90 turns forward (+Z) to +X (left-handed, clockwise seen from above).
    expectVecNear(quatFromEuler({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
    // X 90 pitches forward down.
    expectVecNear(quatFromEuler({90, 0, 0}) * Vec3(0, 0, 1), {0, -1, 0});
}

TEST(Math, LookRotationPointsForward) {
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 0}, {0, 1, 0}};
    for (const Vec3& d : dirs) expectVecNear(lookRotation(d) * Vec3(0, 0, 1), glm::normalize(d));
}
