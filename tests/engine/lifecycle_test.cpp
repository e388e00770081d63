/*
 * Pins down when component hooks run and when objects disappear, then covers scaled time, fixed
 * steps, reparenting and module lookup. Most tests build a World, attach Recorders that write
 * their hooks to one shared log, run some frames and compare the log or the step counters.
 * Attaching to an active object wakes and enables the component at once, while start waits for the
 * next frame. Destruction waits for the end of a frame, so a test has to run one before it looks
 * for the effect.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "test_support.h"

using namespace eng;
using testing_support::Recorder;
using testing_support::runFrames;

namespace {

struct World {
    Engine engine;
    std::vector<std::string> log;
    // Log and label are set before attaching, because attachComponent on an active object runs
    // awake and enable at once and both write to the log. Ownership passes to the object; the
    // returned pointer is for looking at the counters.
    Recorder* add(SceneObject& o, const std::string& label) {
        auto r = std::make_unique<Recorder>();
        r->log = &log;
        r->label = label;
        return static_cast<Recorder*>(o.attachComponent(std::move(r)));
    }
};

// Spawns a child object during its frame step, once.
class Spawner : public Behaviour {
    ENGINE_COMPONENT(Spawner)
public:
    std::vector<std::string>* log = nullptr;
    // Limits the spawning to one object, however many frames the test runs.
    bool done = false;
    void update() override {
        if (done) return;
        done = true;
        SceneObject& o = engine().createObject("spawned");
        // No label is set here; the test expects the entries to begin with "spawned", the name of
        // the object.
        auto r = std::make_unique<Recorder>();
        r->log = log;
        o.attachComponent(std::move(r));
    }
};

// Destroys another object during iteration.
class Killer : public Behaviour {
    ENGINE_COMPONENT(Killer)
public:
    // A Ref reads as null once its object is gone, so the check in update also covers frames after
    // the kill.
    Ref<SceneObject> victim;
    void update() override {
        if (victim) engine().destroy(*victim);
    }
};

}  // namespace

TEST(Lifecycle, AwakeEnableThenStartBeforeFirstStep) {
    World w;
    SceneObject& o = w.engine.createObject("a");
    Recorder* r = w.add(o, "a");
    EXPECT_EQ(w.log, (std::vector<std::string>{"a:awake", "a:enable"}));
    EXPECT_EQ(r->updates, 0);
    runFrames(w.engine, 1);
    // Steps are counted, not logged, so start is still the last entry after a full frame.
    EXPECT_EQ(w.log.back(), "a:start");
    EXPECT_EQ(r->fixedUpdates, 1);
    EXPECT_EQ(r->updates, 1);
    EXPECT_FLOAT_EQ(r->lastFixedDt, 0.02f);
}

TEST(Lifecycle, DeactivatedParentActivationOrder) {
    World w;
    SceneObject& parent = w.engine.createObject("p");
    parent.setActive(false);
    SceneObject& child = w.engine.createObject("c", &parent);
    w.add(parent, "p");
    w.add(child, "c");
    EXPECT_TRUE(w.log.empty()) << "nothing wakes under an inactive parent";
    EXPECT_FALSE(child.activeInHierarchy());
    parent.setActive(true);
    // Activation finishes one object before it goes on to the next: the parent is awake and
    // enabled before the child hears anything.
    EXPECT_EQ(w.log, (std::vector<std::string>{"p:awake", "p:enable", "c:awake", "c:enable"}));
    parent.setActive(true);  // already active: nothing
    EXPECT_EQ(w.log.size(), 4u);
    parent.setActive(false);
    EXPECT_EQ(w.log,
              (std::vector<std::string>{"p:awake", "p:enable", "c:awake", "c:enable", "p:disable", "c:disable"}));
    // This frame runs while the parent is inactive and must not use up the pending start; both
    // starts appear only after the next activation.
    runFrames(w.engine, 1);
    parent.setActive(true);
    runFrames(w.engine, 1);
    // Awake and Start happen once; enable again.
    const std::vector<std::string> tail(w.log.begin() + 6, w.log.end());
    // The first six entries were checked above. Both enables precede both starts, since enabling
    // happens inside setActive and starting waits for the frame.
    EXPECT_EQ(tail, (std::vector<std::string>{"p:enable", "c:enable", "p:start", "c:start"}));
}

TEST(Lifecycle, ComponentEnableFlagTable) {
    struct Case {
        bool objectActive;
        bool toggleOff;
        std::vector<std::string> expected;
    };
    // No frame is run in these cases, so start is missing from every expected list. The disable in
    // the first row shows that a component can be disabled before it ever started.
    const Case cases[] = {
        {true, true, {"x:awake", "x:enable", "x:disable"}},
        {false, true, {}},  // inactive object: no hooks at all
        {true, false, {"x:awake", "x:enable"}},
    };
    for (const Case& c : cases) {
        World w;
        SceneObject& o = w.engine.createObject("x");
        o.setActive(c.objectActive);
        Recorder* r = w.add(o, "x");
        if (c.toggleOff) r->setEnabled(false);
        EXPECT_EQ(w.log, c.expected);
    }
}

// A component that is disabled before its first frame keeps its start pending. Once enabled, a
// single frame gives it both start and its first update.
TEST(Lifecycle, DisabledBeforeStartStartsWhenEnabled) {
    World w;
    SceneObject& o = w.engine.createObject("x");
    Recorder* r = w.add(o, "x");
    r->setEnabled(false);
    runFrames(w.engine, 2);
    EXPECT_FALSE(r->hasStarted());
    EXPECT_EQ(r->updates, 0);
    r->setEnabled(true);
    runFrames(w.engine, 1);
    EXPECT_TRUE(r->hasStarted());
    EXPECT_EQ(r->updates, 1);
}

TEST(Lifecycle, SpawnDuringFrameStepStartsNextFrame) {
    World w;
    SceneObject& o = w.engine.createObject("spawner");
    o.addComponent<Spawner>()->log = &w.log;
    runFrames(w.engine, 1);
    SceneObject* s = w.engine.find("spawned");
    ASSERT_NE(s, nullptr);
    auto* r = s->getComponent<Recorder>();
    EXPECT_EQ(r->updates, 0) << "no frame step before Start";
    // Waking and enabling happen inside the spawner's own update; start and the first step are
    // left to the following frame.
    EXPECT_EQ(w.log, (std::vector<std::string>{"spawned:awake", "spawned:enable"}));
    runFrames(w.engine, 1);
    EXPECT_EQ(w.log.back(), "spawned:start");
    EXPECT_EQ(r->updates, 1);
}

TEST(Lifecycle, DestroyDuringIterationIsDeferred) {
    World w;
    SceneObject& killer = w.engine.createObject("killer");
    SceneObject& victim = w.engine.createObject("victim");
    SceneObject& child = w.engine.createObject("victimChild", &victim);
    killer.addComponent<Killer>()->victim = &victim;
    Recorder* r = w.add(victim, "v");
    w.add(child, "vc");
    Ref<SceneObject> vref(&victim);
    Ref<Recorder> rref(r);
    runFrames(w.engine, 1);
    // The victim still got its frame step in the frame its destroy was asked for.
    EXPECT_FALSE(vref);
    EXPECT_FALSE(rref);
    EXPECT_EQ(w.engine.find("victimChild"), nullptr);
    // Both starts come before the frame steps, so a kill during update cannot suppress them. At
    // the end of the frame the parent is disabled and destroyed before its child.
    EXPECT_EQ(w.log, (std::vector<std::string>{"v:awake", "v:enable", "vc:awake", "vc:enable", "v:start", "vc:start",
                                               "v:disable", "v:destroy", "vc:disable", "vc:destroy"}));
}

TEST(Lifecycle, PendingDestroyStaysFindableUntilEndOfFrame) {
    World w;
    SceneObject& o = w.engine.createObject("x");
    w.engine.destroy(o);
    EXPECT_EQ(w.engine.find("x"), &o);
    runFrames(w.engine, 1);
    EXPECT_EQ(w.engine.find("x"), nullptr);
}

TEST(Lifecycle, DelayedDestroyUsesScaledTime) {
    World w;
    SceneObject& o = w.engine.createObject("x");
    Ref<SceneObject> ref(&o);
    w.engine.destroy(o, 0.5f);
    // The numbers fit frames of 0.02 s: 24 frames make 0.48 s, just short of the delay, and the
    // two frames after the pause bring it to 0.52 s.
    runFrames(w.engine, 24);
    EXPECT_TRUE(ref);
    w.engine.setTimeScale(0);
    runFrames(w.engine, 10);
    EXPECT_TRUE(ref) << "paused time does not count";
    w.engine.setTimeScale(1);
    runFrames(w.engine, 2);
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, HandlesReadNullAndNullUseIsHarmless) {
    World w;
    SceneObject& o = w.engine.createObject("x");
    Recorder* r = w.add(o, "x");
    Ref<SceneObject> obj(&o);
    Ref<Recorder> comp(r);
    w.engine.destroy(o);
    runFrames(w.engine, 1);
    // Reuse the slot: a new object must not be seen through the old handle.
    SceneObject& again = w.engine.createObject("y");
    EXPECT_FALSE(obj);
    EXPECT_NE(obj.get(), &again);
    testing_support::LogCapture cap;
    // Going through an empty handle must neither crash nor touch the new object; the log line is
    // the one visible effect.
    obj->setName("ignored");
    comp->updates = 5;
    EXPECT_TRUE(cap.contains("null reference"));
}

TEST(Lifecycle, TimeScaleZeroPausesFixedStepsButNotFrameSteps) {
    World w;
    SceneObject& o = w.engine.createObject("x");
    Recorder* r = w.add(o, "x");
    runFrames(w.engine, 1);
    w.engine.setTimeScale(0);
    runFrames(w.engine, 5);
    EXPECT_EQ(r->fixedUpdates, 1);
    // One frame before the pause and five during it make six frame steps, while the fixed step
    // count stays at one.
    EXPECT_EQ(r->updates, 6);
    EXPECT_FLOAT_EQ(w.engine.time().deltaTime, 0.0f);
}

TEST(Lifecycle, FixedStepsFollowAccumulatedTimeWithCap) {
    struct Case {
        double dt;
        int frames;
        int expectedSteps;
    };
    // The expected count is the elapsed time divided by the 0.02 s step: ten frames of 0.01 s give
    // 0.1 s and 5 steps. A single frame of 1 s is cut to 0.3333 s, which holds 16 whole steps.
    const Case cases[] = {{0.02, 50, 50}, {0.01, 10, 5}, {1.0 / 60, 60, 50}, {1.0, 1, 16}};  // cap 0.3333 s
    for (const Case& c : cases) {
        World w;
        Recorder* r = w.add(w.engine.createObject("x"), "x");
        runFrames(w.engine, c.frames, c.dt);
        EXPECT_EQ(r->fixedUpdates, c.expectedSteps) << "dt " << c.dt;
    }
}

TEST(Lifecycle, ReparentKeepsWorldPose) {
    World w;
    SceneObject& a = w.engine.createObject("a");
    a.setPosition({1, 2, 3});
    a.setEulerAngles({0, 90, 0});
    a.setLocalScale({2, 2, 2});
    SceneObject& b = w.engine.createObject("b");
    b.setPosition({5, 0, 0});
    b.setParent(&a);
    EXPECT_NEAR(b.position().x, 5, 1e-4);
    EXPECT_NEAR(b.position().z, 0, 1e-4);
    // Under a parent of scale 2 the world scale can stay 1 only if the child's local scale becomes
    // 0.5.
    EXPECT_NEAR(b.lossyScale().x, 1, 1e-4);
    b.setParent(nullptr);
    EXPECT_NEAR(b.position().x, 5, 1e-4);
    // Moving the parent moves the child.
    b.setParent(&a);
    // The parent moves from x = 1 to x = 2. Its own scale and rotation do not affect that shift,
    // so the child goes from 5 to 6.
    a.setPosition({2, 2, 3});
    EXPECT_NEAR(b.position().x, 6, 1e-4);
}

namespace {
// Two modules with a common base, so that a lookup by the base type has more than one candidate.
struct SoundBase : EngineModule {};
struct LoudSound : SoundBase {};
struct QuietSound : SoundBase {};
}  // namespace

TEST(Modules, LookupsFollowModulesAddedLater) {
    Engine e;
    // These early misses matter: if a failed lookup were remembered, the modules added below would
    // not be found.
    EXPECT_EQ(e.module<SoundBase>(), nullptr);
    EXPECT_EQ(e.module<LoudSound>(), nullptr);
    QuietSound& quiet = e.addModule<QuietSound>();
    EXPECT_EQ(e.module<SoundBase>(), &quiet) << "a type looked up before the module was added";
    EXPECT_EQ(e.module<LoudSound>(), nullptr);
    LoudSound& loud = e.addModule<LoudSound>();
    EXPECT_EQ(e.module<LoudSound>(), &loud);
    EXPECT_EQ(e.module<SoundBase>(), &quiet) << "the first module of a base type wins";
    EXPECT_EQ(e.modules().size(), 2u) << "looking modules up adds none";
}
