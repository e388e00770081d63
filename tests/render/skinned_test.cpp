// Skinned meshes on the GPU: a mesh with bones drawn bent by the bone objects of the scene, on
// both contexts, and her figure in the house moved by her clips. Pictures are compared by
// regions, never byte for byte. FIVEDAYS_SCREENSHOT_DIR=dir keeps the pictures of her.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/camera.h"
#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/light.h"
#include "engine/mesh_file.h"
#include "engine/mesh_renderer.h"
#include "engine/platform.h"
#include "engine/primitives.h"
#include "engine/render.h"
#include "engine/sim_modules.h"
#include "engine/skeleton.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 480, kH = 360;

struct Window {
    Engine engine;
    Platform* platform = nullptr;
    explicit Window(const std::string& contentRoot, GraphicsApi api) : engine(config(contentRoot)) {
        if (!Platform::displayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        installSimModules(engine);
        PlatformConfig pc;
        pc.width = kW;
        pc.height = kH;
        pc.api = api;
        pc.hidden = true;
        pc.vsync = false;
        platform = Platform::open(engine, pc);
    }
    static EngineConfig config(const std::string& root) {
        EngineConfig c;
        c.contentRoot = root;
        return c;
    }
    CapturedImage shot() {
        platform->requestCapture();
        platform->pollEvents();
        engine.frame(0.02);
        return platform->capture();
    }
    // Brightness (sum of channels, 0..765) around a world point, and whether it stands out of
    // the dark background.
    int brightness(const CapturedImage& img, const Vec3& world) {
        const Vec3 s = engine.module<RenderModule>()->mainCamera()->worldToScreen(world);
        const int cx = static_cast<int>(s.x), cy = platform->drawableHeight() - 1 - static_cast<int>(s.y);
        int sum = 0;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x) {
                const auto p = img.pixel(x, y);
                sum += p[0] + p[1] + p[2];
            }
        return sum / 9;
    }
};

// A bar 1 × 2 × 1 (unit box stretched by its object): its lower half follows bone "lower", its
// upper half bone "upper", the middle ring blends both.
MeshData twoBoneBar() {
    MeshData m;
    const MeshData& box = *primitiveMesh("box");
    // Cut the unit box into three slabs along y so the middle can bend.
    for (int slab = 0; slab < 4; ++slab) {
        const float y0 = -0.5f + 0.25f * static_cast<float>(slab);
        const auto base = static_cast<uint32_t>(m.positions.size());
        for (size_t i = 0; i < box.positions.size(); ++i) {
            Vec3 p = box.positions[i];
            p.y = y0 + (p.y + 0.5f) * 0.25f;
            m.positions.push_back(p);
            m.normals.push_back(box.normals[i]);
            m.uvs.push_back({0, 0});
            m.colors.push_back(kWhiteVertex);
            // below the middle: lower; above: upper; at the middle: half each
            const float t = p.y;
            const uint32_t upper = t > 0.01f ? 255 : t < -0.01f ? 0 : 128;
            m.boneIndices.push_back(0u | (1u << 8));
            m.boneWeights.push_back((255 - upper) | (upper << 8));
        }
        for (uint32_t idx : box.indices) m.indices.push_back(base + idx);
    }
    m.boneNames = {"lower", "upper"};
    return m;
}

struct BarScene {
    fs::path root;
    std::unique_ptr<Window> w;
    SceneObject *bar = nullptr, *upper = nullptr;
    explicit BarScene(GraphicsApi api) {
        root = fs::temp_directory_path() / ("skinned_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "meshes");
        fs::create_directories(root / "materials");
        EXPECT_TRUE(writeMeshFile((root / "meshes" / "bar.mesh").string(), twoBoneBar()));
        std::ofstream(root / "materials" / "white.json") << R"({ "shader": "Mobile/Diffuse", "color": [1, 1, 1] })";
        w = std::make_unique<Window>(root.string(), api);
        if (!w->platform) return;
        Engine& e = w->engine;
        SceneObject& cam = e.createObject("cam");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
        cam.setPosition({0, 1, -6});
        SceneObject& sun = e.createObject("sun");
        auto* l = sun.addComponent<Light>();
        l->type = LightType::Directional;
        l->intensity = 1;
        sun.setRotation(quatFromEuler({20, 10, 0}));
        // The bones first (at the bar's foot and middle), then the bar bound to them.
        SceneObject& lower = e.createObject("lower");
        lower.setPosition({0, 0, 0});
        upper = &e.createObject("upper", &lower);
        upper->setLocalPosition({0, 1, 0});
        bar = &e.createObject("bar");
        bar->setPosition({0, 1, 0});
        bar->setLocalScale({0.4f, 2, 0.4f});
        auto* r = bar->addComponent<MeshRenderer>();
        r->mesh = "bar";
        r->materialNames = {"white"};
        bar->addComponent<Skin>()->rootBone = &lower;
    }
    ~BarScene() {
        w.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

class SkinnedOnContext : public ::testing::TestWithParam<GraphicsApi> {};

TEST_P(SkinnedOnContext, TurningABoneBendsOnlyItsPartOfTheMesh) {
    BarScene s(GetParam());
    if (!s.w->platform) GTEST_SKIP() << "no window or GL context on this machine";
    Window& w = *s.w;
    struct Probe {
        const char* where;
        Vec3 at;
        bool litStraight, litBent;
    };
    // The upper bone turned a quarter about z lays the upper half over toward -x.
    const Probe probes[] = {
        {"foot", {0, 0.3f, 0}, true, true},
        {"top", {0, 1.75f, 0}, true, false},
        {"beside the middle, -x", {-0.7f, 1.0f, 0}, false, true},
        {"beside the middle, +x", {0.7f, 1.0f, 0}, false, false},
    };
    const CapturedImage straight = w.shot();
    ASSERT_EQ(s.bar->getComponent<Skin>()->boundBones(), 2);
    s.upper->setLocalRotation(quatFromEuler({0, 0, 90}));
    const CapturedImage bent = w.shot();
    for (const Probe& p : probes) {
        EXPECT_EQ(w.brightness(straight, p.at) > 60, p.litStraight) << p.where << " straight";
        EXPECT_EQ(w.brightness(bent, p.at) > 60, p.litBent) << p.where << " bent";
    }
    // Moving the whole rig moves the mesh with it: nothing is left where it was.
    s.upper->setLocalRotation(quatFromEuler({0, 0, 0}));
    w.engine.find("lower")->setPosition({3, 0, 0});
    s.bar->setPosition({3, 1, 0});
    const CapturedImage moved = w.shot();
    EXPECT_LT(w.brightness(moved, {0, 0.3f, 0}), 60);
    EXPECT_GT(w.brightness(moved, {3, 0.3f, 0}), 60);
}

TEST_P(SkinnedOnContext, ADisabledSkinnedRendererDrawsNothing) {
    BarScene s(GetParam());
    if (!s.w->platform) GTEST_SKIP() << "no window or GL context on this machine";
    s.bar->getComponent<MeshRenderer>()->setEnabled(false);
    const CapturedImage img = s.w->shot();
    EXPECT_LT(s.w->brightness(img, {0, 0.3f, 0}), 60);
    EXPECT_LT(s.w->brightness(img, {0, 1.75f, 0}), 60);
}

INSTANTIATE_TEST_SUITE_P(Contexts, SkinnedOnContext, ::testing::Values(GraphicsApi::GL33Core, GraphicsApi::GLES30),
                         [](const auto& i) { return i.param == GraphicsApi::GLES30 ? "Gles30" : "Gl33Core"; });

// Her figure in the house: every bone of the mesh finds its object, and her clips move her
// limbs, not her head.
TEST(HerFigure, ClipsMoveHerLimbs) {
    Window w(FIVEDAYS_SOURCE_DIR "/content", GraphicsApi::GL33Core);
    if (!w.platform) GTEST_SKIP() << "no window or GL context on this machine";
    Engine& e = w.engine;
    ASSERT_TRUE(e.loadProject());
    ASSERT_TRUE(e.startScene("Scene"));
    // Past the first morning's waking up (its black fade over the screen) in long frames.
    for (int i = 0; i < 120; ++i) {
        w.platform->pollEvents();
        e.frame(0.25);
    }
    SceneObject* her = e.find("VorlaParent");
    ASSERT_TRUE(her);
    SceneObject* skinObject = her->findChild("animationHolder/VorlaSkin");
    ASSERT_TRUE(skinObject);
    const MeshData* mesh = findMesh(e.config().contentRoot, skinObject->getComponent<MeshRenderer>()->mesh);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(skinObject->getComponent<Skin>()->boundBones(), static_cast<int>(mesh->boneNames.size()));
    // Nothing but the clips we set moves her; she stands in the hall, our camera before her.
    for (const auto& c : her->components())
        if (dynamic_cast<Behaviour*>(c.get())) c->setEnabled(false);
    her->setPosition({6.0f, 0, 3.0f});
    her->setRotation(quatFromEuler({0, 270, 0}));
    for (Camera* c : e.findObjectsOfType<Camera>()) c->object().setActive(false);
    if (SceneObject* hud = e.find("Canvas")) hud->setActive(false);
    SceneObject& eye = e.createObject("figureEye");
    eye.setTag("MainCamera");
    auto* cam = eye.addComponent<Camera>();
    cam->depth = 100;
    cam->fieldOfView = 60;
    cam->nearClip = 0.05f;
    auto* player = her->findChild("animationHolder")->getComponent<ClipPlayer>();
    ASSERT_TRUE(player);
    const char* dir = std::getenv("FIVEDAYS_SCREENSHOT_DIR");
    auto pose = [&](const char* clip, float time, const Vec3& from, const char* picture, float pitch = 8) {
        player->play(clip);
        ClipState& st = player->state(clip);
        st.speed = 0;
        st.time = time;
        eye.setPosition(from);
        eye.setRotation(quatFromEuler({pitch, glm::degrees(std::atan2(6.0f - from.x, 3.0f - from.z)), 0}));
        w.shot();
        CapturedImage img = w.shot();
        if (dir && *dir) img.savePng((fs::path(dir) / (std::string(picture) + ".png")).string());
        return img;
    };
    const Vec3 front{4.9f, 2.2f, 3.0f}, side{6.0f, 1.6f, 0.4f};
    pose("idle", 0.5f, front, "her-standing-front");
    pose("idle", 0.5f, side, "her-standing-side");
    const CapturedImage stride = pose("Walk", 0.0f, side, "her-walking-side-0");
    const CapturedImage stride2 = pose("Walk", 0.6f, side, "her-walking-side-1");
    // From the side her legs are elsewhere in the two halves of a stride, while a patch of wall
    // beside her stays as it was (the picture itself does not flicker).
    auto changed = [&](const CapturedImage& a, const CapturedImage& b, const Vec3& lo, const Vec3& hi) {
        const Camera* c = e.module<RenderModule>()->mainCamera();
        const Vec3 p = c->worldToScreen(lo), q = c->worldToScreen(hi);
        const int x0 = static_cast<int>(std::min(p.x, q.x)), x1 = static_cast<int>(std::max(p.x, q.x));
        const int y0 = kH - 1 - static_cast<int>(std::max(p.y, q.y)),
                  y1 = kH - 1 - static_cast<int>(std::min(p.y, q.y));
        int n = 0, all = 0;
        for (int y = std::max(y0, 0); y <= std::min(y1, kH - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, kW - 1); ++x, ++all) {
                const auto u = a.pixel(x, y), v = b.pixel(x, y);
                n += std::abs(u[0] - v[0]) + std::abs(u[1] - v[1]) + std::abs(u[2] - v[2]) > 24;
            }
        return all ? static_cast<float>(n) / static_cast<float>(all) : 0.0f;
    };
    EXPECT_GT(changed(stride, stride2, {5.4f, 0.2f, 3.0f}, {6.6f, 1.0f, 3.0f}), 0.05f) << "her legs stay still";
    EXPECT_LT(changed(stride, stride2, {7.4f, 1.4f, 3.4f}, {7.8f, 1.8f, 3.4f}), 0.01f) << "the wall beside her";
    pose("Walk", 0.3f, front, "her-walking-front");
    pose("Hit", 0.45f, side, "her-grabbing-side");
    pose("Look", 0.75f, front, "her-looking-front");
    pose("idle", 0.5f, {5.0f, 2.15f, 3.0f}, "her-face", 0);
}

}  // namespace
