/*
 * Implements a node of the scene tree: its place in the hierarchy, its pose and its components.
 * The local pose is what is stored; world values are worked out on demand and cached. A pose write
 * ends in poseChanged, which gives the object and its whole subtree new versions, and
 * updateWorldCache recomputes when the version differs from the cached one. With an engine
 * attached, changes are also reported through EngineLifecycle; without one the object still keeps
 * its own state.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/engine.h"

namespace eng {

// Defined here, where Component is a complete type, so the owned components can be deleted.
SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        logWarn("object '", m_name, "': layer ", layer, " out of range 0..31; kept ", m_layer);
        return;
    }
    if (layer == m_layer) return;
    m_layer = layer;
    if (m_engine) {
        EngineLifecycle::nextPoseVersion(*m_engine);  // colliders pick up their new layer at the next sync
        if (m_poseWatched && !m_poseQueued) EngineLifecycle::poseWritten(*m_engine, *this);
    }
}

void SceneObject::setActive(bool active) {
    if (m_engine) {
        EngineLifecycle::setObjectActive(*m_engine, *this, active);
    } else {
        m_activeSelf = active;
    }
}

bool SceneObject::isKeptAlive() const {
    const SceneObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return o->m_keptAlive;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return o;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == m_parent) return;
    if (newParent == this || (newParent && newParent->isDescendantOf(this))) {
        logWarn("object '", m_name, "': cannot be parented under itself or its descendant");
        return;
    }
    // Both must belong to the same engine, or both to none; otherwise nothing changes and nothing
    // is logged.
    if (newParent && newParent->m_engine != m_engine) return;
    // Read before the links change, because these getters go through m_parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_parent = newParent;
    if (newParent) newParent->m_children.push_back(this);
    if (keepWorld) {
        if (m_parent) {
            m_localRot = glm::normalize(glm::inverse(m_parent->rotation()) * wr);
            m_localPos = m_parent->inverseTransformPoint(wp);
            // World scale 2 under a parent of scale 4 gives local 0.5. An axis where the parent's
            // scale is 0 takes the world value instead, which avoids dividing by zero.
            const Vec3 ps = m_parent->lossyScale();
            m_localScale =
                Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            m_localPos = wp;
            m_localRot = wr;
            m_localScale = ws;
        }
    }
    poseChanged();
    // Comes last so that the engine is told once the links and the pose are final.
    if (m_engine) EngineLifecycle::reparented(*m_engine, *this);
}

int SceneObject::siblingIndex() const {
    if (!m_parent) return 0;
    auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Descends one name per step and takes the first child that matches. "arm/hand" looks for arm
// here, then for hand under it; a trailing slash changes nothing, and an empty path gives null.
SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : cur->m_children)
            if (c->m_name == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

bool SceneObject::isDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = m_parent; o; o = o->m_parent)
        if (o == ancestor) return true;
    return false;
}

std::string SceneObject::path() const { return m_parent ? m_parent->path() + "/" + m_name : m_name; }

void SceneObject::poseChanged() {
    m_poseVersion = m_engine ? EngineLifecycle::nextPoseVersion(*m_engine) : m_poseVersion + 1;
    if (m_poseWatched && !m_poseQueued && m_engine) EngineLifecycle::poseWritten(*m_engine, *this);
    // Each child needs a new version of its own, since updateWorldCache does not compare the
    // parent's.
    for (SceneObject* c : m_children) c->poseChanged();
}

void SceneObject::updateWorldCache() const {
    if (m_cacheVersion == m_poseVersion) return;
    const Mat4 local =
        glm::translate(Mat4(1), m_localPos) * glm::mat4_cast(m_localRot) * glm::scale(Mat4(1), m_localScale);
    if (m_parent) {
        // This call refreshes the parent's cache, so it must come before the two lines that read
        // the parent's m_worldRot and m_worldScale directly.
        m_world = m_parent->localToWorld() * local;
        m_worldRot = glm::normalize(m_parent->m_worldRot * m_localRot);
        // Multiplied per axis, so for a rotated child under an unevenly scaled parent this is an
        // approximation; the matrix holds the exact result.
        m_worldScale = m_parent->m_worldScale * m_localScale;
    } else {
        m_world = local;
        m_worldRot = m_localRot;
        m_worldScale = m_localScale;
    }
    m_cacheVersion = m_poseVersion;
}

const Mat4& SceneObject::localToWorld() const {
    updateWorldCache();
    return m_world;
}

Mat4 SceneObject::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 SceneObject::position() const { return Vec3(localToWorld()[3]); }

Quat SceneObject::rotation() const {
    updateWorldCache();
    return m_worldRot;
}

Vec3 SceneObject::lossyScale() const {
    updateWorldCache();
    return m_worldScale;
}

Vec3 SceneObject::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }

Vec3 SceneObject::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }

void SceneObject::setLocalPosition(const Vec3& p) {
    m_localPos = p;
    poseChanged();
}

void SceneObject::setLocalRotation(const Quat& q) {
    m_localRot = glm::normalize(q);
    poseChanged();
}

void SceneObject::setLocalScale(const Vec3& s) {
    m_localScale = s;
    poseChanged();
}

void SceneObject::setPosition(const Vec3& p) {
    m_localPos = m_parent ? m_parent->inverseTransformPoint(p) : p;
    poseChanged();
}

void SceneObject::setRotation(const Quat& q) {
    const Quat n = glm::normalize(q);
    m_localRot = m_parent ? glm::normalize(glm::inverse(m_parent->rotation()) * n) : n;
    poseChanged();
}

void SceneObject::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setRotation(q);
    setPosition(p);
}

void SceneObject::translate(const Vec3& d, Space space) {
    // Self moves along the object's own axes but in world units, as the scale is not applied.
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void SceneObject::rotate(const Vec3& euler, Space space) {
    const Quat r = quatFromEuler(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(m_localRot * r);
    else
        setRotation(r * rotation());
}

void SceneObject::lookAt(const Vec3& target, const Vec3& up) {
    const Vec3 d = target - position();
    // This is a squared length: a target closer than 1e-6 gives no usable direction, so the
    // rotation is kept.
    if (glm::dot(d, d) < 1e-12f) return;
    setRotation(lookRotation(d, up));
}

Component* SceneObject::addComponent(std::string_view typeName) {
    const TypeInfo* t = TypeRegistry::find(typeName);
    if (!t) {
        logWarn("object '", m_name, "': unknown component type '", typeName, "'");
        return nullptr;
    }
    return attachComponent(t->create());
}

// Takes ownership; c must not be null. The returned pointer stays valid when m_components grows,
// since the unique_ptr moves and the component does not. The engine is told after the component is
// stored and knows its object.
Component* SceneObject::attachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->m_object = this;
    if (raw->typeInfo().contactEvents) ++m_contactListeners;
    m_components.push_back(std::move(c));
    if (m_engine) EngineLifecycle::componentAttached(*m_engine, *raw);
    return raw;
}

}  // namespace eng
