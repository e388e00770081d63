// Cold start of the game executable: `fivedays --headless --scene demo --frames 1`, wall
// time and peak resident memory of the child process.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>

#include <chrono>
#include <string>
#include <vector>

// Each iteration spawns one child process and blocks until it ends, so the timed span covers
// process creation, the run and teardown; the memory peak joins the timing as a counter after the
// loop.
extern char** environ;

namespace {
std::string gameExe() { return std::string(FIVEDAYS_BINARY_DIR) + "/apps/fivedays"; }
}  // namespace

static void BM_ColdStartHeadlessOneFrame(benchmark::State& state) {
    const std::string exe = gameExe();
    const std::string prefs = "/tmp/fivedays-startup-bench.json";
    long maxRssKb = 0;
    for (auto _ : state) {
        std::vector<std::string> args = {exe, "--headless", "--scene", "demo", "--frames", "1", "--prefs", prefs};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the game executable (build it first)");
            break;
        }
        posix_spawn_file_actions_destroy(&fa);
        int status = 0;
        rusage ru{};
        // wait4 reaps the child and returns the usage of that child alone, so earlier iterations
        // don't blur the figure.
        wait4(pid, &status, 0, &ru);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game exited with an error");
            break;
        }
        maxRssKb = std::max(maxRssKb, ru.ru_maxrss);
    }
    // Linux counts ru_maxrss in kilobytes: 20480 gives 20. It is the highest run, not an average.
    state.counters["max_rss_MB"] = static_cast<double>(maxRssKb) / 1024.0;
    state.counters["goal_ms"] = 30;
    state.counters["goal_rss_MB"] = 20;
}
// The fixed count keeps the library from choosing one by the parent's CPU time, which is tiny
// while it waits.
BENCHMARK(BM_ColdStartHeadlessOneFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
