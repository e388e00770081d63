// The shared house world built as scene objects with physics components: what a game frame
// costs through the engine (transform sync, step, write-back, event delivery to components),
// plus 1,000 ray casts through the scene-level query.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_instructions.h"
#include "engine/physics.h"
#include "house_world.h"

using namespace eng;

namespace {

// Moves the capsule as the benchmark world's walker rule says, once per physics step.
class BenchWalker : public Behaviour {
    ENGINE_COMPONENT(BenchWalker)
public:
    float t = 0;
    float vy = 0;
    void fixedUpdate() override {
        auto* cc = getComponent<CharacterCapsule>();
        const float dt = deltaTime();
        t += dt;
        const Vec3 p = object().position();
        const Vec3 target(4.7f * std::cos(0.6f * t), 0, 4.7f * std::sin(0.6f * t));
        Vec3 v = 3.0f * (target - Vec3(p.x, 0, p.z));
        if (glm::length(v) > 4.0f) v = glm::normalize(v) * 4.0f;
        vy = cc->isGrounded() ? 0.0f : vy - 9.8f * dt;
        cc->move(Vec3(v.x, vy, v.z) * dt);
    }
};

// Receives trigger events like a game volume would.
class BenchVolume : public Behaviour {
    ENGINE_COMPONENT(BenchVolume)
public:
    int events = 0;
    void onTriggerEnter(Collider&) override { ++events; }
    void onTriggerStay(Collider&) override { ++events; }
    void onTriggerExit(Collider&) override { ++events; }
};

void build(Engine& e) {
    e.addModule<PhysicsModule>(e);  // the one module this world needs
    const auto& w = housebench::world();
    for (const auto& s : w.statics) {
        SceneObject& o = e.createObject("wall");
        o.setPositionAndRotation(s.pos, s.rot);
        auto* c = o.addComponent<BoxCollider>();
        c->size = s.size;
        c->refresh();
    }
    for (const auto& s : w.triggers) {
        SceneObject& o = e.createObject("volume");
        o.setPositionAndRotation(s.pos, s.rot);
        auto* c = o.addComponent<BoxCollider>();
        c->size = s.size;
        c->isTrigger = true;
        c->refresh();
        o.addComponent<BenchVolume>();
    }
    for (const auto& b : w.bodies) {
        SceneObject& o = e.createObject("loose");
        o.setPositionAndRotation(b.pos, b.rot);
        if (b.sphere) {
            auto* c = o.addComponent<SphereCollider>();
            c->radius = b.radius;
            c->refresh();
        } else {
            auto* c = o.addComponent<BoxCollider>();
            c->size = b.size;
            c->refresh();
        }
        o.addComponent<Body>()->mass = b.mass;
    }
    SceneObject& walker = e.createObject("walker");
    walker.setPosition(w.walkerStart);
    auto* cc = walker.addComponent<CharacterCapsule>();
    cc->radius = w.walkerRadius;
    cc->height = w.walkerCylinder + 2 * w.walkerRadius;
    cc->refresh();
    walker.addComponent<BenchWalker>();
}

}  // namespace

// One game frame with exactly one physics step; arg 0: after the loose bodies settled,
// arg 1: while they fall (the world is rebuilt every 50 frames, outside the timing).
static void BM_HouseSceneFrame(benchmark::State& state) {
    setLogQuiet(true);
    const bool awake = state.range(0) == 1;
    auto e = std::make_unique<Engine>();
    build(*e);
    if (!awake) {
        // Until every loose body has gone to sleep (the last ones take some thousand steps),
        // so that the figure is the settled house's alone.
        auto allAsleep = [&] {
            for (Body* b : e->findObjectsOfType<Body>())
                if (!b->isSleeping()) return false;
            return true;
        };
        for (int i = 0; i < 400 || (i < 6000 && (i % 50 != 0 || !allAsleep())); ++i) e->frame(0.02);
        if (!allAsleep()) state.SkipWithError("the loose bodies never went to sleep");
    }
    int n = 0;
    benchinstr::Counter instr;
    instr.start();
    for (auto _ : state) {
        if (awake && ++n % 50 == 0) {
            state.PauseTiming();
            instr.stop();
            e = std::make_unique<Engine>();
            build(*e);
            e->frame(0.02);
            instr.start();
            state.ResumeTiming();
        }
        e->frame(0.02);
    }
    instr.report(state, state.iterations());
    state.SetLabel(awake ? "bodies falling" : "bodies settled");
    state.counters["goal_us"] = awake ? 80 : 8;
}
BENCHMARK(BM_HouseSceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 1,000 rays from random points inside the house in random directions, 30 m, every layer.
static void BM_HouseSceneRaycast1000(benchmark::State& state) {
    setLogQuiet(true);
    Engine e;
    build(e);
    for (int i = 0; i < 200; ++i) e.frame(0.02);
    PhysicsModule& p = *e.module<PhysicsModule>();
    std::vector<std::pair<Vec3, Vec3>> rays;
    uint32_t s = 12345;
    auto rnd = [&] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 1000; ++i) {
        const Vec3 o(rnd() * 28 - 14, rnd() * 5 + 0.3f, rnd() * 28 - 14);
        Vec3 d(rnd() * 2 - 1, rnd() * 2 - 1, rnd() * 2 - 1);
        if (glm::length(d) < 1e-3f) d = Vec3(1, 0, 0);
        rays.emplace_back(o, glm::normalize(d));
    }
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (auto& [o, d] : rays)
            if (p.raycast(o, d, 30)) ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hit_fraction"] = hits / 1000.0;
    state.counters["goal_ms"] = 0.8;
}
BENCHMARK(BM_HouseSceneRaycast1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
