#pragma once
// Small helpers for the scene references every behaviour holds: a missing reference is a broken
// scene, and each of these does nothing for one.
#include "engine/engine.h"
#include "engine/physics.h"

namespace game {

/// The component of class T on a referenced object, or null.
template <class T>
T* on(const eng::Ref<eng::SceneObject>& o) {
    return o ? o->getComponent<T>() : nullptr;
}

/// Switches a referenced object on or off.
inline void setActive(const eng::Ref<eng::SceneObject>& o, bool active) {
    if (o) o->setActive(active);
}

/// Whether a collider belongs to the player (tag "Player").
inline bool isPlayer(const eng::Collider& c) { return c.object().compareTag("Player"); }

}  // namespace game
