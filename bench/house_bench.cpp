// The house scene headless with the enemy on her round: one Engine::frame(0.02) per iteration,
// which is logic, physics and navigation for a frame. Goal: at most 0.5 ms a frame, and 0.1 ms
// for bots that play whole runs (200 game seconds per wall second).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_instructions.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/sim_modules.h"

namespace {

constexpr double kDt = 0.02;

std::unique_ptr<eng::Engine> houseAfterTheFirstMorning(bool withPlayer) {
    eng::EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    cfg.seed = 11;
    auto e = std::make_unique<eng::Engine>(cfg);
    eng::installSimModules(*e);
    e->loadProject();
    if (!e->startScene("Scene")) return nullptr;
    eng::SceneObject* vorla = e->find("VorlaParent");
    auto* ai = vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr;
    if (!ai) return nullptr;
    // The first morning hands control back and switches her on.
    for (int i = 0; i < 30 * 50 && !ai->enabled(); ++i) e->frame(kDt);
    if (!ai->enabled()) return nullptr;
    // Without the player the house is hers, as in the patrol scenario: she walks her waypoints.
    if (!withPlayer)
        if (eng::SceneObject* p = e->find("Player")) p->setActive(false);
    for (int i = 0; i < 5 * 50; ++i) e->frame(kDt);  // out of the kitchen and on her way
    return e;
}

void report(benchmark::State& state) {
    state.counters["goal_ms"] = 0.1;
    state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

static void BM_HouseFrameWithEnemyPatrolling(benchmark::State& state) {
    auto e = houseAfterTheFirstMorning(false);
    if (!e) {
        state.SkipWithError("the house scene did not start, or the enemy was never switched on");
        return;
    }
    benchinstr::Counter instr;
    instr.start();
    for (auto _ : state) e->frame(kDt);
    instr.report(state, state.iterations());
    report(state);
}
BENCHMARK(BM_HouseFrameWithEnemyPatrolling)->Unit(benchmark::kMillisecond)->Iterations(5000);

// The same with the player in the house, moved through the stick axes as a bot would: standing
// still (0), or walking a small square in the bedroom, a second along each side (1).
static void BM_HouseFrameWithPlayer(benchmark::State& state) {
    auto e = houseAfterTheFirstMorning(true);
    if (!e) {
        state.SkipWithError("the house scene did not start, or the enemy was never switched on");
        return;
    }
    auto& in = *e->module<eng::Input>();
    const bool walking = state.range(0) != 0;
    constexpr float kSides[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    eng::SceneObject* player = e->find("Player");
    eng::Vec3 last = player ? player->position() : eng::Vec3(0);
    double walked = 0;
    int frame = 0;
    benchinstr::Counter instr;
    instr.start();
    for (auto _ : state) {
        if (walking && frame % 50 == 0) {
            const auto& s = kSides[(frame / 50) % 4];
            in.feedAxis("Horizontal", s[0]);
            in.feedAxis("Vertical", s[1]);
        }
        ++frame;
        e->frame(kDt);
        if (player) {
            walked += glm::distance(player->position(), last);
            last = player->position();
        }
    }
    instr.report(state, state.iterations());
    report(state);
    state.counters["walked_m"] = walked;
}
BENCHMARK(BM_HouseFrameWithPlayer)->ArgName("walking")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5000);

BENCHMARK_MAIN();
