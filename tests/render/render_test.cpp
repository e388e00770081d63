// The desktop renderer, window input and sound device, on both contexts the game ships with.
// Screens are compared by regions with expected colours and tolerances, never byte for byte
// (llvmpipe may be off by one per channel).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/audio_device.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/draw_batches.h"
#include "engine/engine.h"
#include "engine/mesh_lod.h"
#include "engine/physics.h"
#include "engine/primitives.h"
#include "engine/platform.h"
#include "engine/render.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"

using namespace eng;

namespace {

// Checks the renderer and window input through a hidden window, the sound mix through a loopback
// device, and mesh detail levels and draw batching by direct calls. Each picture test gets a new
// TestWorld, which opens the platform and starts a scene; the fixture then runs some frames and
// captures an image for the test to sample. World points and UI rects have y running up, so they
// are flipped into image rows before pixels are read. The sound tests build their own engine, play
// a generated clip and measure the rendered samples. Picture and sound tests skip when no platform
// or loopback device opens.
constexpr int kW = 640, kH = 360;

struct Rgb {
    float r = 0, g = 0, b = 0;
    float sum() const { return r + g + b; }
};

// Mean colour of a (2n+1)² block around an image point (x from the left, y from the top).
Rgb mean(const CapturedImage& img, int cx, int cy, int n = 2) {
    // With the default n of 2 this averages 25 pixels, which evens out one-off differences between
    // rasterizers. The coordinates are not clamped, so the point must lie at least n pixels inside
    // the image.
    Rgb s;
    int count = 0;
    for (int y = cy - n; y <= cy + n; ++y)
        for (int x = cx - n; x <= cx + n; ++x) {
            const auto p = img.pixel(x, y);
            s.r += p[0];
            s.g += p[1];
            s.b += p[2];
            ++count;
        }
    return {s.r / static_cast<float>(count), s.g / static_cast<float>(count), s.b / static_cast<float>(count)};
}

// Owns the engine and keeps a plain pointer to the platform opened on it. A null platform means
// nothing was loaded, so it must be checked before any other method is called.
struct TestWorld {
    Engine engine;
    Platform* platform = nullptr;

    static EngineConfig config() {
        EngineConfig c;
        c.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
        return c;
    }
    explicit TestWorld(GraphicsApi api) : engine(config()) {
        // With no display SDL's offscreen driver still gives a context.
        if (!Platform::displayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The modules go in before the platform is opened, and the project is loaded before the
        // scene is started by name.
        installSimModules(engine);
        PlatformConfig pc;
        pc.width = kW;
        pc.height = kH;
        pc.api = api;
        pc.hidden = true;
        pc.vsync = false;
        platform = Platform::open(engine, pc);
        // Leaves the object half built on purpose: the fixture sees the null platform and skips
        // the test instead of failing it.
        if (!platform) return;
        engine.loadProject();
        engine.startScene("render_test");
    }
    // Events are polled before each frame, so an event pushed by a test is picked up by the first
    // frame run after it. The step is fixed at 0.02 s, which makes ten frames 0.2 s of game time
    // whatever the machine's speed.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform->pollEvents();
            engine.frame(0.02);
        }
    }
    // The request has to come before the frame, since that frame is the one captured. Every shot
    // therefore also moves the game on by 0.02 s.
    CapturedImage shot() {
        platform->requestCapture();
        frames(1);
        return platform->capture();
    }
    // Where a world point lands in a captured image (x from the left, y from the top).
    std::pair<int, int> imagePoint(const Vec3& world) {
        const Vec3 s = engine.module<RenderModule>()->mainCamera()->worldToScreen(world);
        // Screen y counts from the bottom and image rows from the top: in a 360 high image, screen
        // y 0 is row 359 and screen y 359 is row 0.
        return {static_cast<int>(s.x), platform->drawableHeight() - 1 - static_cast<int>(s.y)};
    }
    Rgb at(const CapturedImage& img, const Vec3& world) {
        auto [x, y] = imagePoint(world);
        return mean(img, x, y);
    }
    // Neither lookup is checked, so the path must name an existing object that has a UiRect. The
    // box returned has y running up.
    UiBox rectOf(const char* path) { return engine.find(path)->getComponent<UiRect>()->screenRect(); }
    // Pixels inside a UI rect that stand out from `background` by more than `by` (sum of channels).
    int inkIn(const CapturedImage& img, const UiBox& b, Rgb background, float by = 90) {
        // Counts a pixel when its channel differences add up to more than the limit. Against a
        // background of 100 per channel, a pixel of 130 per channel differs by exactly 90 and is
        // not counted, while 131 gives 93 and is. The upper edges of the rect are left out.
        int n = 0;
        for (int y = static_cast<int>(b.min.y); y < static_cast<int>(b.max.y); ++y)
            for (int x = static_cast<int>(b.min.x); x < static_cast<int>(b.max.x); ++x) {
                const auto p = img.pixel(x, platform->drawableHeight() - 1 - y);
                const float d =
                    std::abs(p[0] - background.r) + std::abs(p[1] - background.g) + std::abs(p[2] - background.b);
                if (d > by) ++n;
            }
        return n;
    }
};

class RenderOnContext : public ::testing::TestWithParam<GraphicsApi> {
protected:
    // Runs before every test on both contexts. A skip or a failed assertion here keeps the test
    // body from running, so the bodies can use world and image without checking them.
    void SetUp() override {
        world = std::make_unique<TestWorld>(GetParam());
        if (!world->platform) GTEST_SKIP() << "no window or GL context on this machine";
        world->frames(10);
        image = world->shot();
        ASSERT_EQ(image.width, kW);
        ASSERT_EQ(image.height, kH);
        const char* dir = std::getenv("FIVEDAYS_SCREENSHOT_DIR");
        if (dir && *dir) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            // The name of a parameterised test holds a slash before the context's name. Turning it
            // into an underscore keeps the picture a single file in the directory, and the context
            // part keeps the two runs from overwriting each other.
            std::string name = std::string(info->name());
            for (char& c : name)
                if (c == '/') c = '_';
            image.savePng((std::filesystem::path(dir) / (name + ".png")).string());
        }
    }
    std::unique_ptr<TestWorld> world;
    CapturedImage image;
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
std::string apiName(const ::testing::TestParamInfo<GraphicsApi>& i) {
    return i.param == GraphicsApi::GLES30 ? "Gles30" : "Gl33Core";
}

TEST_P(RenderOnContext, ContextIsTheOneAskedFor) {
    EXPECT_EQ(world->platform->isGles(), GetParam() == GraphicsApi::GLES30) << world->platform->contextDescription();
    // "OpenGL" is also found inside "OpenGL ES", so on the desktop context it is the isGles
    // comparison above that tells the two apart.
    EXPECT_NE(world->platform->contextDescription().find(GetParam() == GraphicsApi::GLES30 ? "OpenGL ES" : "OpenGL"),
              std::string::npos);
}

struct RegionCase {
    const char* what;
    Vec3 world;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    bool (*expect)(Rgb);
};

TEST_P(RenderOnContext, SceneRegionsHaveTheirColours) {
    // The coloured surfaces are judged by which channel dominates rather than by exact values,
    // which leaves room for lighting and fog. A mean of (130, 60, 50) passes as the red wall,
    // since 130 is above 60, above 2 × 60 and above 2 × 50; (130, 70, 50) does not.
    const RegionCase cases[] = {
        {"lit red wall", {-3.85f, 1.5f, 6}, [](Rgb c) { return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b; }},
        {"lit green wall", {3.85f, 1.5f, 6}, [](Rgb c) { return c.g > 60 && c.g > 2 * c.r && c.g > 2 * c.b; }},
        {"near white box (unlit, little fog)",
         {-1.2f, 0.6f, 1.69f},
         [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }},
        {"yellow bar beside the pane", {1.2f, 1.6f, 6.84f}, [](Rgb c) { return c.r > 150 && c.g > 120 && c.b < 60; }},
        {"floor is lit, not black", {0.8f, 0.0f, 3}, [](Rgb c) { return c.sum() > 90; }},
    };
    for (const auto& c : cases) {
        const Rgb got = world->at(image, c.world);
        EXPECT_TRUE(c.expect(got)) << c.what << ": got " << got.r << ", " << got.g << ", " << got.b;
    }
}

TEST_P(RenderOnContext, TransparentPaneBlendsWithWhatIsBehind) {
    // Both samples share the same height and depth and differ only in x, so the pane is the main
    // difference between them. If the bare yellow has a red of 200, the red seen through the pane
    // must lie between 60 and 140.
    const Rgb bare = world->at(image, {1.2f, 1.6f, 6.84f});  // yellow, no pane in front
    const Rgb through = world->at(image, {0, 1.6f, 6.84f});  // yellow seen through the blue pane
    EXPECT_GT(through.b, bare.b + 60) << "the pane adds its blue";
    EXPECT_LT(through.r, bare.r - 60) << "half the yellow's red is covered";
    EXPECT_GT(through.r, 60) << "the yellow still shows through (not an opaque pane)";
}

TEST_P(RenderOnContext, FogDarkensFarObjects) {
    // Same white unlit material near and far: fog towards the dark fog colour makes the far one
    // dimmer; with fog off it comes back.
    const Rgb nearFogged = world->at(image, {-1.2f, 0.6f, 1.69f});
    const Rgb farFogged = world->at(image, {1.7f, 0.9f, 16.24f});
    // With a near sum of 700, the far box must stay below 420, yet above 60, which is 20 per
    // channel on average.
    EXPECT_LT(farFogged.sum(), nearFogged.sum() * 0.6f);
    EXPECT_GT(farFogged.sum(), 3 * 20.0f) << "still visible through the fog";
    // The setting is changed in place and shows in the next shot. The fixture builds a new engine
    // for each test, so it is not put back.
    world->engine.module<RenderModule>()->settings().fog.enabled = false;
    const CapturedImage clear = world->shot();
    const Rgb farClear = world->at(clear, {1.7f, 0.9f, 16.24f});
    EXPECT_GT(farClear.sum(), farFogged.sum() + 150);
}

TEST_P(RenderOnContext, UiImagesFillsAndTextsAreDrawn) {
    // The panel's colour as channel values, about (20, 20, 31). Glyph pixels are whatever differs
    // enough from it, so the test checks that something is drawn, not which letters.
    const Rgb panel{0.08f * 255, 0.08f * 255, 0.12f * 255};
    EXPECT_GT(world->inkIn(image, world->rectOf("Canvas/Panel/Title"), panel), 150) << "Latin text";
    EXPECT_GT(world->inkIn(image, world->rectOf("Canvas/Panel/Chinese"), panel), 150) << "Chinese text";
    const UiBox bar = world->rectOf("Canvas/Panel/BarBack/BarFill");
    const int y = kH - 1 - static_cast<int>(bar.center().y);
    // The bar is sampled at 30 % and 90 % of its width, well to either side of the 65 % edge, so a
    // small shift of that edge cannot change the result.
    const Rgb filled = mean(image, static_cast<int>(bar.min.x + bar.size().x * 0.3f), y, 1);
    const Rgb empty = mean(image, static_cast<int>(bar.min.x + bar.size().x * 0.9f), y, 1);
    EXPECT_GT(filled.r, 180) << "fill part of the bar";
    EXPECT_LT(empty.r, 90) << "the bar's background past 65 %";
    const UiBox radial = world->rectOf("Canvas/Radial");
    // The sample points lie on the diagonals, 0.3 of the size from the centre. Going clockwise
    // from the bottom of a square, the top left is at 135° or 37.5 %, inside the 70 % fill, and
    // the bottom right is at 315° or 87.5 %, outside it.
    const Vec2 c = radial.center(), q = radial.size() * 0.3f;
    const Rgb topLeft = mean(image, static_cast<int>(c.x - q.x), kH - 1 - static_cast<int>(c.y + q.y), 1);
    const Rgb bottomRight = mean(image, static_cast<int>(c.x + q.x), kH - 1 - static_cast<int>(c.y - q.y), 1);
    EXPECT_GT(topLeft.b, 150) << "radial fill covers the first 70 % clockwise from the bottom";
    EXPECT_LT(bottomRight.b, topLeft.b - 80) << "the last quarter stays empty";
}

TEST_P(RenderOnContext, ClickThroughTheEventQueueChangesTheButtonText) {
    const UiBox b = world->rectOf("Canvas/Button");
    const Text* label = world->engine.find("Canvas/Button/Label")->getComponent<Text>();
    ASSERT_EQ(label->text, "Press me");
    const Rgb face{0.85f * 255, 0.85f * 255, 0.85f * 255};
    // Taken from the fixture's image before any event is pushed, as the baseline for the
    // comparison at the end.
    const int inkBefore = world->inkIn(image, b, face);
    // Window coordinates are y down.
    const int x = static_cast<int>(b.center().x), y = kH - 1 - static_cast<int>(b.center().y);
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    // The event carries the id of the window that owns the current GL context, as a real click in
    // that window would.
    ev.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = SDL_PRESSED;
    ev.button.clicks = 1;
    ev.button.x = x;
    ev.button.y = y;
    // SDL_PushEvent returns 1 only when the event was queued; 0 means an event filter dropped it
    // and a negative value is an error. SDL copies the event, so the same struct can be altered
    // and pushed again for the release.
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
    // Press and release are handled in separate frames, so the button is seen held down before it
    // is let go.
    world->frames(2);
    ev.type = SDL_MOUSEBUTTONUP;
    ev.button.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
    world->frames(2);
    EXPECT_EQ(label->text, "Pressed 1");
    EXPECT_FALSE(world->platform->mouseCaptured()) << "a press on the UI is a touch, not mouse look";
    const CapturedImage after = world->shot();
    EXPECT_GT(world->inkIn(after, b, face), inkBefore) << "the longer text shows";
}

TEST_P(RenderOnContext, LowerResolutionScaleStillFillsTheScreen) {
    RenderModule& rm = *world->engine.module<RenderModule>();
    rm.setQualityLevel(0);  // Low: 0.75 resolution scale, vertex fog, two lights
    const CapturedImage low = world->shot();
    // The captured image keeps the window's size although the scene is drawn at a lower
    // resolution. The same wall point can therefore be sampled, here with a looser brightness
    // limit of 20 instead of 60.
    ASSERT_EQ(low.width, kW);
    const Rgb red = world->at(low, {-3.85f, 1.5f, 6});
    EXPECT_TRUE(red.r > 20 && red.r > 2 * red.g) << red.r << ", " << red.g << ", " << red.b;
    EXPECT_LE(world->platform->stats().lightsUsed, 2);
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderOnContext, ::testing::Values(GraphicsApi::GL33Core, GraphicsApi::GLES30),
                         apiName);

// --- sound device -------------------------------------------------------------------------------

struct EarCase {
    // Also serves as the test's name suffix, so it has to be a single word of letters and digits,
    // unique among the cases.
    const char* what;
    Vec3 source;
    int louder;  // 0 left, 1 right, -1 about equal
};

class LoopbackSound : public ::testing::TestWithParam<EarCase> {};

TEST_P(LoopbackSound, PositionalSourceIsLouderInTheNearerEar) {
    // OpenAL Soft reads this variable when it starts up, so it is set before the device is opened.
    // The null driver needs no sound hardware.
    setenv("ALSOFT_DRIVERS", "null", 1);
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    Engine e(cfg);
    installSimModules(e);
    auto dev = OpenAlAudio::openLoopback(44100);
    if (!dev) GTEST_SKIP() << "no OpenAL loopback device";
    // Taken before the move below, which empties dev; the test needs the pointer later to count
    // sources and render.
    OpenAlAudio* device = dev.get();
    e.module<AudioModule>()->setBackend(std::move(dev));

    e.createObject("Ear").addComponent<AudioListener>();  // at the origin looking along +Z
    // One second of a 440 Hz sine with a peak of 0.5. It holds exactly 440 periods, so the end
    // meets the start without a click when the clip loops.
    std::vector<float> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * kPi * 440 * static_cast<float>(i) / 44100);
    auto clip = std::make_shared<AudioClip>("tone", 44100, 1, tone);
    SceneObject& s = e.createObject("Speaker");
    s.setPosition(GetParam().source);
    auto* src = s.addComponent<AudioSource>();
    src->setClip(clip);
    src->setLoop(true);
    src->setSpatialBlend(1);
    src->play();
    for (int i = 0; i < 3; ++i) e.frame(0.02);
    EXPECT_EQ(device->sourceCount(), 1u);

    std::vector<float> out;
    device->render(8820, out);
    double l = 0, r = 0;
    // The samples are interleaved, left at even and right at odd indices. Each ear's squares are
    // summed separately and then turned into a root mean square over half the sample count.
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        l += out[i] * out[i];
        r += out[i + 1] * out[i + 1];
    }
    l = std::sqrt(l / (out.size() / 2.0));
    r = std::sqrt(r / (out.size() / 2.0));
    // Guards the comparisons below: with silence in both ears the ratio of the last case would be
    // 0 / 0.
    ASSERT_GT(l + r, 0.01) << "something is heard";
    // The nearer ear must be more than one and a half times as loud. For a source straight ahead,
    // left over right has to stay between 0.8 and 1.2.
    switch (GetParam().louder) {
        case 0: EXPECT_GT(l, r * 1.5) << "left " << l << " right " << r; break;
        case 1: EXPECT_GT(r, l * 1.5) << "left " << l << " right " << r; break;
        default: EXPECT_NEAR(l / r, 1.0, 0.2) << "left " << l << " right " << r; break;
    }
}

INSTANTIATE_TEST_SUITE_P(Ears, LoopbackSound,
                         ::testing::Values(EarCase{"right", {4, 0, 0}, 1}, EarCase{"left", {-4, 0, 0}, 0},
                                           EarCase{"ahead", {0, 0, 4}, -1}),
                         [](const ::testing::TestParamInfo<EarCase>& i) { return std::string(i.param.what); });

}  // namespace

// --- levels of detail ---------------------------------------------------------------------------

namespace {

TEST(MeshLod, RoundPrimitivesGetCoarserLevelsWithGrowingError) {
    for (const char* name : {"sphere", "capsule", "cylinder"}) {
        const MeshData* m = primitiveMesh(name);
        ASSERT_NE(m, nullptr);
        const std::vector<MeshLod> lods = buildMeshLods(*m);
        ASSERT_GE(lods.size(), 3u) << name;
        EXPECT_EQ(lods[0].indices, m->indices) << name;
        EXPECT_EQ(lods[0].error, 0.0f);
        // Each level must have fewer indices and a larger error than the one before, because
        // picking a level trades one against the other. The indices are checked against the full
        // mesh's positions, as all levels draw from that one vertex array.
        for (size_t i = 1; i < lods.size(); ++i) {
            EXPECT_LT(lods[i].indices.size(), lods[i - 1].indices.size()) << name << " level " << i;
            EXPECT_GT(lods[i].error, lods[i - 1].error) << name << " level " << i;
            EXPECT_LT(lods[i].error, 0.1f) << name << " stays close to its shape";
            EXPECT_EQ(lods[i].indices.size() % 3, 0u);
            for (uint32_t v : lods[i].indices) ASSERT_LT(v, m->positions.size());
        }
    }
}

TEST(MeshLod, CoarseSphereKeepsItsOutlineAndWinding) {
    const MeshData* m = primitiveMesh("sphere");
    const std::vector<MeshLod> lods = buildMeshLods(*m);
    const MeshLod& coarse = lods.back();
    float fullWinding = 0;  // the sign of (normal · outward) the full mesh's triangles have
    // Stops at the first triangle with a real area. The sphere is centred on the origin, so the
    // sum of the corners points outward, and its dot product with the normal tells which way round
    // the triangles go.
    for (size_t t = 0; t + 2 < m->indices.size() && fullWinding == 0; t += 3) {
        const Vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                   c = m->positions[m->indices[t + 2]];
        const Vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) > 1e-6f) fullWinding = glm::dot(n, a + b + c) > 0 ? 1.0f : -1.0f;
    }
    ASSERT_NE(fullWinding, 0.0f);
    // The bounds start inside out, so the first vertex replaces both of them.
    Vec3 lo(1e9f), hi(-1e9f);
    for (size_t t = 0; t + 2 < coarse.indices.size(); t += 3) {
        const Vec3 a = m->positions[coarse.indices[t]], b = m->positions[coarse.indices[t + 1]],
                   c = m->positions[coarse.indices[t + 2]];
        for (const Vec3& p : {a, b, c}) {
            EXPECT_NEAR(glm::length(p), 0.5f, 1e-4f) << "only the sphere's own vertices";
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // Triangles wind like the full mesh's (skip the slivers at the poles).
        const Vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) > 1e-6f) {
            // Multiplying by the full mesh's sign makes the check independent of the winding
            // convention: with a sign of -1, a dot product of -0.2 becomes 0.2 and passes.
            EXPECT_GT(glm::dot(n, a + b + c) * fullWinding, 0.0f) << "triangle " << t / 3;
        }
    }
    EXPECT_NEAR(hi.y - lo.y, 1.0f, 1e-4f) << "poles kept";
    // With an error of 0.02, for example, the outline must still be wider than 0.92 of the full
    // diameter of 1.
    EXPECT_GT(hi.x - lo.x, 1.0f - 4 * coarse.error) << "within its error on both sides and both directions";
}

TEST(MeshLod, FlatPrimitivesKeepOneLevelAndPickingFollowsScreenSize) {
    EXPECT_EQ(buildMeshLods(*primitiveMesh("box")).size(), 1u);
    EXPECT_EQ(buildMeshLods(*primitiveMesh("stairs")).size(), 1u);
    const std::vector<MeshLod> lods = buildMeshLods(*primitiveMesh("sphere"));
    EXPECT_EQ(pickMeshLod(lods, 2000.0f, 0.5f), 0) << "close up: full detail";
    EXPECT_EQ(pickMeshLod(lods, 1.0f, 0.5f), static_cast<int>(lods.size()) - 1) << "a speck: the coarsest";
    int last = 0;
    // The second argument is pixels per mesh unit and the third the allowed error in pixels. At 50
    // pixels per unit, half a pixel allows an error of 0.01 units; at 10 it allows 0.05, so a
    // coarser level may be chosen as the object shrinks.
    for (float ppu : {400.0f, 200.0f, 100.0f, 50.0f, 25.0f, 10.0f}) {
        const int l = pickMeshLod(lods, ppu, 0.5f);
        EXPECT_GE(l, last) << "smaller on screen, never finer";
        EXPECT_LE(lods[static_cast<size_t>(l)].error * ppu, 0.5f);
        last = l;
    }
}

}  // namespace

// --- draw batching --------------------------------------------------------------------------------

namespace {

// The draws as lists of item indices, with each draw's light set.
struct Drawn {
    std::vector<std::vector<uint32_t>> items;
    // Runs parallel to items: entry i is the light mask of draw i.
    std::vector<uint32_t> lights;
};
// Batches the items with at most four lights to a draw, then copies each run's slice of the shared
// order array into a list of its own, so a test can compare whole draws. The first transparent
// position is handed out only when a pointer is given.
Drawn drawn(const std::vector<DrawItem>& items, size_t budget, size_t* firstTransparent = nullptr) {
    DrawBatches b;
    batchDraws(items, budget, 4, b);
    Drawn d;
    for (const DrawRun& r : b.runs) {
        d.items.emplace_back(b.order.begin() + r.first, b.order.begin() + r.first + r.count);
        d.lights.push_back(r.lightMask);
    }
    if (firstTransparent) *firstTransparent = b.firstTransparent;
    return d;
}

// lights is the mask of lights the item is lit by, and allow the mask of those a shared draw may
// apply to it. Items merged past the budget take the union of their lights, which has to fit every
// member's allow mask.
DrawItem opaque(uint64_t key, uint64_t mesh, float depth, uint32_t lights, uint32_t allow) {
    return {key, mesh, depth, false, lights, allow, false};
}

TEST(DrawBatches, ObjectsShareADrawOnlyWithTheSameMaterialMeshAndLights) {
    struct Case {
        const char* what;
        std::vector<DrawItem> items;
        // The number of draws up to which items with different lights are kept apart. Above it,
        // draws are merged where the masks permit.
        size_t budget;
        std::vector<std::vector<uint32_t>> draws;
        std::vector<uint32_t> lights;
    };
    // The last three cases all exceed a budget of one draw. In the first of them 0b01 and 0b10
    // join to 0b11, which both items allow, so they share. In the next, item 0 allows only 0b01,
    // so the union is refused and the budget is exceeded. In the last, 0b00111 and 0b11000 join to
    // five lights, one more than a draw may have. In the mesh case both keys are 0, so only the
    // mesh number separates the items.
    const Case cases[] = {
        {"one material and mesh: one draw, near to far",
         {opaque(1, 0, 5, 0b1, 0b1), opaque(1, 0, 2, 0b1, 0b1), opaque(1, 0, 9, 0b1, 0b1)},
         8,
         {{1, 0, 2}},
         {0b1}},
        {"another mesh never shares, whatever the keys' bits",
         {opaque(0, 16 << 8, 1, 0b1, 0b1), opaque(0, 0, 2, 0b11, 0b11), opaque(0, 16 << 8, 3, 0b1, 0b1)},
         8,
         {{1}, {0, 2}},
         {0b11, 0b1}},
        {"other lights: another draw while within the budget",
         {opaque(1, 0, 1, 0b01, 0b11), opaque(1, 0, 2, 0b10, 0b11)},
         8,
         {{0}, {1}},
         {0b01, 0b10}},
        {"past the budget: shared through lights that cannot reach them",
         {opaque(1, 0, 1, 0b01, 0b11), opaque(1, 0, 2, 0b10, 0b11)},
         1,
         {{0, 1}},
         {0b11}},
        {"past the budget, but a light kept out by a wall stays out",
         {opaque(1, 0, 1, 0b01, 0b01), opaque(1, 0, 2, 0b10, 0b11)},
         1,
         {{0}, {1}},
         {0b01, 0b10}},
        {"past the budget, never more than four lights on a draw",
         {opaque(1, 0, 1, 0b00111, 0xff), opaque(1, 0, 2, 0b11000, 0xff)},
         1,
         {{0}, {1}},
         {0b00111, 0b11000}},
    };
    for (const Case& c : cases) {
        const Drawn d = drawn(c.items, c.budget);
        EXPECT_EQ(d.items, c.draws) << c.what;
        EXPECT_EQ(d.lights, c.lights) << c.what;
    }
}

TEST(DrawBatches, TransparentObjectsDrawFarToNearAfterTheOpaqueOnes) {
    DrawItem pane{7, 0, 0, true, 0b1, 0b1, false};
    std::vector<DrawItem> items;
    for (float depth : {3.0f, 9.0f, 6.0f, 1.0f}) {
        pane.depth = depth;
        pane.key = depth == 6.0f ? 8 : 7;  // another material between two of the first
        items.push_back(pane);
    }
    items.push_back(opaque(9, 0, 4, 0b1, 0b1));
    size_t firstTransparent = 0;
    const Drawn d = drawn(items, 8, &firstTransparent);
    // Far to near the panes are items 1, 2, 0 and 3, at depths 9, 6, 3 and 1. Item 1 has the same
    // material as 0 and 3, but item 2 lies between them, so joining it would break the blending
    // order. Only 0 and 3 are neighbours. Item 4 is opaque and comes first although its depth is
    // 4.
    const std::vector<std::vector<uint32_t>> expected = {{4}, {1}, {2}, {0, 3}};
    EXPECT_EQ(d.items, expected) << "neighbours of one material share a draw, the far-to-near order holds";
    EXPECT_EQ(firstTransparent, 1u);
}

}  // namespace

// A shut door between the listener and a hiss: quieter, and duller (less of its level in the
// highs), as the device mixes it.
TEST(LoopbackSound, AShutDoorMakesASoundQuieterAndDuller) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    struct Heard {
        // Dividing by the energy makes highs independent of loudness: a constant signal gives 0
        // and one that flips sign at every sample gives 4. A sound that is merely turned down
        // keeps its value.
        double rms = 0, highs = 0;  // highs: energy of the first difference over the energy
    };
    // Builds a complete engine for each call, so the run with the door inherits nothing from the
    // one without. If no device opens, it sets skipped and returns zeros.
    auto listen = [](bool door, bool& skipped) {
        EngineConfig cfg;
        cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
        Engine e(cfg);
        installSimModules(e);
        auto dev = OpenAlAudio::openLoopback(44100);
        skipped = !dev;
        Heard h;
        if (!dev) return h;
        OpenAlAudio* device = dev.get();
        e.module<AudioModule>()->setBackend(std::move(dev));
        e.createObject("Ear").addComponent<AudioListener>();
        if (door) {
            SceneObject& d = e.createObject("door");
            // The door stands halfway between the listener at the origin and the speaker at z = 4,
            // across the straight line joining them. The body is kinematic, so it stays there
            // while the frames run.
            d.setPosition({0, 0, 2});
            d.addComponent<Body>()->setKinematic(true);
            auto* c = d.addComponent<BoxCollider>();
            c->size = {2, 3, 0.1f};
            c->refresh();
        }
        std::vector<float> hiss(44100);
        // A fixed seed gives both runs the same noise, so the door is the only difference. It must
        // not be zero, because xorshift would then produce nothing but zeros.
        uint32_t x = 12345;
        for (float& v : hiss) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            // Maps the 32-bit value to the range -0.5 to 0.5: 0 would give -0.5 and 2147483648
            // gives 0.
            v = 0.5f * (static_cast<float>(x) / 2147483648.0f - 1.0f);
        }
        SceneObject& s = e.createObject("Speaker");
        s.setPosition({0, 0, 4});
        auto* src = s.addComponent<AudioSource>();
        src->setClip(std::make_shared<AudioClip>("hiss", 44100, 1, hiss));
        src->setLoop(true);
        src->setSpatialBlend(1);
        src->play();
        for (int i = 0; i < 3; ++i) e.frame(0.02);
        std::vector<float> out;
        device->render(4410, out);  // let the filter settle
        // Emptied so that the sums below cover only the second stretch.
        out.clear();
        device->render(8820, out);
        double e2 = 0, d2 = 0;
        // Measures the left channel alone, which suffices for a source straight ahead. It starts
        // at the second left sample, since each one is compared with the left sample two places
        // earlier.
        for (size_t i = 2; i < out.size(); i += 2) {
            e2 += out[i] * out[i];
            d2 += (out[i] - out[i - 2]) * (out[i] - out[i - 2]);
        }
        h.rms = std::sqrt(e2 / (out.size() / 2.0));
        // The lower bound keeps silence from dividing by zero; highs is then 0.
        h.highs = d2 / std::max(1e-12, e2);
        return h;
    };
    bool skipped = false;
    const Heard open = listen(false, skipped);
    if (skipped) GTEST_SKIP() << "no OpenAL loopback device";
    const Heard shut = listen(true, skipped);
    // The open run must be audible, or the relative limits below would say nothing about the door.
    ASSERT_GT(open.rms, 0.01);
    EXPECT_LT(shut.rms, open.rms * 0.7) << "open " << open.rms << " shut " << shut.rms;
    // If the open run measures 2.0, the shut one must come out below 1.2. This fails for a door
    // that only lowers the volume, since highs does not depend on level.
    EXPECT_LT(shut.highs, open.highs * 0.6) << "open " << open.highs << " shut " << shut.highs;
}
