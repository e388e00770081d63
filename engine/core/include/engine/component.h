#pragma once
/// Components: the pieces of behaviour attached to scene objects.
#include <string>
#include <string_view>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/type_registry.h"

namespace eng {

class Engine;
class Collider;
struct Collision;
struct ControllerHit;

/// Base of every component. The engine calls the lifecycle hooks; a hook a type does not
/// override costs one call, after which the engine skips it for that component.
class Component : public Handled {
public:
    ~Component() override = default;

    virtual const TypeInfo& typeInfo() const = 0;
    /// Lists public fields and operations by name; see Fields.
    virtual void describe(Fields&) {}

    // --- lifecycle hooks ---
    /// Once, when the object is first active.
    virtual void awake() {}
    virtual void onEnable() {}
    /// Once, when first both enabled and active, before the first fixed or frame step.
    virtual void start() {}
    virtual void fixedUpdate() { m_skip |= kSkipFixed; }
    virtual void update() { m_skip |= kSkipUpdate; }
    virtual void lateUpdate() { m_skip |= kSkipLate; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    /// Delivered to components that subscribed with Engine::subscribeSceneLoaded.
    virtual void onSceneLoaded(const std::string& /*name*/, int /*buildIndex*/) {}

    // --- physics and effect events (types come from the simulation layer) ---
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onControllerHit(const ControllerHit&) {}
    virtual void onParticleCollision(SceneObject& /*other*/) {}

    // --- state ---
    SceneObject& object() const { return m_object ? *m_object : detachedObject(); }
    Engine& engine() const;
    bool hasEngine() const { return m_object && m_object->engine(); }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const { return m_enabled && m_object && m_object->activeInHierarchy(); }
    bool hasStarted() const { return m_started; }

    // --- conveniences for behaviours ---
    /// Frame time: 0.02 inside fixed steps and physics handlers, else the scaled frame time.
    float deltaTime() const;
    template <class T>
    T* getComponent() const {
        return object().getComponent<T>();
    }
    const std::string& name() const { return object().name(); }

    /// Starts a routine owned by this component; it runs at once up to its first co_await.
    /// On an inactive object nothing starts (and a line is logged).
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();
    /// Calls operation `op` by name after `delay` scaled seconds.
    void invoke(std::string_view op, float delay);
    /// Calls `op` after `delay`, then every `rate` seconds.
    void invokeRepeating(std::string_view op, float delay, float rate);
    void cancelInvoke(std::string_view op);
    void cancelAllInvokes();
    bool isInvoking(std::string_view op) const;
    /// Calls a registered operation by name now (a routine op starts the routine). False when
    /// this component has no such operation.
    bool callOp(std::string_view name, const std::string* arg = nullptr);

private:
    friend class Engine;
    friend class SceneObject;
    friend class Scheduler;
    static SceneObject& detachedObject();

    static constexpr uint8_t kSkipFixed = 1, kSkipUpdate = 2, kSkipLate = 4;
    SceneObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool m_startQueued = false;
    bool m_destroyPending = false;
    uint8_t m_skip = 0;
    uint32_t m_routineCount = 0;
};

/// Game behaviours derive from this.
class Behaviour : public Component {};

// --- Fields helpers that need complete types ---
template <class T>
Handled* Fields::targetOn(SceneObject& obj) {
    if constexpr (std::is_base_of_v<SceneObject, T>) {
        return &obj;
    } else {
        return obj.getComponent<T>();
    }
}

template <class C, class R, class F, class... A>
void Fields::invokeMember(Component& self, F f, A&&... a) {
    C& c = static_cast<C&>(self);
    if constexpr (std::is_same_v<R, Routine>) {
        self.startRoutine((c.*f)(std::forward<A>(a)...));
    } else {
        (c.*f)(std::forward<A>(a)...);
    }
}

}  // namespace eng
