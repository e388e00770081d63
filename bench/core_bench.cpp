// Engine core: frame loop, routine resumes and spawn/destroy costs.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/log.h"

using namespace eng;

namespace {

class EmptyBehaviour : public Behaviour {
    ENGINE_COMPONENT(EmptyBehaviour)
public:
    int n = 0;
    void fixedUpdate() override { benchmark::DoNotOptimize(n); }
    void update() override { benchmark::DoNotOptimize(n); }
};

class Waiter : public Behaviour {
    ENGINE_COMPONENT(Waiter)
public:
    long resumes = 0;
    Routine Loop() {
        for (;;) {
            co_await nextFrame();
            ++resumes;
        }
    }
};

class Linked : public Behaviour {
    ENGINE_COMPONENT(Linked)
public:
    Ref<SceneObject> other;
    Ref<Linked> peer;
    float value = 1;
    void describe(Fields& f) override {
        f.field("other", other);
        f.field("peer", peer);
        f.field("value", value);
    }
};

}  // namespace

// 10,000 active behaviours with empty frame and fixed steps; one fixed step per frame.
static void BM_FrameLoop10kBehaviours(benchmark::State& state) {
    setLogQuiet(true);
    Engine e;
    for (int i = 0; i < 10000; ++i) e.createObject("o").addComponent<EmptyBehaviour>();
    e.frame(0.02);
    for (auto _ : state) e.frame(0.02);
    state.counters["goal_us"] = 200;
}
BENCHMARK(BM_FrameLoop10kBehaviours)->Unit(benchmark::kMicrosecond);

// 10,000 routines each waiting one frame: time per resume.
static void BM_RoutineResume10k(benchmark::State& state) {
    Engine e;
    Waiter* w = e.createObject("w").addComponent<Waiter>();
    for (int i = 0; i < 10000; ++i) w->startRoutine(w->Loop());
    e.frame(0.02);
    for (auto _ : state) e.frame(0.02);
    state.SetItemsProcessed(state.iterations() * 10000);
    // Seconds per resume (shown with an SI prefix, e.g. 9.7n).
    state.counters["per_resume"] =
        benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["goal_ns"] = 100;
}
BENCHMARK(BM_RoutineResume10k)->Unit(benchmark::kMicrosecond);

// Spawn and destroy of a 20-object template whose components reference each other.
static void BM_Spawn20ObjectPrefab(benchmark::State& state) {
    Engine e;
    SceneObject& root = e.createObject("Template");
    std::vector<SceneObject*> nodes{&root};
    for (int i = 1; i < 20; ++i)
        nodes.push_back(&e.createObject("part" + std::to_string(i), nodes[static_cast<size_t>((i - 1) / 3)]));
    std::vector<Linked*> comps;
    for (SceneObject* n : nodes) comps.push_back(n->addComponent<Linked>());
    for (size_t i = 0; i < comps.size(); ++i) {
        comps[i]->other = nodes[(i + 7) % nodes.size()];
        comps[i]->peer = comps[(i + 3) % comps.size()];
    }
    root.setActive(false);  // a template kept inactive, as a prefab would be
    for (auto _ : state) {
        SceneObject* copy = e.spawn(root, Vec3(1, 0, 0), identityQuat());
        copy->setActive(true);
        e.destroy(*copy);
        e.frame(0.0);  // the destroy happens at the end of a frame
    }
    state.counters["goal_us"] = 20;
}
BENCHMARK(BM_Spawn20ObjectPrefab)->Unit(benchmark::kMicrosecond);

// The same empty frame with no objects: the fixed cost of the phases themselves.
static void BM_EmptyFrame(benchmark::State& state) {
    Engine e;
    for (auto _ : state) e.frame(0.02);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
