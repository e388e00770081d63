#pragma once
// Small pieces the door controllers and the rays share.
#include <string>
#include <string_view>

#include "core/refs.h"
#include "engine/engine.h"
#include "engine/navigation.h"
#include "engine/physics.h"

namespace doors {

/// The object a ray hit, as the doors see it: the object of the collider's body when it has
/// one (a door's box sits on a hinge child of the body that carries the tag and the clips),
/// else the collider's own object.
eng::SceneObject& hitObject(const eng::RayHit& hit);

/// Plays a sound clip once on the object's own audio source; nothing without one.
void playOnce(eng::SceneObject& on, const std::string& clip);

/// A sound clip once at a point, on a temporary 3D source at full volume.
void playOnceAt(eng::Engine& e, const std::string& clip, const eng::Vec3& where);

/// The door's own solid collider: the first non-trigger collider on it or under it.
eng::Collider* solidCollider(eng::SceneObject& door);

/// solidCollider, looked up once and kept: the swing rules ask for it on every step a body
/// stands in the door's volume, and the walk over the door's children is not free.
class SolidCollider {
public:
    eng::Collider* get(eng::SceneObject& door) {
        if (!m_collider) m_collider = solidCollider(door);
        return m_collider.get();
    }

private:
    eng::Ref<eng::Collider> m_collider;
};

/// Switches an obstacle's carving, taking effect in this frame's navigation phase.
void setCarve(eng::NavObstacle* obstacle, bool carve);

/// Carving on while a door opens: the carving takes the obstacle's enabled flag, so a
/// switched-off obstacle never carves. Off when it has closed: the inverse of that flag.
void carveOpening(eng::NavObstacle* obstacle);
void carveClosed(eng::NavObstacle* obstacle);

using game::on;
using game::setActive;

}  // namespace doors
