#pragma once
/// The Engine: the one context object that owns the world (objects, time, routines, scenes,
/// settings, random) and runs the frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace eng {

class Prefab;
class SettingsStore;
class Random;
class Clock;

/// Time as behaviours read it.
struct Time {
    /// 0.02 inside fixed steps and their event handlers; else min(frameDt, maxDeltaTime) × scale.
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maxDeltaTime = 0.3333f;
    float timeScale = 1;
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // real seconds since start
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

/// A subsystem the frame calls in its phases (physics, navigation, animation, audio, input,
/// rendering). Added once by the installation (installSimModules, then the platform); called
/// in the order added.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    /// Phase 1: platform events, input, UI routing, queued answers.
    virtual void inputPhase() {}
    /// Phase 2, inside each fixed step after the behaviours' fixed step: sync, step, events.
    virtual void physicsStep(float /*dt*/) {}
    /// Phase 5.
    virtual void navigationStep(float /*dt*/) {}
    /// Phase 6, after the behaviours' late step.
    virtual void lateStep(float /*scaledDt*/, float /*realDt*/) {}
    /// Phase 8.
    virtual void render() {}
    /// A scene's objects are built and bound but not yet awake.
    virtual void sceneBuilt(const std::vector<SceneObject*>& /*roots*/) {}
    /// The scene's objects are about to be destroyed for a load.
    virtual void sceneUnloading() {}
    /// Folded into the state hash (e.g. module-owned state).
    virtual void hashState(uint64_t& /*h*/) const {}
};

/// A scene in the build list.
struct SceneEntry {
    std::string name;
    std::string file;  // relative to the content root
};

/// Project data read from content/project.json.
struct ProjectInfo {
    std::vector<SceneEntry> scenes;
    std::string startScene;  // the scene a plain start opens ("start"); empty: the first
    std::vector<std::string> tags;
    std::vector<std::string> layers;  // 32 names, empty for unnamed
    /// Layer pairs that do not collide ("layerCollisions": a layer that collides only with the
    /// layers it lists). The physics module applies them at every scene build.
    std::vector<std::pair<int, int>> layersApart;
};

/// How an Engine starts.
struct EngineConfig {
    std::string contentRoot = "content";
    uint64_t seed = 1;
    std::string prefsFile;  // empty: the settings store lives in memory only
};

class Engine {
public:
    using Config = EngineConfig;

    explicit Engine(Config cfg = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- the frame ---
    /// Runs one frame of `realDt` seconds through every phase in order.
    void frame(double realDt);
    /// The frame's time, as behaviours read it.
    const Time& time() const { return m_time; }
    /// Writable time settings (fixed step, cap) for the code that runs the loop, and tests.
    Time& mutableTime() { return m_time; }
    void setTimeScale(float s);
    Scheduler& scheduler() { return m_scheduler; }
    HandleRegistry& handles() { return m_handles; }

    // --- services ---
    SettingsStore& settings() { return *m_settings; }
    Random& random() { return *m_random; }
    Clock& clock() { return *m_clock; }
    const Config& config() const { return m_config; }

    // --- modules ---
    /// The first module that is an M, or null: the one way to reach a module. Asking never
    /// adds one (only the installation does, in its stated order). The answer is remembered
    /// per type until a module is added, so hot paths may look modules up every call.
    template <class M>
    M* module() const {
        const std::size_t slot = moduleSlot<M>();
        if (slot < m_moduleCache.size() && m_moduleCache[slot].known)
            return static_cast<M*>(m_moduleCache[slot].module);
        M* found = nullptr;
        for (auto& m : m_modules)
            if ((found = dynamic_cast<M*>(m.get()))) break;
        if (slot >= m_moduleCache.size()) m_moduleCache.resize(slot + 1);
        m_moduleCache[slot] = {found, true};
        return found;
    }
    /// Adds a module at the end of the frame order. For the installation (installSimModules,
    /// the platform) and tests that build an engine of their own.
    template <class M, class... A>
    M& addModule(A&&... args) {
        auto m = std::make_unique<M>(std::forward<A>(args)...);
        M& ref = *m;
        m_modules.push_back(std::move(m));
        m_moduleCache.clear();
        return ref;
    }
    /// Every module in frame order.
    const std::vector<std::unique_ptr<EngineModule>>& modules() const { return m_modules; }

    // --- objects ---
    /// A new active object at the origin (under `parent` if given).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// Destroys at the end of the frame (or `delay` scaled seconds later).
    void destroy(SceneObject& obj, float delay = 0);
    void destroy(Component& c, float delay = 0);
    /// Keeps a root object (and its subtree) across scene loads.
    void keepAlive(SceneObject& obj);
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return m_objects; }
    size_t objectCount() const { return m_objects.size(); }

    // --- find ---
    /// Active objects only; "A/B" walks active children; kept objects first, then scene order.
    SceneObject* find(std::string_view nameOrPath) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType() const {
        T* out = nullptr;
        forEachActiveInFindOrder([](SceneObject& o) { return o.getComponent<T>() != nullptr; },
                                 [&](SceneObject& o) {
                                     out = o.getComponent<T>();
                                     return true;
                                 });
        return out;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        forEachActiveInFindOrder([](SceneObject& o) { return o.getComponent<T>() != nullptr; },
                                 [&](SceneObject& o) {
                                     for (T* t : o.getComponents<T>()) out.push_back(t);
                                     return false;
                                 });
        return out;
    }

    // --- spawn ---
    /// Copy of `tmpl` named tmpl.name + "(Clone)"; references inside the copy point into the copy;
    /// Awake/OnEnable run during the call.
    SceneObject* spawn(const SceneObject& tmpl, const Vec3& pos, const Quat& rot, SceneObject* parent = nullptr);
    SceneObject* spawn(const SceneObject& tmpl);
    SceneObject* spawn(const Prefab& prefab, const Vec3& pos, const Quat& rot, SceneObject* parent = nullptr);
    /// A prefab by name (content/prefabs/NAME.json), loaded once; null and a log line if missing,
    /// if NAME leaves the prefab folder, or if NAME is being built (a prefab inside itself).
    std::shared_ptr<Prefab> prefab(std::string_view name);
    /// While prefab files are being built: "A -> B -> A" when `name` is one of them (placing it
    /// now would put a prefab inside itself), else empty.
    std::string prefabCycle(std::string_view name) const;
    /// The prefabs being built, outermost first (kept by the prefab file reader).
    std::vector<std::string>& prefabsBeingBuilt() { return m_prefabChain; }

    // --- scenes ---
    /// Loads content/project.json (build list, tags, layers). False and a log line on error.
    bool loadProject();
    const ProjectInfo& project() const { return m_project; }
    ProjectInfo& project() { return m_project; }
    /// Loads at the end of this frame; an unknown name logs and does nothing.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    /// Loads a build-list scene now, before the first frame (start-up). False if unknown or unreadable.
    bool startScene(std::string_view name);
    /// Loads a scene file now (tests, tools). Errors are logged; returns false if unreadable.
    bool loadSceneFileNow(const std::string& path, const std::string& name = "", int buildIndex = -1);
    /// The "settings" block of the active scene file (module settings such as navigation).
    const nlohmann::json& sceneSettings() const { return *m_sceneSettings; }
    const std::string& activeSceneName() const { return m_sceneName; }
    int activeSceneIndex() const { return m_sceneIndex; }
    void subscribeSceneLoaded(Component& c);
    void unsubscribeSceneLoaded(Component& c);

    // --- invoke by name ---
    void invoke(Component& c, std::string_view op, float delay, float rate);
    void cancelInvoke(Component& c, std::string_view op);  // empty op: all
    bool isInvoking(const Component& c, std::string_view op) const;
    bool callOp(Component& c, std::string_view name, const std::string* arg);
    const std::vector<OpEntry>& opsOf(const Component& c);

    // --- debugging and determinism ---
    /// Hash over every object's name, active flag, transform and registered fields.
    uint64_t stateHash() const;
    /// A readable dump of an object, its components' fields and its children.
    std::string dump(const SceneObject& obj) const;
    /// One JSON object: name, path, active flags, tag, layer, world position and rotation
    /// (Euler degrees) and every component's type, enabled flag and described fields.
    std::string dumpJson(const SceneObject& obj) const;
    /// Every object (active or not, templates excluded) whose name or "A/B" path matches.
    std::vector<SceneObject*> findAllNamed(std::string_view nameOrPath) const;

    /// Grows with every transform write (and layer change) anywhere in the world.
    uint64_t poseEpoch() const { return m_poseEpoch; }
    /// Hands over the watched objects (SceneObject::watchPose) whose pose or layer changed since
    /// the last call, each once, in the order they were first written. For the one module that
    /// mirrors poses (physics), so it touches only what was written.
    void takePoseWrites(std::vector<SceneObject*>& out);

private:
    friend class EngineLifecycle;
    // Lifecycle calls of objects, components and the scene-file builder (see EngineLifecycle).
    void setObjectActive(SceneObject& o, bool active);
    void setComponentEnabled(Component& c, bool enabled);
    void componentAttached(Component& c);
    void reparented(SceneObject& o);
    uint64_t nextPoseVersion() { return ++m_poseEpoch; }
    void poseWritten(SceneObject& o);
    /// Builds an object that is not yet awake (scene loading, spawning); see activateBuilt.
    SceneObject& createDormant(std::string name, SceneObject* parent, bool asTemplate);
    /// A dormant copy of `tmpl` (components and fields copied, inner references re-pointed).
    SceneObject* cloneDormant(const SceneObject& tmpl, std::string rootName, bool asTemplate);
    /// Wakes a built subtree whose root is active: Awake/OnEnable in pre-order.
    void activateBuilt(SceneObject& root);

    void fixedStep();
    void runPendingStarts();
    template <class F>
    void forEachRunnable(uint8_t skipBit, F call);
    void rebuildRunnable();
    void runInvokes();
    void runDelayedDestroys();
    void processDestroys();
    void performSceneLoad();
    void unloadScene();
    void activateTree(SceneObject& o);
    void deactivateTree(SceneObject& o);
    void componentActivated(Component& c);
    void componentDeactivated(Component& c);
    void queueStart(Component& c);
    void markDestroy(SceneObject& o);
    void freeMarked();
    /// Calls `f` on the active objects that `match` in find order (objects kept across loads
    /// first, then the rest in scene order) until `f` returns true. One pass tests every object
    /// against `match`; only the matches are asked whether they are kept, and the scene-order
    /// visits resume from the first plain match, so a lookup costs one cheap pass.
    template <class Match, class F>
    void forEachActiveInFindOrder(Match match, F f) const {
        const size_t n = m_objects.size();
        size_t firstPlain = n;
        for (size_t i = 0; i < n; ++i) {
            SceneObject& o = *m_objects[i];
            if (!o.m_activeInHierarchy || !match(o)) continue;
            if (!o.isKeptAlive()) {
                if (firstPlain == n) firstPlain = i;
            } else if (f(o)) {
                return;
            }
        }
        for (size_t i = firstPlain; i < n; ++i) {
            SceneObject& o = *m_objects[i];
            if (o.m_activeInHierarchy && match(o) && !o.isKeptAlive() && f(o)) return;
        }
    }

    Config m_config;
    Time m_time;
    double m_accumulator = 0;
    HandleRegistry m_handles;
    Scheduler m_scheduler;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<Random> m_random;
    std::unique_ptr<Clock> m_clock;
    std::vector<std::unique_ptr<EngineModule>> m_modules;
    struct ModuleLookup {
        void* module = nullptr;  // the M* found
        bool known = false;
    };
    mutable std::vector<ModuleLookup> m_moduleCache;  // by moduleSlot<M>()
    static std::size_t nextModuleSlot();
    template <class M>
    static std::size_t moduleSlot() {
        static const std::size_t slot = nextModuleSlot();
        return slot;
    }

    std::vector<std::unique_ptr<SceneObject>> m_objects;    // creation order
    std::vector<std::unique_ptr<SceneObject>> m_templates;  // prefab templates
    std::map<std::string, std::shared_ptr<Prefab>, std::less<>> m_prefabs;
    std::vector<std::string> m_prefabChain;  // prefab files being built, outermost first
    uint64_t m_nextCreationId = 1;
    uint64_t m_poseEpoch = 1;
    std::vector<SceneObject*> m_poseWrites;  // watched objects written since the last take

    std::vector<Ref<Component>> m_startQueue;
    std::vector<Component*> m_runnable[3];  // fixed, frame and late step, in call order
    bool m_runnableDirty = true;
    bool m_destroysPending = false;
    struct DelayedDestroy {
        Ref<SceneObject> obj;
        Ref<Component> comp;
        double due;
    };
    std::vector<DelayedDestroy> m_delayedDestroys;
    std::vector<Ref<Component>> m_componentDestroys;

    struct Invoke {
        Ref<Component> target;
        std::string op;
        double due;
        float rate;  // < 0: once
        uint64_t minFrame;
        bool dead;
    };
    std::vector<Invoke> m_invokes;
    std::map<const TypeInfo*, std::vector<OpEntry>> m_ops;

    ProjectInfo m_project;
    std::string m_sceneName;
    int m_sceneIndex = -1;
    std::optional<int> m_pendingSceneIndex;
    std::vector<Ref<Component>> m_sceneSubscribers;
    std::unique_ptr<nlohmann::json> m_sceneSettings;
};

/// The lifecycle calls scene objects, components and the scene-file builder make on their
/// engine: activation, enabling, attaching, re-parenting, and building objects dormant then
/// waking them. Nothing else can call them; behaviours use SceneObject::setActive,
/// Component::setEnabled, SceneObject::addComponent and Engine::spawn.
class EngineLifecycle {
    friend class SceneObject;
    friend class Component;
    friend struct SceneFileBuilder;

    static void setObjectActive(Engine& e, SceneObject& o, bool active) { e.setObjectActive(o, active); }
    static void setComponentEnabled(Engine& e, Component& c, bool enabled) { e.setComponentEnabled(c, enabled); }
    static void componentAttached(Engine& e, Component& c) { e.componentAttached(c); }
    static void reparented(Engine& e, SceneObject& o) { e.reparented(o); }
    static uint64_t nextPoseVersion(Engine& e) { return e.nextPoseVersion(); }
    static void poseWritten(Engine& e, SceneObject& o) { e.poseWritten(o); }
    static SceneObject& createDormant(Engine& e, std::string name, SceneObject* parent, bool asTemplate) {
        return e.createDormant(std::move(name), parent, asTemplate);
    }
    static SceneObject* cloneDormant(Engine& e, const SceneObject& tmpl, std::string rootName, bool asTemplate) {
        return e.cloneDormant(tmpl, std::move(rootName), asTemplate);
    }
    static void activateBuilt(Engine& e, SceneObject& root) { e.activateBuilt(root); }
};

/// A prefab: a template object tree loaded from content/prefabs, spawned by copy.
class Prefab {
public:
    std::string name;
    SceneObject* root = nullptr;  // lives in the engine's template space
};

}  // namespace eng
