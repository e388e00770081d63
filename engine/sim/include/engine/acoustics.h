#pragma once
/// The audio module's acoustics from the physics world: solid colliders between a sound and the
/// listener (shut doors, walls) occlude it, and the distance to the nearest walls around the
/// listener gives the room size that sets the reverb.
#include "engine/audio.h"

namespace eng {

class PhysicsModule;

class PhysicsAcoustics : public AcousticsQuery {
public:
    explicit PhysicsAcoustics(PhysicsModule& physics) : m_physics(physics) {}
    /// Each static or kinematic collider crossed adds kOcclusionPerSolid (up to 1); the
    /// source's own object, its parents and children, loose bodies and triggers do not count.
    float occlusion(const Vec3& listener, const Vec3& source, const SceneObject* sourceObject) override;
    /// Mean distance to the walls along eight level directions and up, mapped from 1.5 m
    /// (0) to 11.5 m (1); a direction that meets nothing within 20 m counts 20 m.
    float roomSize(const Vec3& listener) override;

    static constexpr float kOcclusionPerSolid = 0.55f;
    static constexpr float kAimAbove = 0.4f;  // metres above the source the line is drawn to
    static constexpr float kShortOf = 0.25f;  // metres before it the line stops

private:
    PhysicsModule& m_physics;
};

}  // namespace eng
