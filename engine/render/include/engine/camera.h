#pragma once
/// Cameras as render state.
#include "engine/component.h"
#include "engine/math.h"

namespace eng {

/// A ray from a camera into the world; direction has unit length.
struct CameraRay {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
};

/// A perspective camera looking along its object's +Z. Projections work whether or not the
/// camera is enabled. Aspect comes from the screen unless set.
class Camera : public Component {
    ENGINE_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float depth = 0;  // lower draws first
    Color backgroundColor{0.1f, 0.1f, 0.1f, 1};

    void describe(Fields& f) override;

    /// Width / height: the screen's, or the one set with setAspect (<= 0 goes back to the screen).
    float aspect() const;
    void setAspect(float a) { m_aspect = a; }

    /// x, y in 0..1 from the bottom-left of the view, z = distance along the view direction
    /// (negative behind the camera, where x and y mirror).
    Vec3 worldToViewport(const Vec3& world) const;
    /// Inverse of worldToViewport for z > 0.
    Vec3 viewportToWorld(const Vec3& viewport) const;
    /// From the near plane through the viewport point (x, y in 0..1).
    CameraRay viewportPointToRay(const Vec2& viewport) const;
    /// The same in screen pixels from the bottom-left (touch positions).
    Vec3 worldToScreen(const Vec3& world) const;
    CameraRay screenPointToRay(const Vec2& pixels) const;
    Mat4 projectionMatrix() const;
    Mat4 viewMatrix() const;

private:
    Vec2 screenSize() const;
    float m_aspect = 0;
};

}  // namespace eng
