#pragma once
/// Math types of the engine: left-handed, +Y up, +Z forward, metres, degrees at the API.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Quat identityQuat() { return Quat(1, 0, 0, 0); }

/// Rotation from Euler degrees, applied Z first, then X, then Y (so q = Y * X * Z).
Quat quatFromEuler(const Vec3& degrees);
/// Euler degrees of a rotation, each in [0, 360), the inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& q);
/// Rotation that looks along `forward` with `up` as the up hint (+Z forward convention).
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
/// Angle in degrees between two rotations.
float angleBetween(const Quat& a, const Quat& b);
/// Angle in degrees between two directions.
float angleBetween(const Vec3& a, const Vec3& b);
/// Rotates from `from` towards `to` by at most `maxDegrees`.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Spherical interpolation with t clamped to [0, 1].
Quat slerpClamped(const Quat& a, const Quat& b, float t);
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t);
float clamp01(float v);
/// Moves `current` towards `target` by at most `maxDelta`.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float moveTowards(float current, float target, float maxDelta);

}  // namespace eng
