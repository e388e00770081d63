// Frame cost of the desktop renderer: 2,000 primitives, 8 lights and a full UI at 1280×720.
// Our CPU work (culling, sorting, instance and UI vertex data) is reported apart from the GL
// calls and the swap, where the driver (Mesa llvmpipe under Xvfb here) does the drawing.
// Goal: at least 60 frames a second. Arguments: [frames] [quality level]; BENCH_GLES=1 for the
// GLES 3.0 context, BENCH_SCREENSHOT=FILE to save the last frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/light.h"
#include "engine/mesh_renderer.h"
#include "engine/platform.h"
#include "engine/render.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"

using namespace eng;

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    if (argc > 1) frames = std::max(10, std::atoi(argv[1]));
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    Engine e(cfg);
    installSimModules(e);
    PlatformConfig pc;
    pc.width = 1280;
    pc.height = 720;
    pc.hidden = true;
    pc.vsync = false;
    if (std::getenv("BENCH_GLES")) pc.api = GraphicsApi::GLES30;
    Platform* p = Platform::open(e, pc);
    if (!p) {
        std::fprintf(stderr, "bench_render: no window or GL context (run under xvfb-run -a)\n");
        return 1;
    }
    // Highest level (8 pixel lights) unless a level is given.
    const int levels = static_cast<int>(e.module<RenderModule>()->qualityLevels().size());
    e.module<RenderModule>()->setQualityLevel(argc > 2 ? std::clamp(std::atoi(argv[2]), 0, levels - 1) : levels - 1);
    buildScene(e);
    for (int i = 0; i < 30; ++i) {
        p->pollEvents();
        e.frame(1.0 / 60);
    }
    std::vector<double> total, build, submit, present;
    RenderStats last;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        p->pollEvents();
        e.frame(1.0 / 60);
        total.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        last = p->stats();
        build.push_back(last.buildMs);
        submit.push_back(last.submitMs);
        present.push_back(last.presentMs);
    }
    // BENCH_SCREENSHOT=FILE keeps the last frame, to compare pictures across renderer changes.
    if (const char* shot = std::getenv("BENCH_SCREENSHOT"); shot && *shot) {
        p->requestCapture();
        p->pollEvents();
        e.frame(1.0 / 60);
        p->capture().savePng(shot);
    }
    std::printf("bench_render: %s, 1280x720, %d frames\n", p->contextDescription().c_str(), frames);
    std::printf(
        "  scene: %d renderers visible, %d culled, %d lights, %d draw calls, %d mesh triangles, %d UI triangles\n",
        last.visibleRenderers, last.culledRenderers, last.lightsUsed, last.drawCalls, last.sceneTriangles,
        last.uiTriangles);
    std::printf("  frame      median %7.3f ms  mean %7.3f ms  -> %.1f frames/s (goal >= 60)\n", median(total),
                mean(total), 1000.0 / mean(total));
    std::printf("  our build  median %7.3f ms  (culling, sorting, instance and UI data)\n", median(build));
    std::printf("  GL calls   median %7.3f ms  (uploads, draws, blits)\n", median(submit));
    std::printf("  swap       median %7.3f ms  (driver finishes the frame)\n", median(present));
    std::printf("  rest       median %7.3f ms  (engine frame without drawing, events)\n",
                median(total) - median(build) - median(submit) - median(present));
    return 0;
}
