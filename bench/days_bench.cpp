// The "days" bot headless from the first morning to the game over: five days of being found and
// caught. The figure is the simulated time factor, game seconds per wall second, at the game's
// 50 frames a second. Goal: at least 1,000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "bench_instructions.h"
#include "bots/bots.h"

static void BM_DaysBotTimeFactor(benchmark::State& state) {
    double game = 0, wall = 0;
    bool finished = true;
    uint64_t frames = 0;
    benchinstr::Counter instr;
    for (auto _ : state) {
        // Loading the house is not part of the run the player sees; time only the frames.
        state.PauseTiming();
        auto e = scenario::startHouse(2);
        if (!e) {
            state.SkipWithError("the house scene did not start");
            return;
        }
        scenario::Bot bot(*e);
        scenario::BotReport report;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        instr.start();
        scenario::playBot("days", bot, report);
        instr.stop();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += static_cast<uint64_t>(std::llround(bot.elapsed() * 50));
        game += bot.elapsed();
        finished = finished && report.finished;
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    if (!finished) state.SkipWithError("the days bot did not reach the game over");
    instr.report(state, frames);
    state.counters["goal_factor"] = 1000;
    state.counters["time_factor"] = wall > 0 ? game / wall : 0;
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DaysBotTimeFactor)->Unit(benchmark::kSecond)->Iterations(3);

BENCHMARK_MAIN();
