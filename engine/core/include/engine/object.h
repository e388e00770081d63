#pragma once
/// Scene objects: name, tag, layer, activation, hierarchy, transform and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace eng {

class Component;
class Engine;

enum class Space { Self, World };

/// One object of a scene. Created and destroyed through the Engine; use Ref<SceneObject> to
/// hold on to one.
class SceneObject : public Handled {
public:
    SceneObject() = default;  // a detached object (no engine); only for null-handle sinks
    ~SceneObject() override;

    Engine* engine() const { return m_engine; }

    // --- identity ---
    const std::string& name() const { return m_name; }
    void setName(std::string n) { m_name = std::move(n); }
    /// "Untagged" unless set.
    const std::string& tag() const { return m_tag; }
    void setTag(std::string t) { m_tag = t.empty() ? std::string("Untagged") : std::move(t); }
    bool compareTag(std::string_view t) const { return m_tag == t; }
    int layer() const { return m_layer; }
    void setLayer(int layer);
    /// Creation order; also the tiebreak of finds among equal names.
    uint64_t creationId() const { return m_creationId; }

    // --- activation ---
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    /// Activating an object that is already active does nothing.
    void setActive(bool active);
    bool isDestroyPending() const { return m_destroyPending; }
    /// Kept across scene loads (this object's root and so its whole subtree).
    bool isKeptAlive() const;
    /// Prefab templates live outside any scene: never active, never found.
    bool isTemplate() const { return m_template; }

    // --- hierarchy ---
    SceneObject* parent() const { return m_parent; }
    SceneObject* root();
    /// Re-parents; keepWorld keeps the world pose (the default), else keeps the local pose.
    void setParent(SceneObject* newParent, bool keepWorld = true);
    size_t childCount() const { return m_children.size(); }
    SceneObject* child(size_t i) const { return i < m_children.size() ? m_children[i] : nullptr; }
    const std::vector<SceneObject*>& children() const { return m_children; }
    int siblingIndex() const;
    /// Child by name or "A/B" path; inactive descendants included.
    SceneObject* findChild(std::string_view path) const;
    bool isDescendantOf(const SceneObject* ancestor) const;
    /// "Root/Child/Leaf".
    std::string path() const;

    // --- transform (local) ---
    const Vec3& localPosition() const { return m_localPos; }
    const Quat& localRotation() const { return m_localRot; }
    const Vec3& localScale() const { return m_localScale; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return eulerFromQuat(m_localRot); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(quatFromEuler(e)); }

    // --- transform (world) ---
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    void translate(const Vec3& d, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));
    /// Changes whenever this object's world pose may have changed (own or an ancestor's write).
    uint64_t poseVersion() const { return m_poseVersion; }
    /// From now on every write of this object's pose (its own or a parent's) and of its layer
    /// lists it for Engine::takePoseWrites.
    void watchPose() { m_poseWatched = true; }

    // --- components ---
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    /// Whether any component here handles trigger or collision events (physics delivers them
    /// only to such objects).
    bool hasContactListeners() const { return m_contactListeners > 0; }
    template <class T, class... A>
    T* addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c));
        return raw;
    }
    /// Adds a component by registered type name; null (and a log line) for an unknown name.
    Component* addComponent(std::string_view typeName);
    Component* attachComponent(std::unique_ptr<Component> c);
    template <class T>
    T* getComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Self first, then descendants depth-first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (SceneObject* ch : m_children)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// Self first, then ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->m_parent)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class Engine;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (SceneObject* ch : m_children) ch->collectInChildren<T>(out, includeInactive);
    }
    void poseChanged();
    void updateWorldCache() const;

    Engine* m_engine = nullptr;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    uint64_t m_creationId = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_awoken = false;
    bool m_destroyPending = false;
    bool m_keptAlive = false;
    bool m_template = false;
    bool m_freeing = false;
    bool m_poseWatched = false;
    bool m_poseQueued = false;  // listed in the engine's pose writes

    SceneObject* m_parent = nullptr;
    std::vector<SceneObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    int m_contactListeners = 0;  // components whose type handles contact events

    Vec3 m_localPos{0};
    Quat m_localRot = identityQuat();
    Vec3 m_localScale{1};
    uint64_t m_poseVersion = 1;
    mutable uint64_t m_cacheVersion = 0;
    mutable Mat4 m_world{1};
    mutable Quat m_worldRot = identityQuat();
    mutable Vec3 m_worldScale{1};
};

}  // namespace eng
