/*
 * Converts between Euler angles and quaternions and supplies clamped interpolation and stepping
 * for rotations, vectors and floats. Both Euler functions rely on the same Y * X * Z order, so
 * changing it in one breaks round trips through the other. Angles are passed in and returned in
 * degrees.
 */
#include "engine/math.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Applied to a vector, the product turns it about Z first, then X, then Y.
Quat quatFromEuler(const Vec3& d) {
    const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

namespace {
// -90 becomes 270. Adding 360 to a tiny negative can round to exactly 360, which the second test
// brings back to 0.
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    // Values a hair below 360 from rounding read as 0.
    if (r > 359.9999f || r == 0.0f) r = 0.0f;  // also turns -0 into 0
    return r;
}
}  // namespace

Vec3 eulerFromQuat(const Quat& qIn) {
    // R = Ry * Rx * Rz. Row 1, column 2 of R is -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row].
    const float sx = -m[2][1];
    float x, y, z;
    // As x nears 90 degrees its cosine approaches zero, and both atan2 calls would get two
    // near-zero arguments.
    if (std::fabs(sx) < 0.9999995f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything into y.
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& upHint) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return identityQuat();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(upHint, f);
    // A hint parallel to forward gives a zero cross product. X and then Z stand in, and forward
    // cannot be parallel to both.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;  // local +X
    m[1] = u;  // local +Y
    m[2] = f;  // local +Z
    return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value; min keeps a dot product rounded
    // above 1 away from acos.
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

float angleBetween(const Vec3& a, const Vec3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-12f || lb < 1e-12f) return 0.0f;
    const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = angleBetween(from, to);
    if (angle < 1e-6f) return to;
    // 90 degrees apart with maxDegrees 30 gives t = 1/3.
    return slerpClamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace eng
