// Touch handling: one frame in which N fingers go down, one in which they all move, one in which
// they all lift, through input, UI routing and the touch kit (a stick and a look pad on screen).
// The cost per touch should stay flat as N grows (linear in the touches of a frame).
#include <benchmark/benchmark.h>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/sim_modules.h"
#include "engine/touchkit.h"
#include "engine/ui.h"

using namespace eng;

namespace {

void feedAll(Input& in, InputEvent::Kind kind, int n, float dx) {
    for (int i = 0; i < n; ++i)
        in.feed({kind, i, "", static_cast<float>(i % 1280) + dx, static_cast<float>((i / 1280) % 720)});
}

void BM_TouchFrames(benchmark::State& state) {
    setLogQuiet(true);
    const int n = static_cast<int>(state.range(0));
    Engine e;
    installSimModules(e);
    SceneObject& controls = e.createObject("Controls");
    auto* stick = controls.addComponent<TouchStick>();
    stick->area = {0, 0, 0.5f, 1};
    auto* pad = controls.addComponent<TouchLookPad>();
    pad->area = {0.5f, 0, 0.5f, 1};
    Input& in = *e.module<Input>();
    e.frame(0.02);
    for (auto _ : state) {
        feedAll(in, InputEvent::Kind::TouchDown, n, 0);
        e.frame(0.02);
        feedAll(in, InputEvent::Kind::TouchMove, n, 3);
        e.frame(0.02);
        feedAll(in, InputEvent::Kind::TouchUp, n, 3);
        e.frame(0.02);
        e.frame(0.02);
        benchmark::DoNotOptimize(in.touchCount());
    }
    state.SetItemsProcessed(state.iterations() * 3 * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_TouchFrames)->RangeMultiplier(4)->Range(64, 16384)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
