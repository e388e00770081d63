// Navigation benchmarks on the shared two-storey house world (600 static boxes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/nav_world.h"

using namespace eng;

namespace {

const char* const kWorldFile = FIVEDAYS_SOURCE_DIR "/../shared/bench/house-world.json";

Vec3 vec3(const nlohmann::json& j) { return Vec3(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()); }

// All static boxes as walkable geometry (sizes are full extents, rotations Euler radians).
const NavGeometry& houseGeometry() {
    static const NavGeometry g = [] {
        NavGeometry out;
        std::ifstream f(kWorldFile);
        if (!f) {
            // Timing an empty house would print figures that mean nothing.
            std::fprintf(stderr, "nav bench: cannot open %s (is <source>/../shared the shared folder?)\n", kWorldFile);
            std::exit(2);
        }
        const nlohmann::json world = nlohmann::json::parse(f);
        for (const auto& box : world.at("static_boxes")) {
            const Vec3 rot = box.contains("rot_rad") ? vec3(box["rot_rad"]) : Vec3(0);
            out.addBox(vec3(box.at("pos")), vec3(box.at("size")), rot);
        }
        return out;
    }();
    return g;
}

NavBakeSettings houseSettings() {
    NavBakeSettings s;  // radius 0.6, height 2, climb 0.9, slope 45, cell 0.3
    return s;
}

struct Quiet {
    Quiet() { setLogQuiet(true); }
} quiet;

void BM_BakeHouse(benchmark::State& state) {
    const NavGeometry& g = houseGeometry();
    NavBakeSettings s = houseSettings();
    s.tileSize = static_cast<int>(state.range(0));
    int polys = 0;
    for (auto _ : state) {
        NavWorld w;
        if (w.bake(g, s) != NavBakeResult::Built) state.SkipWithError("bake failed");
        polys = w.polygonCount();
        benchmark::DoNotOptimize(polys);
    }
    state.counters["polys"] = polys;
}
BENCHMARK(BM_BakeHouse)->Arg(48)->Arg(64)->Arg(112)->Unit(benchmark::kMillisecond);

void BM_CacheHit(benchmark::State& state) {
    const NavGeometry& g = houseGeometry();
    const auto file = std::filesystem::temp_directory_path() / "fivedays_nav_bench.navcache";
    std::filesystem::remove(file);
    {
        NavWorld w;
        w.bake(g, houseSettings(), file);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    for (auto _ : state) {
        NavWorld w;
        if (w.bake(g, houseSettings(), file) != NavBakeResult::LoadedFromCache) state.SkipWithError("cache miss");
        benchmark::DoNotOptimize(w.hasMesh());
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kMillisecond);

NavWorld& bakedHouse() {
    static NavWorld w;
    static const bool baked = w.bake(houseGeometry(), houseSettings()) != NavBakeResult::Failed;
    (void)baked;
    return w;
}

// Ground floor (y = 0) to upper floor (y = 3.2) through the stair in the far corner.
void BM_PathAcrossFloors(benchmark::State& state) {
    NavWorld& w = bakedHouse();
    const Vec3 from{-12, 0, 12}, to{-12, 3.2f, -12};
    const NavPath probe = w.findPath(from, to);
    if (probe.status != NavPathStatus::Complete) state.SkipWithError("no complete path across floors");
    for (auto _ : state) {
        NavPath p = w.findPath(from, to);
        benchmark::DoNotOptimize(p.corners.data());
    }
    state.counters["corners"] = static_cast<double>(probe.corners.size());
}
BENCHMARK(BM_PathAcrossFloors)->Unit(benchmark::kMicrosecond);

// Ten agents walking between random points of both floors; one crowd update per iteration.
void BM_Crowd10(benchmark::State& state) {
    NavWorld& w = bakedHouse();
    NavRandom rng(1234);
    std::vector<NavAgentId> ids;
    const Vec3 seeds[] = {{-10, 0, 10},    {10, 0, 10},    {-10, 0, -10},    {0, 0, 0},    {5, 0, 5},
                          {-10, 3.2f, 10}, {10, 3.2f, 10}, {-10, 3.2f, -10}, {0, 3.2f, 0}, {5, 3.2f, 5}};
    const auto pick = [&](const Vec3& around) {
        auto p = w.randomPointInRadius(around, 12.0f, rng);
        return p ? *p : around;
    };
    for (const Vec3& s : seeds) {
        const auto at = pick(s);
        NavAgentId id = w.addAgent(at, NavAgentParams{});
        if (!id) continue;
        w.setDestination(id, pick(at));
        ids.push_back(id);
    }
    for (int i = 0; i < 30; ++i) w.update(1.0f / 60.0f);  // let the first paths settle
    for (auto _ : state) {
        w.update(1.0f / 60.0f);
        // Arrived agents get a new goal, as a game would do (the check is part of the frame).
        for (NavAgentId id : ids)
            if (w.hasArrived(id)) w.setDestination(id, pick(w.position(id)));
    }
    state.counters["agents"] = static_cast<double>(ids.size());
    for (NavAgentId id : ids) w.removeAgent(id);
}
// A fixed frame count keeps the simulated workload the same from run to run.
BENCHMARK(BM_Crowd10)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
