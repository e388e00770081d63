// Frame cost of the desktop renderer at 1280×720: the house scene (with the game's behaviours and
// HUD) seen from several places, and a synthetic grid of 2,000 primitives with 8 lights and a full
// UI ("grid"). Our CPU work (culling, sorting, instance and UI vertex data) is reported apart from
// the GL calls and the swap, where the driver (Mesa llvmpipe under Xvfb here) does the drawing.
// Goals in the house: at least 120 frames a second, at most 100 draw calls from every place.
// Arguments: [frames] [quality level] [place ...] (default: every house place; "grid" for the
// synthetic scene). It measures on the GL 3.3 context and then (run again as a child process,
// a context per process) on GLES 3.0, the phone's path, and sets the two side by side;
// BENCH_API=gl or BENCH_API=gles measures on one only. BENCH_SCREENSHOT=PREFIX saves each
// place's last frame as PREFIX-PLACE.png, BENCH_ROOMS=1 lists the rooms drawn from each place.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/light.h"
#include "engine/mesh_renderer.h"
#include "engine/platform.h"
#include "engine/render.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "engine/visibility.h"

using namespace eng;

namespace {

// CPU time of every thread of the process (the driver's rasteriser threads included), in ms:
// the work a frame costs, steadier than its wall time on a shared machine.
double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}

UiRect* place(SceneObject& o, Vec2 anchor, Vec2 size, Vec2 pos) {
    auto* r = o.addComponent<UiRect>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = {0.5f, 0.5f};
    r->sizeDelta = size;
    r->anchoredPosition = pos;
    return r;
}

void buildScene(Engine& e) {
    RenderModule& rm = *e.module<RenderModule>();
    SceneObject& cam = e.createObject("Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 9, -12});
    cam.setRotation(quatFromEuler({22, 0, 0}));
    cam.addComponent<Camera>()->farClip = 120;

    const char* meshes[] = {"box", "sphere", "cylinder", "capsule", "box", "stairs"};
    std::vector<std::shared_ptr<Material>> mats;
    for (int i = 0; i < 8; ++i) {
        auto m = std::make_shared<Material>();
        m->name = "bench" + std::to_string(i);
        m->color = {0.3f + 0.08f * static_cast<float>(i), 0.8f - 0.07f * static_cast<float>(i), 0.5f, 1};
        if (i == 7) {
            m->shader = "Unlit/Transparent";
            m->color.a = 0.4f;
        }
        rm.addMaterial(m);
        mats.push_back(m);
    }
    SceneObject& floor = e.createObject("Floor");
    floor.setPosition({0, -0.1f, 20});
    floor.setLocalScale({60, 0.2f, 50});
    floor.addComponent<MeshRenderer>()->setSharedMaterial(mats[0]);
    int n = 1;
    for (int z = 0; z < 40 && n < 2000; ++z)
        for (int x = 0; x < 50 && n < 2000; ++x, ++n) {
            SceneObject& o = e.createObject("Prop");
            o.setPosition({-24.5f + static_cast<float>(x), 0.5f, static_cast<float>(z)});
            o.setLocalScale(Vec3(0.6f));
            auto* r = o.addComponent<MeshRenderer>();
            r->mesh = meshes[(x + z) % 6];
            r->setSharedMaterial(mats[static_cast<size_t>((x * 7 + z * 3) % 8)]);
        }
    const Color colours[] = {{1, 0.8f, 0.6f, 1}, {0.6f, 0.8f, 1, 1}, {1, 0.4f, 0.4f, 1}, {0.5f, 1, 0.5f, 1}};
    for (int i = 0; i < 8; ++i) {
        SceneObject& lo = e.createObject("Light");
        auto* l = lo.addComponent<Light>();
        l->color = colours[i % 4];
        if (i == 0) {
            l->type = LightType::Directional;
            l->intensity = 0.3f;
            lo.setRotation(quatFromEuler({50, 30, 0}));
        } else if (i == 1) {
            l->type = LightType::Spot;
            l->range = 25;
            l->spotAngle = 50;
            l->intensity = 2;
            lo.setPosition({0, 8, 5});
            lo.setRotation(quatFromEuler({70, 0, 0}));
        } else {
            l->type = LightType::Point;
            l->range = 10;
            l->intensity = 1.5f;
            lo.setPosition({-18.0f + 6.0f * static_cast<float>(i - 2), 3, 8.0f + 4.0f * static_cast<float>(i % 3)});
        }
    }

    // A full HUD: panels, bars, icons, texts, and one of each widget.
    SceneObject& canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    for (int i = 0; i < 24; ++i) {
        SceneObject& icon = e.createObject("Icon", &canvas);
        place(icon, {0, 1}, {48, 48}, {40.0f + 52.0f * static_cast<float>(i), -40});
        icon.addComponent<Image>()->color = {0.2f, 0.2f, 0.25f, 0.8f};
    }
    for (int i = 0; i < 6; ++i) {
        SceneObject& bar = e.createObject("Bar", &canvas);
        place(bar, {0, 0}, {300, 18}, {180, 40.0f + 24.0f * static_cast<float>(i)});
        auto* img = bar.addComponent<Image>();
        img->type = Image::Type::Filled;
        img->fillMethod = i == 5 ? Image::FillMethod::Radial360 : Image::FillMethod::Horizontal;
        img->setFillAmount(0.2f + 0.13f * static_cast<float>(i));
        img->color = {0.9f, 0.2f, 0.1f, 1};
    }
    const char* lines[] = {"Find the key before night falls",
                           "门是锁着的",
                           "Battery 62%",
                           "Day 3 — 23:41",
                           "Press to open",
                           "手电筒",
                           "Inventory",
                           "Settings",
                           "Quality: High",
                           "Volume"};
    for (int i = 0; i < 20; ++i) {
        SceneObject& t = e.createObject("Line", &canvas);
        place(t, {1, 1}, {420, 30}, {-230, -110.0f - 28.0f * static_cast<float>(i)});
        auto* tx = t.addComponent<Text>();
        tx->text = lines[i % 10];
        tx->fontSize = 22;
    }
    for (int i = 0; i < 4; ++i) {
        SceneObject& b = e.createObject("Button", &canvas);
        place(b, {1, 0}, {180, 60}, {-110, 50.0f + 70.0f * static_cast<float>(i)});
        b.addComponent<Image>()->color = {0.8f, 0.8f, 0.8f, 1};
        b.addComponent<Button>();
        SceneObject& l = e.createObject("Label", &b);
        place(l, {0.5f, 0.5f}, {180, 60}, {0, 0});
        l.addComponent<Text>()->text = "Button";
    }
    SceneObject& s = e.createObject("Slider", &canvas);
    place(s, {0.5f, 0}, {300, 24}, {0, 40});
    s.addComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
    s.addComponent<Slider>()->setValue(0.4f);
    SceneObject& tg = e.createObject("Toggle", &canvas);
    place(tg, {0.5f, 0}, {32, 32}, {200, 40});
    tg.addComponent<Image>();
    tg.addComponent<Toggle>()->setIsOn(true);
    SceneObject& dd = e.createObject("Dropdown", &canvas);
    place(dd, {0.5f, 0}, {220, 40}, {0, 90});
    dd.addComponent<Image>();
    dd.addComponent<Dropdown>()->options = {"Low", "Medium", "High"};
}

// Where the house benchmark stands: eye position and (pitch, yaw) in degrees (yaw 0 looks +z).
struct Place {
    const char* name;
    Vec3 eye;
    Vec2 look;
    bool her = false;  // she stands in the arch to the living room, facing the hall
};
constexpr float kEye = 2.4f;  // the standing player's eye above the floor
const Place kPlaces[] = {
    {"bedroom", {3.4f, 3.6f + kEye, 9.6f}, {12, 250}},    // the bed where she wakes, from the door side
    {"stairs", {9.1f, kEye, 2.2f}, {-18, 0}},             // hall, at the foot of the main stairs
    {"landing", {8.0f, 3.6f + kEye, 11.0f}, {10, 180}},   // upper landing, looking along it
    {"kitchen", {4.8f, kEye, 7.0f}, {12, 320}},           // kitchen from the doorway
    {"hall", {8.0f, kEye, 11.3f}, {5, 180}},              // ground hall, the whole length
    {"cellar", {8.0f, -3.6f + kEye, 10.5f}, {8, 180}},    // cellar hall toward the prison cell
    {"garage", {22.5f, kEye, 3.2f}, {15, 180}},           // the car from the garage's back wall
    {"yard", {8.0f, 2.0f, -9.0f}, {2, 0}},                // the front of the house from the forecourt
    {"her", {9.5f, kEye, 1.5f}, {6, 293}, true},          // from the hall, her in the living room arch
    {"living", {4.0f, kEye, 4.5f}, {20, 180}},            // living room toward the sofa
    {"bathroom", {13.2f, 3.6f + kEye, 8.5f}, {25, 110}},  // bathroom: bath and washbasin
};

struct Result {
    std::string name;
    RenderStats last;
    double medianMs, meanMs, cpuMs, build, submit, present;
};

// Only `only` draws; null: any. The game switches its own cameras on again as it goes, so their
// objects are switched off.
void keepOnly(Engine& e, const Camera* only) {
    if (only)
        for (Camera* c : e.findObjectsOfType<Camera>())
            if (c != only) c->object().setActive(false);
}

Result measure(Engine& e, Platform& p, const std::string& name, int frames, const char* shotPrefix,
               const Camera* only = nullptr) {
    std::vector<double> total, build, submit, present;
    Result r{name, {}, 0, 0, 0, 0, 0, 0};
    const double cpu0 = processCpuMs();
    for (int i = 0; i < frames; ++i) {
        keepOnly(e, only);
        const auto t0 = std::chrono::steady_clock::now();
        p.pollEvents();
        e.frame(1.0 / 60);
        total.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        r.last = p.stats();
        build.push_back(r.last.buildMs);
        submit.push_back(r.last.submitMs);
        present.push_back(r.last.presentMs);
    }
    r.cpuMs = (processCpuMs() - cpu0) / frames;
    // The last frame kept, to compare pictures across renderer changes.
    if (shotPrefix && *shotPrefix) {
        keepOnly(e, only);
        p.requestCapture();
        p.pollEvents();
        e.frame(1.0 / 60);
        p.capture().savePng(std::string(shotPrefix) + "-" + name + ".png");
    }
    r.medianMs = median(total);
    r.meanMs = mean(total);
    r.build = median(build);
    r.submit = median(submit);
    r.present = median(present);
    return r;
}

void print(const Result& r) {
    std::printf(
        "  %-8s %6.2f ms median %6.2f mean -> %6.1f frames/s | %3d draws %4d visible %4d culled (%4d by room) "
        "%2d rooms %6d tris %d lights | build %.2f GL %.2f swap %.2f ms | cpu %.1f ms\n",
        r.name.c_str(), r.medianMs, r.meanMs, 1000.0 / r.meanMs, r.last.drawCalls, r.last.visibleRenderers,
        r.last.culledRenderers, r.last.roomCulledRenderers, r.last.visibleRooms, r.last.sceneTriangles,
        r.last.lightsUsed, r.build, r.submit, r.present, r.cpuMs);
}

// The house with its behaviours running; every camera the game has is switched off and one of
// ours (with the player camera's settings) stands at each place in turn.
bool runHouse(Engine& e, Platform& p, const std::vector<std::string>& names, int frames, const char* shot,
              std::vector<Result>& out) {
    if (!e.loadProject() || !e.startScene("Scene")) return false;
    // Past the first morning's waking up (its black fade over the screen) in long frames.
    for (int i = 0; i < 120; ++i) {
        p.pollEvents();
        e.frame(0.25);
    }
    Camera* main = e.module<RenderModule>()->mainCamera();
    SceneObject& eye = e.createObject("BenchEye");
    auto* cam = eye.addComponent<Camera>();
    if (main) {
        cam->fieldOfView = main->fieldOfView;
        cam->nearClip = main->nearClip;
        cam->farClip = main->farClip;
        cam->backgroundColor = main->backgroundColor;
    }
    for (const std::string& n : names) {
        const Place* place = nullptr;
        for (const Place& pl : kPlaces)
            if (n == pl.name) place = &pl;
        if (!place) {
            std::fprintf(stderr, "bench_render: no place named '%s'\n", n.c_str());
            continue;
        }
        if (SceneObject* vorla = place->her ? e.find("VorlaParent") : nullptr) {
            vorla->setPosition({6.0f, 0, 3.0f});
            vorla->setRotation(quatFromEuler({0, 90, 0}));
        }
        eye.setPosition(place->eye);
        eye.setRotation(quatFromEuler({place->look.x, place->look.y, 0}));
        for (int i = 0; i < 5; ++i) {
            keepOnly(e, cam);
            p.pollEvents();
            e.frame(1.0 / 60);
        }
        out.push_back(measure(e, p, n, frames, shot, cam));
        // BENCH_ROOMS=1: which rooms the renderer draws from here.
        if (std::getenv("BENCH_ROOMS")) {
            const RoomGraph& g = e.module<RenderModule>()->roomGraph();
            const uint64_t seen = g.visibleRooms(eye.position(), cam->projectionMatrix() * cam->viewMatrix());
            std::printf("%s: in %s; draws", n.c_str(),
                        g.roomAt(eye.position()) < 0
                            ? "no room"
                            : g.rooms()[static_cast<size_t>(g.roomAt(eye.position()))].name.c_str());
            for (size_t i = 0; i < g.rooms().size(); ++i)
                if (seen >> i & 1) std::printf(" %s", g.rooms()[i].name.c_str());
            std::printf("\n");
        }
    }
    return true;
}

// The GLES figures from a run of this program as a child; its other lines are passed on.
std::map<std::string, Result> runGlesChild(int argc, char** argv) {
    std::string cmd = "BENCH_API=gles BENCH_FIGURES=1";
    for (int i = 0; i < argc; ++i) cmd += std::string(" '") + argv[i] + "'";
    std::map<std::string, Result> out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        char name[64];
        Result r{};
        if (std::sscanf(line, "= %63s %lf %lf %d %d", name, &r.meanMs, &r.cpuMs, &r.last.drawCalls,
                        &r.last.visibleRenderers) == 5) {
            r.name = name;
            out[name] = r;
        } else {
            std::fputs(line, stdout);
        }
    }
    pclose(f);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string api = std::getenv("BENCH_API") ? std::getenv("BENCH_API") : "both";
    int frames = 120;
    if (argc > 1) frames = std::max(10, std::atoi(argv[1]));
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) names.emplace_back(argv[i]);
    const bool grid = names.size() == 1 && names[0] == "grid";
    if (names.empty())
        for (const Place& pl : kPlaces) names.emplace_back(pl.name);
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    cfg.seed = 11;
    Engine e(cfg);
    installSimModules(e);
    PlatformConfig pc;
    pc.width = 1280;
    pc.height = 720;
    pc.hidden = true;
    pc.vsync = false;
    if (api == "gles" || std::getenv("BENCH_GLES")) pc.api = GraphicsApi::GLES30;
    Platform* p = Platform::open(e, pc);
    if (!p) {
        std::fprintf(stderr, "bench_render: no window or GL context (run under xvfb-run -a)\n");
        return 1;
    }
    // Highest level (8 pixel lights) unless a level is given.
    const int levels = static_cast<int>(e.module<RenderModule>()->qualityLevels().size());
    e.module<RenderModule>()->setQualityLevel(argc > 2 ? std::clamp(std::atoi(argv[2]), 0, levels - 1) : levels - 1);
    // The GLES child's pictures beside the GL ones: PREFIX-gles-PLACE.png.
    const std::string shotPrefix = std::string(std::getenv("BENCH_SCREENSHOT") ? std::getenv("BENCH_SCREENSHOT") : "") +
                                   (std::getenv("BENCH_SCREENSHOT") && std::getenv("BENCH_FIGURES") ? "-gles" : "");
    const char* shot = shotPrefix.c_str();
    std::vector<Result> results;
    if (grid) {
        buildScene(e);
        for (int i = 0; i < 30; ++i) {
            p->pollEvents();
            e.frame(1.0 / 60);
        }
        results.push_back(measure(e, *p, "grid", frames, shot));
    } else if (!runHouse(e, *p, names, frames, shot, results)) {
        std::fprintf(stderr, "bench_render: the house scene did not start\n");
        return 1;
    }
    std::printf("bench_render: %s, 1280x720, %d frames a place, quality level %d\n", p->contextDescription().c_str(),
                frames, e.module<RenderModule>()->appliedQualityLevel());
    double worst = 0;
    int worstDraws = 0;
    for (const Result& r : results) {
        print(r);
        worst = std::max(worst, r.meanMs);
        worstDraws = std::max(worstDraws, r.last.drawCalls);
    }
    std::printf("  slowest place %.1f frames/s (goal >= 120), most draw calls %d (goal <= 100)\n", 1000.0 / worst,
                worstDraws);
    if (std::getenv("BENCH_FIGURES"))
        for (const Result& r : results)
            std::printf("= %s %.3f %.3f %d %d\n", r.name.c_str(), r.meanMs, r.cpuMs, r.last.drawCalls,
                        r.last.visibleRenderers);
    std::fflush(stdout);
    if (api != "both" || pc.api == GraphicsApi::GLES30) return 0;
    // The phone's path, measured the same way; goal: within 10% of GL 3.3.
    const std::map<std::string, Result> gles = runGlesChild(argc, argv);
    if (gles.empty()) return 0;
    std::printf("GL 3.3 against GLES 3.0 (mean ms, process CPU ms a frame, draws, visible):\n");
    double gl = 0, es = 0, glCpu = 0, esCpu = 0;
    for (const Result& r : results) {
        const auto it = gles.find(r.name);
        if (it == gles.end()) continue;
        const Result& g = it->second;
        gl += r.meanMs;
        es += g.meanMs;
        glCpu += r.cpuMs;
        esCpu += g.cpuMs;
        std::printf(
            "  %-8s GL %6.2f ms %6.1f cpu %3d draws %4d visible | GLES %6.2f ms %6.1f cpu %3d draws %4d "
            "visible | GLES/GL %.2f (cpu %.2f)\n",
            r.name.c_str(), r.meanMs, r.cpuMs, r.last.drawCalls, r.last.visibleRenderers, g.meanMs, g.cpuMs,
            g.last.drawCalls, g.last.visibleRenderers, g.meanMs / r.meanMs, g.cpuMs / r.cpuMs);
    }
    // Over all places: single places swing with the machine's load between the two runs.
    if (gl > 0 && glCpu > 0)
        std::printf("  GLES/GL over all places %.2f in frame time, %.2f in CPU a frame (goal <= 1.10)\n", es / gl,
                    esCpu / glCpu);
    return 0;
}
