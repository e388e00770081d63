// The house scene headless with the enemy on her round: one Engine::frame(0.02) per iteration,
// which is logic, physics and navigation for a frame. Goal: at most 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "enemy/EnemyAIVorla.h"
#include "engine/engine.h"
#include "engine/sim_modules.h"

namespace {

constexpr double kDt = 0.02;

std::unique_ptr<eng::Engine> houseWithHerOnHerRound() {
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
    // The house to herself, as in the patrol scenario: she walks her waypoints.
    if (eng::SceneObject* p = e->find("Player")) p->setActive(false);
    for (int i = 0; i < 5 * 50; ++i) e->frame(kDt);  // out of the kitchen and on her way
    return e;
}

}  // namespace

static void BM_HouseFrameWithEnemyPatrolling(benchmark::State& state) {
    auto e = houseWithHerOnHerRound();
    if (!e) {
        state.SkipWithError("the house scene did not start, or the enemy was never switched on");
        return;
    }
    for (auto _ : state) e->frame(kDt);
    state.counters["goal_ms"] = 0.5;
    state.counters["ms_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HouseFrameWithEnemyPatrolling)->Unit(benchmark::kMillisecond)->Iterations(5000);

BENCHMARK_MAIN();
