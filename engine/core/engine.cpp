/*
 * Owns the scene objects, templates and modules and drives them through a fixed sequence of phases
 * per frame. Creating an object or attaching a component registers a handle; activation calls
 * awake and onEnable and queues start, which runs before the next fixed or update pass. Hook
 * passes walk cached lists that lifecycle changes mark dirty. Destruction and scene loads are
 * requested during a frame and carried out near its end, so pointers used by the earlier phases
 * stay valid. Cloning, timed calls by name, hashing and dumps build on the same objects.
 */
#include "engine/engine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "engine/field_visitors.h"
#include "engine/random.h"
#include "engine/settings_store.h"

namespace eng {

namespace {
// Fixed steps accept an accumulator a hair under the step: 50 frames of a float 0.02 must give
// 50 steps, not 49.
constexpr double kStepEpsilon = 1e-6;
}  // namespace

// Members are initialised in declaration order, so m_config must be declared before m_random; the
// seed is read from m_config because cfg has already been moved from.
Engine::Engine(Config cfg)
    : m_config(std::move(cfg)),
      m_settings(std::make_unique<SettingsStore>()),
      m_random(std::make_unique<Random>(m_config.seed)),
      m_clock(std::make_unique<Clock>()),
      m_sceneSettings(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
    if (!m_config.prefsFile.empty()) m_settings->open(m_config.prefsFile);
}

Engine::~Engine() {
    // Routines first (their frames point into components), then the world.
    m_scheduler.clear();
    m_settings->flush();
    // The modules go before the objects, so a component's destructor must not reach for one.
    m_moduleCache.clear();
    m_modules.clear();
    m_objects.clear();
    m_templates.clear();
}

std::size_t Engine::nextModuleSlot() {
    // Shared by every engine in the process; the atomic gives each caller its own number, counting
    // from 0, even across threads.
    static std::atomic<std::size_t> next{0};
    return next++;
}

// Negative scales become 0, and so does NaN, because std::max keeps its first argument when the
// comparison is false.
void Engine::setTimeScale(float s) { m_time.timeScale = std::max(0.0f, s); }

// ---------------------------------------------------------------------------------------------
// The frame: every phase in order.
// ---------------------------------------------------------------------------------------------
void Engine::frame(double realDt) {
    // Null handles used during the frame write into this engine's sinks; last frame's writes
    // are gone (this thread's scratch for code outside every engine is cleared too).
    NullSinks::Scope sinkScope(m_handles.nullSinks());
    m_handles.nullSinks().reset();
    NullSinks::resetThreadScratch();
    if (realDt < 0) realDt = 0;
    // Only scaled time is capped. With maxDeltaTime at 0.1 and a time scale of 2, a 0.5 s hitch
    // advances scaled time by 0.2 and unscaled time by 0.5.
    const float capped = std::min(static_cast<float>(realDt), m_time.maxDeltaTime);
    const float scaledDt = capped * m_time.timeScale;
    m_time.frameCount++;
    m_time.unscaledDeltaTime = static_cast<float>(realDt);
    m_time.unscaledTime += realDt;
    m_time.time += scaledDt;
    m_time.deltaTime = scaledDt;
    m_scheduler.frame = m_time.frameCount;
    m_scheduler.scaledTime = m_time.time;
    m_scheduler.realTime = m_time.unscaledTime;

    // 1. Platform events -> input state, UI pointer routing, queued publisher answers.
    for (auto& m : m_modules) m->inputPhase();

    // 2. Pending Starts, then as many fixed steps as the scaled time asks for.
    runPendingStarts();
    m_accumulator += static_cast<double>(scaledDt);
    // Time left over carries to the next frame: with a step of 0.02, a scaled 0.05 runs two steps
    // and keeps 0.01. The step has to be positive for the loop to end.
    while (m_accumulator + kStepEpsilon >= m_time.fixedDeltaTime) {
        m_accumulator -= m_time.fixedDeltaTime;
        fixedStep();
    }
    // The epsilon can let a step through slightly early and leave a tiny negative rest; it is
    // dropped, not owed.
    if (m_accumulator < 0) m_accumulator = 0;
    // fixedStep() leaves its own step length in deltaTime; update() and the later hooks need the
    // frame's.
    m_time.deltaTime = scaledDt;

    // 3. Starts of anything made in phase 2, then the behaviours' frame step.
    runPendingStarts();
    forEachRunnable(Component::kSkipUpdate, [](Component& c) { c.update(); });

    // 4. Routines whose waits ran out (start order), invokes due, delayed destroys due.
    m_scheduler.resumeFrame();
    runInvokes();
    runDelayedDestroys();

    // 5. Navigation: carving changes, then agents move.
    for (auto& m : m_modules) m->navigationStep(scaledDt);

    // 6. Late step, then animation, particles (scaled) and audio (real time).
    forEachRunnable(Component::kSkipLate, [](Component& c) { c.lateUpdate(); });
    for (auto& m : m_modules) m->lateStep(scaledDt, static_cast<float>(realDt));

    // 7. Deferred destroys; a requested scene load.
    processDestroys();
    // Comes after the frame's hook passes, so they are over before the old scene's objects are
    // freed.
    if (m_pendingSceneIndex) performSceneLoad();

    // 8. Settings flush when something changed; render.
    if (m_settings->isDirty()) m_settings->flush();
    for (auto& m : m_modules) m->render();
}

// Runs one simulation step. deltaTime holds the fixed step meanwhile, so code that reads it gets
// the right length in a fixed hook too. Fixed updates come before the modules' physics step, and
// routines waiting on a fixed step resume after it.
void Engine::fixedStep() {
    m_time.inFixedStep = true;
    m_time.deltaTime = m_time.fixedDeltaTime;
    m_scheduler.fixedStep++;
    runPendingStarts();
    forEachRunnable(Component::kSkipFixed, [](Component& c) { c.fixedUpdate(); });
    for (auto& m : m_modules) m->physicsStep(m_time.fixedDeltaTime);
    m_scheduler.resumeFixed();
    m_time.inFixedStep = false;
}

void Engine::rebuildRunnable() {
    // Objects in creation order, components in their order on the object; only components that
    // have started, are live (enabled and active) and override the hook.
    for (auto& list : m_runnable) list.clear();
    for (auto& up : m_objects) {
        if (!up->m_activeInHierarchy) continue;
        for (auto& c : up->m_components) {
            if (!c->m_started || !c->m_enabledCalled || c->m_destroyPending) continue;
            // The indices 0, 1 and 2 for fixed, update and late must match the choice in
            // forEachRunnable().
            if (!(c->m_skip & Component::kSkipFixed)) m_runnable[0].push_back(c.get());
            if (!(c->m_skip & Component::kSkipUpdate)) m_runnable[1].push_back(c.get());
            if (!(c->m_skip & Component::kSkipLate)) m_runnable[2].push_back(c.get());
        }
    }
    m_runnableDirty = false;
}

template <class F>
void Engine::forEachRunnable(uint8_t skipBit, F call) {
    if (m_runnableDirty) rebuildRunnable();
    const size_t list = skipBit == Component::kSkipFixed ? 0 : skipBit == Component::kSkipUpdate ? 1 : 2;
    // The list is a snapshot: anything that changes during the pass marks it dirty for the next
    // one, and each component is re-checked here, so one deactivated or destroyed by an earlier
    // hook in this pass is skipped. Nothing is freed before phase 7, so the pointers hold.
    const std::vector<Component*>& comps = m_runnable[list];
    // The count is taken once and the list is rebuilt only at the top of a pass, so a hook must
    // not start a pass of its own: a rebuild would change the list under this loop.
    for (size_t i = 0, n = comps.size(); i < n; ++i) {
        Component* c = comps[i];
        if (!c->m_enabledCalled || c->m_destroyPending) continue;
        call(*c);
        if (c->m_skip & skipBit) m_runnableDirty = true;  // the type does not override this hook
    }
}

void Engine::runPendingStarts() {
    // Starts queued by a start() land in the emptied queue and run in the next round of this loop,
    // still within the same call.
    while (!m_startQueue.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(m_startQueue);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            c->m_startQueued = false;
            // A component that is inactive by now is dropped, not kept waiting;
            // componentActivated() queues it again when it is next enabled.
            if (c->m_started || !c->isActiveAndEnabled() || c->m_destroyPending) continue;
            // Set before the call, so a start() that toggles its own component does not queue a
            // second start.
            c->m_started = true;
            m_runnableDirty = true;
            c->start();
        }
    }
}

void Engine::queueStart(Component& c) {
    if (c.m_started || c.m_startQueued) return;
    c.m_startQueued = true;
    m_startQueue.emplace_back(&c);
}

// ---------------------------------------------------------------------------------------------
// Objects and lifecycle
// ---------------------------------------------------------------------------------------------
void Engine::poseWritten(SceneObject& o) {
    // Adds the object without testing m_poseQueued, so the caller must check the flag or the
    // object is listed twice.
    o.m_poseQueued = true;
    m_poseWrites.push_back(&o);
}

void Engine::takePoseWrites(std::vector<SceneObject*>& out) {
    // Swapping hands over the list and takes back the caller's buffer for reuse. Clearing the
    // flags lets the objects be queued again; the pointers hold only until an object is freed in
    // processDestroys().
    out.swap(m_poseWrites);
    m_poseWrites.clear();
    for (SceneObject* o : out) o->m_poseQueued = false;
}

// Builds an object that is registered, linked to its parent and owned by the engine, but leaves
// activation to the caller and runs no component hooks. The reference stays good after the move,
// since only the owning pointer changes place.
SceneObject& Engine::createDormant(std::string name, SceneObject* parent, bool asTemplate) {
    auto up = std::make_unique<SceneObject>();
    SceneObject& o = *up;
    o.m_engine = this;
    o.m_name = std::move(name);
    o.m_creationId = m_nextCreationId++;
    o.m_template = asTemplate;
    o.m_poseVersion = nextPoseVersion();
    m_handles.add(o);
    if (parent) {
        o.m_parent = parent;
        parent->m_children.push_back(&o);
    }
    (asTemplate ? m_templates : m_objects).push_back(std::move(up));
    return o;
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    // Anything made below a template becomes a template too, which keeps it out of m_objects and
    // inactive.
    SceneObject& o = createDormant(std::move(name), parent, parent && parent->m_template);
    o.m_activeInHierarchy = !o.m_template && (!parent || parent->m_activeInHierarchy);
    o.m_awoken = o.m_activeInHierarchy;
    return o;
}

// Wakes a tree that was assembled dormant. It stays asleep if it is a template, switched off
// itself, or under an inactive parent, in which case activating that parent wakes it later.
void Engine::activateBuilt(SceneObject& root) {
    NullSinks::Scope sinkScope(m_handles.nullSinks());
    if (root.m_template || !root.m_activeSelf) return;
    if (root.m_parent && !root.m_parent->m_activeInHierarchy) return;
    activateTree(root);
}

void Engine::componentAttached(Component& c) {
    NullSinks::Scope sinkScope(m_handles.nullSinks());
    m_handles.add(c);
    SceneObject& o = c.object();
    if (o.m_activeInHierarchy) componentActivated(c);
}

// Awake runs once in a component's life, even if the component is disabled. The conditions are
// tested after it, because awake() may have disabled, deactivated or destroyed the component.
// m_enabledCalled pairs each onEnable with one onDisable.
void Engine::componentActivated(Component& c) {
    if (!c.m_awoken) {
        c.m_awoken = true;
        c.awake();
    }
    if (c.m_enabled && !c.m_enabledCalled && c.object().m_activeInHierarchy && !c.m_destroyPending) {
        // Set before the hook, so an onEnable() that disables its own component gets its
        // onDisable().
        c.m_enabledCalled = true;
        m_runnableDirty = true;
        c.onEnable();
        queueStart(c);
    }
}

// Used when the object goes inactive or the component is destroyed. Routines stop even if
// onDisable() is not due, as a disabled component can still have some running.
void Engine::componentDeactivated(Component& c) {
    if (c.m_enabledCalled) {
        c.m_enabledCalled = false;
        m_runnableDirty = true;
        c.onDisable();
    }
    m_scheduler.stopAll(&c);
}

void Engine::activateTree(SceneObject& root) {
    // Mark the whole subtree first so Awake/OnEnable see their children active, then call the
    // hooks in pre-order, re-checking in case a hook deactivated something.
    std::vector<SceneObject*> order;
    auto mark = [&](auto& self, SceneObject& o) -> void {
        // A switched-off child shuts out its whole subtree, and one already active is passed over
        // so its hooks do not run twice.
        if (!o.m_activeSelf || o.m_activeInHierarchy) return;
        o.m_activeInHierarchy = true;
        order.push_back(&o);
        for (SceneObject* ch : o.m_children) self(self, *ch);
    };
    mark(mark, root);
    for (SceneObject* o : order) {
        if (!o->m_activeInHierarchy) continue;
        o->m_awoken = true;
        // Uses an index and a fresh size each round, because a hook may add components and move
        // the vector.
        for (size_t k = 0; k < o->m_components.size(); ++k) {
            if (!o->m_activeInHierarchy) break;
            componentActivated(*o->m_components[k]);
        }
    }
}

void Engine::deactivateTree(SceneObject& root) {
    std::vector<SceneObject*> order;
    auto collect = [&](auto& self, SceneObject& o) -> void {
        if (!o.m_activeInHierarchy) return;
        order.push_back(&o);
        for (SceneObject* ch : o.m_children) self(self, *ch);
    };
    collect(collect, root);
    // All flags drop before the first hook, so each onDisable() sees the whole subtree inactive.
    for (SceneObject* o : order) o->m_activeInHierarchy = false;
    for (SceneObject* o : order)
        for (size_t k = 0; k < o->m_components.size(); ++k) componentDeactivated(*o->m_components[k]);
}

void Engine::setObjectActive(SceneObject& o, bool active) {
    if (o.m_activeSelf == active) return;
    NullSinks::Scope sinkScope(m_handles.nullSinks());
    // Recorded even under an inactive parent: the object then joins or stays out when
    // activateTree() comes down from above.
    o.m_activeSelf = active;
    if (o.m_template) return;
    if (o.m_parent && !o.m_parent->m_activeInHierarchy) return;
    if (active)
        activateTree(o);
    else
        deactivateTree(o);
}

void Engine::setComponentEnabled(Component& c, bool enabled) {
    if (c.m_enabled == enabled) return;
    NullSinks::Scope sinkScope(m_handles.nullSinks());
    c.m_enabled = enabled;
    if (!c.object().m_activeInHierarchy) return;
    if (enabled) {
        componentActivated(c);
    } else if (c.m_enabledCalled) {
        // Disabling a component leaves its routines running.
        c.m_enabledCalled = false;
        m_runnableDirty = true;
        c.onDisable();
    }
}

// Call after m_parent has changed. An active object moved under an inactive parent is deactivated
// with its subtree, and moving it back under an active one wakes it; when the state already fits,
// no hook runs.
void Engine::reparented(SceneObject& o) {
    if (o.m_template) return;
    NullSinks::Scope sinkScope(m_handles.nullSinks());
    const bool shouldBeActive = o.m_activeSelf && (!o.m_parent || o.m_parent->m_activeInHierarchy);
    if (shouldBeActive && !o.m_activeInHierarchy)
        activateTree(o);
    else if (!shouldBeActive && o.m_activeInHierarchy)
        deactivateTree(o);
}

void Engine::keepAlive(SceneObject& obj) {
    SceneObject* r = obj.root();
    if (r != &obj)
        logWarn("object '", obj.name(), "': only roots are kept across loads; keeping its root '", r->name(), "'");
    r->m_keptAlive = true;
}

void Engine::destroy(SceneObject& obj, float delay) {
    // The due time is in scaled time, so a delay of 2 asked at 10 falls due at 12 and waits while
    // the time scale is 0. Zero or less marks the object at once, but hooks and freeing wait for
    // processDestroys().
    if (delay > 0) {
        m_delayedDestroys.push_back({Ref<SceneObject>(&obj), {}, m_time.time + delay});
        return;
    }
    markDestroy(obj);
}

void Engine::destroy(Component& c, float delay) {
    if (delay > 0) {
        m_delayedDestroys.push_back({{}, Ref<Component>(&c), m_time.time + delay});
        return;
    }
    if (c.m_destroyPending) return;
    c.m_destroyPending = true;
    m_componentDestroys.emplace_back(&c);
    m_destroysPending = true;
}

void Engine::markDestroy(SceneObject& o) {
    if (o.m_destroyPending) return;
    o.m_destroyPending = true;
    m_destroysPending = true;
    for (SceneObject* ch : o.m_children) markDestroy(*ch);
}

void Engine::runDelayedDestroys() {
    if (m_delayedDestroys.empty()) return;
    const double now = m_time.time + 1e-5;
    std::vector<DelayedDestroy> due;
    // Due entries are taken out first and acted on afterwards, so nothing touches the list while
    // erase_if walks it. Entries whose target is already gone are dropped whatever their time.
    std::erase_if(m_delayedDestroys, [&](DelayedDestroy& d) {
        if (!d.obj && !d.comp) return true;
        if (d.due > now) return false;
        due.push_back(d);
        return true;
    });
    for (auto& d : due) {
        if (SceneObject* o = d.obj.get()) markDestroy(*o);
        if (Component* c = d.comp.get()) destroy(*c);
    }
}

void Engine::processDestroys() {
    NullSinks::Scope sinkScope(m_handles.nullSinks());
    // Hooks may destroy more; loop until nothing is pending.
    while (m_destroysPending) {
        m_destroysPending = false;
        std::vector<Ref<Component>> comps;
        // Components queued by the hooks below go into the emptied list and set the flag again,
        // which gives them another round.
        comps.swap(m_componentDestroys);
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c) continue;
            componentDeactivated(*c);
            if (c->m_awoken) c->onDestroy();
            // onDestroy() may have started routines after componentDeactivated() stopped the
            // earlier ones; they must end before the component is freed, as their frames point
            // into it.
            m_scheduler.stopAll(c);
            m_scheduler.sweep();
            SceneObject& o = c->object();
            m_handles.remove(*c);
            auto it = std::find_if(o.m_components.begin(), o.m_components.end(), [&](auto& p) { return p.get() == c; });
            if (it != o.m_components.end()) {
                // Counterpart of the increment in cloneDormant(); the two must stay in step.
                if (c->typeInfo().contactEvents) --o.m_contactListeners;
                o.m_components.erase(it);
            }
            m_runnableDirty = true;
        }
        freeMarked();
    }
}

void Engine::freeMarked() {
    // Hooks for every marked object (roots of marked subtrees first, pre-order), then free.
    std::vector<SceneObject*> marked;
    for (auto& up : m_objects)
        if (up->m_destroyPending) marked.push_back(up.get());
    if (marked.empty()) return;
    // Fixes this round's set. An object marked by a hook below has only m_destroyPending, so it is
    // left for the next round of processDestroys() and gets its own hooks before it is freed.
    for (SceneObject* o : marked) o->m_freeing = true;
    for (SceneObject* o : marked) {
        const bool wasActive = o->m_activeInHierarchy;
        o->m_activeInHierarchy = false;
        for (auto& c : o->m_components) {
            if (wasActive) componentDeactivated(*c);
            if (c->m_awoken) c->onDestroy();
            m_scheduler.stopAll(c.get());
        }
    }
    m_scheduler.sweep();
    for (SceneObject* o : marked) {
        for (auto& c : o->m_components) m_handles.remove(*c);
        m_handles.remove(*o);
        // m_poseWrites holds raw pointers, so a freed object has to leave it.
        if (o->m_poseQueued) std::erase(m_poseWrites, o);
        if (o->m_parent && !o->m_parent->m_freeing) {
            auto& sib = o->m_parent->m_children;
            sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        }
    }
    std::erase_if(m_objects, [](const std::unique_ptr<SceneObject>& o) { return o->m_freeing; });
    m_runnableDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Find
// ---------------------------------------------------------------------------------------------
SceneObject* Engine::find(std::string_view path) const {
    // For "Hall/Door/Lock" this looks for objects named "Hall" and asks each for "Door/Lock".
    // Without a slash, substr up to npos takes the whole path.
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    SceneObject* out = nullptr;
    forEachActiveInFindOrder([&](const SceneObject& o) { return o.m_name == first; },
                             [&](SceneObject& o) {
                                 if (slash == std::string_view::npos) {
                                     out = &o;
                                     return true;
                                 }
                                 SceneObject* c = o.findChild(path.substr(slash + 1));
                                 // A missing or inactive child does not end the search; a later
                                 // object with the same first name may still match.
                                 if (c && c->m_activeInHierarchy) out = c;
                                 return out != nullptr;
                             });
    return out;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    SceneObject* out = nullptr;
    forEachActiveInFindOrder([&](const SceneObject& o) { return o.m_tag == tag; },
                             [&](SceneObject& o) {
                                 out = &o;
                                 return true;
                             });
    return out;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    forEachActiveInFindOrder([&](const SceneObject& o) { return o.m_tag == tag; },
                             [&](SceneObject& o) {
                                 out.push_back(&o);
                                 return false;
                             });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Spawn
// ---------------------------------------------------------------------------------------------
SceneObject* Engine::cloneDormant(const SceneObject& tmpl, std::string rootName, bool asTemplate) {
    // Copies in three passes: the objects, then poses and components, then fields. Fields come
    // last because one may refer to an object or component anywhere in the tree, and its copy must
    // exist by then.
    std::vector<std::pair<const SceneObject*, SceneObject*>> map;
    map.reserve(16);
    auto cloneTree = [&](auto& self, const SceneObject& src, SceneObject* parent, std::string name) -> void {
        SceneObject& dst = createDormant(std::move(name), parent, asTemplate);
        dst.setTag(src.tag());
        dst.setLayer(src.layer());
        map.emplace_back(&src, &dst);
        for (SceneObject* ch : src.children()) self(self, *ch, &dst, ch->name());
    };
    cloneTree(cloneTree, tmpl, nullptr, std::move(rootName));
    // Poses, activation flags and components without hooks; the caller wakes the copy.
    std::vector<std::pair<Component*, Component*>> comps;
    for (auto& [s, d] : map) {
        d->m_localPos = s->m_localPos;
        d->m_localRot = s->m_localRot;
        d->m_localScale = s->m_localScale;
        d->m_activeSelf = s->m_activeSelf;
        for (auto& sc : s->m_components) {
            auto c = sc->typeInfo().create();
            c->m_object = d;
            c->m_enabled = sc->m_enabled;
            m_handles.add(*c);
            comps.emplace_back(sc.get(), c.get());
            if (c->typeInfo().contactEvents) ++d->m_contactListeners;
            d->m_components.push_back(std::move(c));
        }
    }
    // A reference inside the source tree turns into its copy; one that points elsewhere stays as
    // it is, so clones share outside objects.
    auto remap = [&](Handled* h) -> Handled* {
        for (auto& [s, d] : map)
            if (h == s) return d;
        for (auto& [s, d] : comps)
            if (h == s) return d;
        return h;
    };
    for (auto& [s, d] : comps) FieldCopier::copy(*s, *d, remap);
    SceneObject* root = map.front().second;
    root->poseChanged();
    return root;
}

SceneObject* Engine::spawn(const SceneObject& tmpl, const Vec3& pos, const Quat& rot, SceneObject* parent) {
    SceneObject* root = cloneDormant(tmpl, tmpl.name() + "(Clone)", false);
    if (parent) root->setParent(parent, false);
    root->setPositionAndRotation(pos, rot);
    activateBuilt(*root);
    return root;
}

SceneObject* Engine::spawn(const SceneObject& tmpl) { return spawn(tmpl, tmpl.position(), tmpl.rotation()); }

SceneObject* Engine::spawn(const Prefab& prefab, const Vec3& pos, const Quat& rot, SceneObject* parent) {
    if (!prefab.root) {
        logWarn("prefab '", prefab.name, "' has no objects; nothing spawned");
        return nullptr;
    }
    return spawn(*prefab.root, pos, rot, parent);
}

// ---------------------------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------------------------
void Engine::loadScene(std::string_view name) {
    for (size_t i = 0; i < m_project.scenes.size(); ++i) {
        if (m_project.scenes[i].name == name) {
            // Only notes the request; frame() acts on it after the destroys. A later request in
            // the same frame replaces this one, and the first scene wins among equal names.
            m_pendingSceneIndex = static_cast<int>(i);
            return;
        }
    }
    logWarn("load scene: no scene named '", name, "' in the build list; nothing loaded");
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_project.scenes.size())) {
        logWarn("load scene: build index ", buildIndex, " out of range (", m_project.scenes.size(),
                " scenes); nothing loaded");
        return;
    }
    m_pendingSceneIndex = buildIndex;
}

void Engine::unloadScene() {
    for (auto& m : m_modules) m->sceneUnloading();
    for (auto& up : m_objects)
        if (!up->isKeptAlive()) markDestroy(*up);
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(), [](const Invoke& i) { return !i.target; }),
                    m_invokes.end());
    processDestroys();
}

void Engine::performSceneLoad() {
    const int index = *m_pendingSceneIndex;
    // Cleared before unloading, so a loadScene() made by a hook during the change survives as a
    // request for the next frame.
    m_pendingSceneIndex.reset();
    const SceneEntry entry = m_project.scenes[static_cast<size_t>(index)];
    unloadScene();
    loadSceneFileNow(m_config.contentRoot + "/" + entry.file, entry.name, index);
}

void Engine::subscribeSceneLoaded(Component& c) {
    for (auto& r : m_sceneSubscribers)
        if (r.get() == &c) return;
    m_sceneSubscribers.emplace_back(&c);
}

void Engine::unsubscribeSceneLoaded(Component& c) {
    std::erase_if(m_sceneSubscribers, [&](const Ref<Component>& r) { return r.get() == &c || !r; });
}

// ---------------------------------------------------------------------------------------------
// Invoke by name
// ---------------------------------------------------------------------------------------------
const std::vector<OpEntry>& Engine::opsOf(const Component& c) {
    // The list is collected from the first instance seen and reused for its whole type, so
    // describe() must name the same operations for every instance.
    const TypeInfo* t = &c.typeInfo();
    auto it = m_ops.find(t);
    if (it != m_ops.end()) return it->second;
    OpCollector col;
    const_cast<Component&>(c).describe(col);
    return m_ops.emplace(t, std::move(col.ops)).first->second;
}

bool Engine::callOp(Component& c, std::string_view name, const std::string* arg) {
    for (const OpEntry& e : opsOf(c)) {
        if (e.name != name) continue;
        e.call(c, e.member, arg);
        return true;
    }
    return false;
}

void Engine::invoke(Component& c, std::string_view op, float delay, float rate) {
    // A negative rate means run once. The minimum frame is the next one, so a zero delay asked
    // before runInvokes() in this frame still waits one frame.
    m_invokes.push_back(
        {Ref<Component>(&c), std::string(op), m_time.time + std::max(0.0f, delay), rate, m_time.frameCount + 1, false});
}

void Engine::cancelInvoke(Component& c, std::string_view op) {
    // Entries are only marked dead, since this may be called from an operation that runInvokes()
    // is running; erasing would shift the entries under its loop.
    for (auto& i : m_invokes)
        if (i.target.get() == &c && (op.empty() || i.op == op)) i.dead = true;
}

bool Engine::isInvoking(const Component& c, std::string_view op) const {
    for (auto& i : m_invokes)
        if (!i.dead && i.target.get() == &c && (op.empty() || i.op == op)) return true;
    return false;
}

void Engine::runInvokes() {
    if (m_invokes.empty()) return;
    const double now = m_time.time + 1e-5;
    for (size_t i = 0; i < m_invokes.size(); ++i) {
        // Copy what we need: the call may add invokes and move the vector.
        Invoke& inv = m_invokes[i];
        Component* c = inv.target.get();
        if (!c) {
            inv.dead = true;
            continue;
        }
        // Invokes added by a call are reached in this same loop but wait, as their minFrame is the
        // next frame.
        if (inv.dead || m_time.frameCount < inv.minFrame || inv.due > now) continue;
        const std::string op = inv.op;
        // An entry fires at most once per frame and catches up later: due at 1.0 with rate 0.1 and
        // now at 1.35, it fires, becomes due at 1.1 and fires again next frame. The floor of 1e-4
        // keeps a zero rate moving forward.
        if (inv.rate < 0)
            inv.dead = true;
        else
            inv.due += std::max(inv.rate, 1e-4f);
        if (!callOp(*c, op, nullptr)) {
            logWarn("invoke: '", c->typeInfo().name, "' on '", c->object().name(), "' has no operation '", op, "'");
            m_invokes[i].dead = true;
        }
    }
    std::erase_if(m_invokes, [](const Invoke& i) { return i.dead; });
}

// ---------------------------------------------------------------------------------------------
// Hash and dump
// ---------------------------------------------------------------------------------------------
uint64_t Engine::stateHash() const {
    // Each value folds into the same h, so the result depends on the order of objects, components
    // and fields. Poses go in as raw bytes, so 0.0 and -0.0 count as different.
    uint64_t h = 1469598103934665603ull;
    FieldHasher hs(h);
    for (auto& up : m_objects) {
        const SceneObject& o = *up;
        hs.str(o.m_name);
        hs.str(o.m_tag);
        hs.bytes(&o.m_activeSelf, 1);
        hs.bytes(&o.m_layer, sizeof o.m_layer);
        hs.bytes(&o.m_localPos, sizeof o.m_localPos);
        hs.bytes(&o.m_localRot, sizeof o.m_localRot);
        hs.bytes(&o.m_localScale, sizeof o.m_localScale);
        for (auto& c : o.m_components) {
            hs.str(c->typeInfo().name);
            hs.bytes(&c->m_enabled, 1);
            c->describe(hs);
        }
    }
    for (auto& m : m_modules) m->hashState(h);
    return h;
}

std::string Engine::dumpJson(const SceneObject& o) const {
    nlohmann::json j;
    j["name"] = o.name();
    j["path"] = o.path();
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    // World-space pose, where dump() prints the local one; children are left out.
    const Vec3 p = o.position(), e = o.eulerAngles();
    j["position"] = {p.x, p.y, p.z};
    j["rotation"] = {e.x, e.y, e.z};
    j["components"] = nlohmann::json::array();
    for (auto& c : o.components()) {
        nlohmann::json cj;
        cj["type"] = c->typeInfo().name;
        cj["enabled"] = c->enabled();
        nlohmann::json fields = nlohmann::json::object();
        fieldsToJson(*c, fields);
        cj["fields"] = std::move(fields);
        j["components"].push_back(std::move(cj));
    }
    return j.dump();
}

std::vector<SceneObject*> Engine::findAllNamed(std::string_view q) const {
    std::vector<SceneObject*> out;
    const bool isPath = q.find('/') != std::string_view::npos;
    for (auto& up : m_objects) {
        SceneObject& o = *up;
        if (isPath) {
            // The path's last parts must match the object's own path.
            const std::string p = o.path();
            // "Hall/Door" matches "House/Hall/Door" but not "BigHall/Door", where the character
            // before the match is a g and not a slash. The size test comes first so the index
            // cannot wrap.
            if (p == q || (p.size() > q.size() && p.compare(p.size() - q.size(), q.size(), q) == 0 &&
                           p[p.size() - q.size() - 1] == '/'))
                out.push_back(&o);
        } else if (o.name() == q) {
            out.push_back(&o);
        }
    }
    return out;
}

std::string Engine::dump(const SceneObject& obj) const {
    std::string out;
    auto rec = [&](auto& self, const SceneObject& o, const std::string& indent) -> void {
        const Vec3 p = o.localPosition(), e = o.localEulerAngles(), s = o.localScale();
        char buf[200];
        // Nine floats take at most 12 characters each with %g, such as -1.23457e-38, plus 32 of
        // fixed text, so the result fits the buffer.
        std::snprintf(buf, sizeof buf, " pos(%g, %g, %g) rot(%g, %g, %g) scale(%g, %g, %g)", static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(e.x),
                      static_cast<double>(e.y), static_cast<double>(e.z), static_cast<double>(s.x),
                      static_cast<double>(s.y), static_cast<double>(s.z));
        out += indent + o.name() + " [tag " + o.tag() + ", layer " + std::to_string(o.layer()) +
               (o.activeSelf() ? "" : ", inactive") + "]" + buf + "\n";
        for (auto& c : o.components()) {
            out += indent + "  <" + c->typeInfo().name + ">" + (c->enabled() ? "" : " (disabled)") + "\n";
            FieldDumper d(out, indent + "    ");
            c->describe(d);
        }
        for (SceneObject* ch : o.children()) self(self, *ch, indent + "  ");
    };
    rec(rec, obj, "");
    return out;
}

}  // namespace eng
