#pragma once
/// The one question particles ask the world: does this step's path meet something? The render
/// module's emitters ask it; the physics module answers it (tests supply simple shapes).
#include "engine/math.h"

namespace eng {

class SceneObject;

/// Where a particle's path this step first meets something.
struct ParticleHit {
    SceneObject* object = nullptr;
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
};

/// Answers "does the segment from → to hit anything?" for particle collisions. The physics
/// module implements it; tests supply simple shapes.
class ParticleCollisionQuery {
public:
    virtual ~ParticleCollisionQuery() = default;
    virtual bool segment(const Vec3& from, const Vec3& to, int layerMask, ParticleHit& hit) = 0;
};

}  // namespace eng
