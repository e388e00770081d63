// UI: hit testing of a frame's touches against a screen of 300 elements (goal ≤ 20 µs for 5
// touches), and a whole frame of UI routing with those touches held.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/ui.h"

using namespace eng;

namespace {

// Three canvases; on each, 9 panels of 10 children with an image (one a text label): 300
// elements in all, most of them raycast targets, nested two deep.
struct Screen {
    Engine e;
    Input& in = e.addModule<Input>();
    UiModule& ui = e.addModule<UiModule>(e);
    int elements = 0;
    Screen() {
        for (int c = 0; c < 3; ++c) {
            SceneObject& canvas = e.createObject("Canvas" + std::to_string(c));
            canvas.addComponent<Canvas>()->sortOrder = c;
            ++elements;
            for (int p = 0; p < 9; ++p) {
                SceneObject& panel = add(
                    canvas, "Panel", {static_cast<float>(p * 140 + c * 10), static_cast<float>(c * 200)}, {130, 180});
                for (int k = 0; k < 10; ++k) {
                    SceneObject& item = add(
                        panel, "Item", {static_cast<float>((k % 2) * 65), static_cast<float>((k / 2) * 36)}, {60, 32});
                    if (k == 4) {  // a label: a text that is no raycast target
                        item.getComponent<Image>()->setEnabled(false);
                        item.addComponent<Text>()->text = "text";
                    }
                }
            }
        }
    }
    SceneObject& add(SceneObject& parent, const char* name, Vec2 pos, Vec2 size) {
        SceneObject& o = e.createObject(name, &parent);
        auto* r = o.addComponent<UiRect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        o.addComponent<Image>();
        ++elements;
        return o;
    }
};

const std::vector<Vec2> kTouches = {{15, 25}, {640, 360}, {1270, 710}, {300, 450}, {900, 100}};

void BM_HitTestFiveTouches(benchmark::State& state) {
    setLogQuiet(true);
    Screen s;
    std::vector<SceneObject*> hits;
    for (auto _ : state) {
        s.ui.hitTestMany(kTouches, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["elements"] = s.elements;
    state.counters["hits"] =
        static_cast<double>(std::count_if(hits.begin(), hits.end(), [](auto* h) { return h != nullptr; }));
}
BENCHMARK(BM_HitTestFiveTouches)->Unit(benchmark::kMicrosecond);

void BM_FrameWithFiveHeldTouches(benchmark::State& state) {
    setLogQuiet(true);
    Screen s;
    for (size_t i = 0; i < kTouches.size(); ++i)
        s.in.feed({InputEvent::Kind::TouchDown, static_cast<int>(i), "", kTouches[i].x, kTouches[i].y});
    s.e.frame(0.02);
    float wiggle = 0;
    for (auto _ : state) {
        wiggle = wiggle > 0 ? -1.0f : 1.0f;
        for (size_t i = 0; i < kTouches.size(); ++i)
            s.in.feed({InputEvent::Kind::TouchMove, static_cast<int>(i), "", kTouches[i].x + wiggle, kTouches[i].y});
        s.e.frame(0.02);
    }
    state.counters["elements"] = s.elements;
}
BENCHMARK(BM_FrameWithFiveHeldTouches)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
