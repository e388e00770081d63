#include "engine/acoustics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"

namespace eng {

namespace {
// True when `a` is `b` or one of b's ancestors.
bool isSelfOrAncestor(const SceneObject* a, const SceneObject* b) {
    for (const SceneObject* o = b; o; o = o->parent())
        if (o == a) return true;
    return false;
}
}  // namespace

float PhysicsAcoustics::occlusion(const Vec3& listener, const Vec3& source, const SceneObject* sourceObject) {
    // Sounds sit on floors and in frames: aim a little above the source and stop short of it,
    // so that the floor under a step or the frame round a door does not muffle it.
    const Vec3 d = source + Vec3(0, kAimAbove, 0) - listener;
    const float dist = glm::length(d);
    if (!(dist > 2 * kShortOf) || !std::isfinite(dist)) return 0;
    int solids = 0;
    for (const RayHit& h :
         m_physics.raycastAll(listener, d / dist, dist - kShortOf, kAllLayers, QueryTriggers::Ignore)) {
        if (h.body && !h.body->isKinematic) continue;  // loose things do not stop sound
        if (sourceObject && h.object &&
            (isSelfOrAncestor(h.object, sourceObject) || isSelfOrAncestor(sourceObject, h.object)))
            continue;  // a door's own creak is not muffled by the door
        ++solids;
    }
    return std::min(1.0f, kOcclusionPerSolid * static_cast<float>(solids));
}

float PhysicsAcoustics::roomSize(const Vec3& listener) {
    constexpr float kFar = 20;
    float sum = 0;
    int n = 0;
    for (int i = 0; i <= 8; ++i) {
        const float a = static_cast<float>(i) * 0.785398f;
        const Vec3 dir = i == 8 ? Vec3(0, 1, 0) : Vec3(std::cos(a), 0, std::sin(a));
        const auto hit = m_physics.raycast(listener, dir, kFar, kAllLayers, QueryTriggers::Ignore);
        sum += hit ? hit->distance : kFar;
        ++n;
    }
    return std::clamp((sum / static_cast<float>(n) - 1.5f) / 10.0f, 0.0f, 1.0f);
}

}  // namespace eng
