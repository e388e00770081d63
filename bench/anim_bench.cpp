// Animation: 200 clip players sampling a 10-curve looping clip every frame (goal <= 0.2 ms per
// frame), against a baseline that evaluates the same curves and writes the same transforms by hand.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/animation_module.h"
#include "engine/animator.h"
#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/log.h"

using namespace eng;

namespace {

// Gives each player one target that is a component field instead of a transform. The curve path
// "BenchLamp.intensity" spells the type name and the name passed to describe(), so a rename must
// change all three together.
class BenchLamp : public Behaviour {
    ENGINE_COMPONENT(BenchLamp)
public:
    float intensity = 0;
    void describe(Fields& f) override { f.field("intensity", intensity); }
};

constexpr int kPlayers = 200;

// Builds six curves for the player's own object, then four for its "Arm" child. The baseline reads
// the curves by index, so the order of both lists is part of the contract.
std::shared_ptr<AnimationClip> tenCurveClip() {
    auto c = std::make_shared<AnimationClip>();
    c->name = "sway";
    c->length = 2;
    c->wrap = WrapMode::Loop;
    // The last key sits at the clip length of 2 with the same value as the first, so the loop
    // closes without a jump.
    const std::vector<Keyframe> keys = {{0, 0}, {0.5f, 1}, {1.2f, -0.5f}, {2, 0}};
    for (const char* p : {"localPosition.x", "localPosition.y", "localPosition.z", "localRotation.x", "localRotation.y",
                          "localRotation.z"})
        c->addCurve("", p, keys);
    // "Arm" has to match the child name each benchmark gives to createObject.
    for (const char* p : {"localScale.x", "localScale.y", "localScale.z", "BenchLamp.intensity"})
        c->addCurve("Arm", p, keys);
    return c;
}

void BM_ClipPlayers200x10Curves(benchmark::State& state) {
    setLogQuiet(true);
    Engine e;
    e.addModule<AnimationModule>(e);
    auto clip = tenCurveClip();
    for (int i = 0; i < kPlayers; ++i) {
        SceneObject& o = e.createObject("Actor" + std::to_string(i));
        SceneObject& arm = e.createObject("Arm", &o);
        arm.addComponent<BenchLamp>();
        auto* p = o.addComponent<ClipPlayer>();
        p->addClip(clip);
        p->play("sway");
        // Spreads the players over the clip: player 0 starts at 0 s and player 199 at 1.99 s, just
        // inside its 2 s.
        p->state("sway").time = 0.01f * static_cast<float>(i);
    }
    e.frame(1.0 / 60);  // binds every player's targets once
    for (auto _ : state) e.frame(1.0 / 60);
    state.counters["players"] = kPlayers;
    state.counters["goal_us"] = 200;
}
BENCHMARK(BM_ClipPlayers200x10Curves)->Unit(benchmark::kMicrosecond);

// All animators share one controller and clip, and no start offsets are set here.
void BM_Animators200x10Curves(benchmark::State& state) {
    setLogQuiet(true);
    Engine e;
    e.addModule<AnimationModule>(e);
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("Sway", tenCurveClip(), true);
    for (int i = 0; i < kPlayers; ++i) {
        SceneObject& o = e.createObject("Actor" + std::to_string(i));
        SceneObject& arm = e.createObject("Arm", &o);
        arm.addComponent<BenchLamp>();
        o.addComponent<Animator>()->setController(ctrl);
    }
    e.frame(1.0 / 60);
    for (auto _ : state) e.frame(1.0 / 60);
    state.counters["players"] = kPlayers;
    state.counters["goal_us"] = 200;
}
BENCHMARK(BM_Animators200x10Curves)->Unit(benchmark::kMicrosecond);

// Baseline: the same curve evaluations and transform writes, targets held directly.
void BM_BaselineHandWritten200x10Curves(benchmark::State& state) {
    // No AnimationModule is added, so the loop below is what moves the targets.
    Engine e;
    auto clip = tenCurveClip();
    // Plain pointers are enough because nothing destroys these objects while the benchmark runs.
    struct Target {
        SceneObject* root;
        SceneObject* arm;
        BenchLamp* lamp;
        float t;
    };
    std::vector<Target> targets;
    for (int i = 0; i < kPlayers; ++i) {
        SceneObject& o = e.createObject("Actor" + std::to_string(i));
        SceneObject& arm = e.createObject("Arm", &o);
        targets.push_back({&o, &arm, arm.addComponent<BenchLamp>(), 0.01f * static_cast<float>(i)});
    }
    // Indices follow tenCurveClip: 0-2 position, 3-5 rotation, 6-8 arm scale, 9 lamp.
    const auto& cv = clip->curves;
    for (auto _ : state) {
        for (Target& t : targets) {
            t.t += 1.0f / 60;
            // Wraps by hand what WrapMode::Loop does for the players: 1.99 + 1/60 is about 2.007,
            // which samples at 0.007.
            const float lt = std::fmod(t.t, clip->length);
            t.root->setLocalPosition({cv[0].evaluate(lt), cv[1].evaluate(lt), cv[2].evaluate(lt)});
            t.root->setLocalRotation(quatFromEuler({cv[3].evaluate(lt), cv[4].evaluate(lt), cv[5].evaluate(lt)}));
            t.arm->setLocalScale({cv[6].evaluate(lt), cv[7].evaluate(lt), cv[8].evaluate(lt)});
            t.lamp->intensity = cv[9].evaluate(lt);
        }
        // Keeps the engine's own frame cost in the baseline, so the gap to the other two is the
        // animation work.
        e.frame(1.0 / 60);
    }
    state.counters["players"] = kPlayers;
}
BENCHMARK(BM_BaselineHandWritten200x10Curves)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
