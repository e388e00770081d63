/*
 * Converts points between world space, a 0..1 viewport and screen pixels, and builds the matching
 * view and projection matrices. Point conversions and projection share two quantities, the tangent
 * of half the vertical field of view and the aspect ratio, so both place x and y alike. The pixel
 * versions only scale the viewport versions by the screen size.
 */
#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/render.h"

namespace eng {

void Camera::describe(Fields& f) {
    f.field("fieldOfView", fieldOfView);
    f.field("nearClip", nearClip);
    f.field("farClip", farClip);
    f.field("depth", depth);
    f.field("backgroundColor", backgroundColor);
}

// Without a render module this gives the module's own initial size, so aspect() still has a
// non-zero height to divide by.
Vec2 Camera::screenSize() const {
    const RenderModule* r = hasEngine() ? engine().module<RenderModule>() : nullptr;
    if (!r) return {1280, 720};
    return {static_cast<float>(r->screenWidth()), static_cast<float>(r->screenHeight())};
}

float Camera::aspect() const {
    if (m_aspect > 0) return m_aspect;
    const Vec2 s = screenSize();
    return s.x / s.y;
}

namespace {
// Half the view's height at distance 1.
float tanHalf(float fovDegrees) { return std::tan(std::clamp(fovDegrees, 1.0f, 179.0f) * 0.5f * kDeg2Rad); }
}  // namespace

Vec3 Camera::worldToViewport(const Vec3& world) const {
    const SceneObject& o = object();
    const Vec3 v = glm::inverse(o.rotation()) * (world - o.position());  // view space, +Z ahead
    const float t = tanHalf(fieldOfView);
    // A point in the camera's own plane has no projection; keep it finite.
    const float z = std::abs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
    const float x = v.x / (z * t * aspect());
    const float y = v.y / (z * t);
    // z is the unadjusted depth, so its sign still tells a caller whether the point is behind the
    // camera.
    return {0.5f + 0.5f * x, 0.5f + 0.5f * y, v.z};
}

Vec3 Camera::viewportToWorld(const Vec3& vp) const {
    const float t = tanHalf(fieldOfView);
    // With fieldOfView 90, t is 1; at aspect 2 the viewport point (1, 0.5, 10) becomes (20, 0, 10)
    // in view space.
    const Vec3 v{(2 * vp.x - 1) * t * aspect() * vp.z, (2 * vp.y - 1) * t * vp.z, vp.z};
    return object().position() + object().rotation() * v;
}

CameraRay Camera::viewportPointToRay(const Vec2& vp) const {
    const Vec3 nearPoint = viewportToWorld({vp.x, vp.y, nearClip});
    const Vec3 farPoint = viewportToWorld({vp.x, vp.y, nearClip + 1});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Vec3 Camera::worldToScreen(const Vec3& world) const {
    const Vec3 vp = worldToViewport(world);
    const Vec2 s = screenSize();
    return {vp.x * s.x, vp.y * s.y, vp.z};
}

CameraRay Camera::screenPointToRay(const Vec2& px) const {
    const Vec2 s = screenSize();
    return viewportPointToRay({px.x / s.x, px.y / s.y});
}

Mat4 Camera::projectionMatrix() const {
    // Left-handed view space (+Z ahead) into GL clip space.
    const float t = tanHalf(fieldOfView), a = aspect();
    const float n = std::max(nearClip, 1e-4f), f = std::max(farClip, n + 1e-3f);
    Mat4 m(0.0f);
    m[0][0] = 1 / (a * t);
    m[1][1] = 1 / t;
    // Depth runs from -1 at n to 1 at f: for n = 1 and f = 3 the terms are 2 and -3, so z = 1
    // gives (2 - 3) / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1.
    m[2][2] = (f + n) / (f - n);
    m[2][3] = 1;
    m[3][2] = -2 * f * n / (f - n);
    return m;
}

Mat4 Camera::viewMatrix() const {
    Mat4 world = glm::mat4_cast(object().rotation());
    world[3] = Vec4(object().position(), 1);
    return glm::inverse(world);
}

}  // namespace eng
