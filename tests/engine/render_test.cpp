// Render state: camera projections and main camera, materials (shared vs own copy, transparent
// shaders), fog, quality levels, particle emission, lifetime, collisions and time scale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/camera.h"
#include "engine/light.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "test_support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::runFrames;
using testing_support::SimEngine;

namespace {

// Returns an empty content folder with a materials folder in it. The name is used as it is and
// whatever was there is deleted, so each test needs its own name, and the tests remove the folder
// themselves at the end.
std::filesystem::path tempContent(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "materials");
    return dir;
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    // The unnamed stream closes at the end of the statement, so the engine can read the file right
    // after the call.
    std::ofstream(p) << text;
}

// Counts the objects it is told about in onParticleCollision.
class HitRecorder : public Component {
    ENGINE_COMPONENT(HitRecorder)
public:
    // Names in the order of the calls, with one entry per call, so the size also tells how often
    // the object was told.
    std::vector<std::string> hits;
    void onParticleCollision(SceneObject& other) override { hits.push_back(other.name()); }
};

// A floor plane y = height owned by one object.
class FloorQuery : public ParticleCollisionQuery {
public:
    // Not owned: the object belongs to the engine, and the test must set it before a particle can
    // cross the plane.
    SceneObject* floor = nullptr;
    float height = 0;
    bool segment(const Vec3& a, const Vec3& b, int, ParticleHit& hit) override {
        // Only a downward crossing counts: the start is on or above the plane and the end strictly
        // below. This also keeps a.y - b.y above zero, so the division that follows cannot be by
        // zero.
        if (a.y < height || b.y >= height) return false;
        // The part of the way at which the plane is met: from y 1 to y -1 with the floor at 0 it
        // is 1 / 2, so the hit lies halfway.
        const float t = (a.y - height) / (a.y - b.y);
        hit = {floor, a + (b - a) * t, {0, 1, 0}};
        return true;
    }
};

}  // namespace

// --- cameras ------------------------------------------------------------------------------

TEST(RenderCamera, WorldToViewportTable) {
    struct Case {
        const char* name;
        float fov, aspect;  // aspect 0: the screen's
        Vec3 world;
        bool enabled;
        Vec3 expect;
    };
    // With a field of view of 60 degrees, half the view's height at distance d is d * tan(30), so
    // a point 10 * t30 up at distance 10 lies exactly on the top edge.
    const float t30 = std::tan(30 * kDeg2Rad);  // fov 60
    // The shape of the screen that the rows with aspect 0 count on.
    const float a = 1280.0f / 720.0f;
    // The viewport runs from 0, 0 at the bottom left to 1, 1 at the top right, and z is the
    // distance along the view. In the narrow row half the height is 10 * tan(15) = 2.68 and the
    // point is 2.89 up, so y is about 1.04, just outside. Behind the camera the division by a
    // negative distance turns the picture over: the top edge lands at 0.
    const Case cases[] = {
        {"centre", 60, 0, {0, 0, 10}, true, {0.5f, 0.5f, 10}},
        {"top_edge", 60, 0, {0, 10 * t30, 10}, true, {0.5f, 1, 10}},
        {"bottom_left_corner", 60, 0, {-10 * t30 * a, -10 * t30, 10}, true, {0, 0, 10}},
        {"right_edge_wide_aspect", 60, 2, {20 * t30, 0, 10}, true, {1, 0.5f, 10}},
        {"narrow_fov_pushes_out",
         30,
         0,
         {0, 5 * t30, 10},
         true,
         {0.5f, 0.5f + 0.5f * t30 / (2 * std::tan(15 * kDeg2Rad)), 10}},
        {"behind_mirrors_and_goes_negative", 60, 0, {0, 10 * t30, -10}, true, {0.5f, 0, -10}},
        {"disabled_camera_still_projects", 60, 0, {0, 0, 4}, false, {0.5f, 0.5f, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimEngine engine;
        auto* cam = engine.createObject("Cam").addComponent<Camera>();
        cam->fieldOfView = c.fov;
        cam->setAspect(c.aspect);
        cam->setEnabled(c.enabled);
        const Vec3 v = cam->worldToViewport(c.world);
        EXPECT_NEAR(v.x, c.expect.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expect.y, 1e-4f);
        EXPECT_NEAR(v.z, c.expect.z, 1e-4f);
    }
}

TEST(RenderCamera, PosedCameraRoundTripsAndRaysPassThroughThePoint) {
    SimEngine engine;
    RenderModule& render = *engine.module<RenderModule>();
    // The camera sets no aspect of its own, so it must pick up 800 / 600 from this call.
    render.setScreenSize(800, 600);
    SceneObject& o = engine.createObject("Cam");
    o.setPosition({3, 2, -5});
    o.setEulerAngles({20, 45, 0});
    auto* cam = o.addComponent<Camera>();
    EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 600.0f);
    const Vec3 points[] = {{0, 0, 0}, {4, 3, 2}, {-2, 1, 8}};
    for (const Vec3& p : points) {
        const Vec3 vp = cam->worldToViewport(p);
        // The ray check below needs the point in front of the camera: a ray runs forward and would
        // not meet one behind it.
        ASSERT_GT(vp.z, 0);
        // z carries the distance, which is what lets a viewport point be turned back into one
        // world point. The ray below gets only x and y.
        const Vec3 back = cam->viewportToWorld(vp);
        EXPECT_NEAR(glm::length(back - p), 0, 1e-4f);
        const CameraRay ray = cam->viewportPointToRay({vp.x, vp.y});
        const Vec3 toP = p - ray.origin;
        // The cross product of two unit vectors has the sine of their angle as its length, so 0
        // means they lie on one line. That is also true of opposite directions, which the dot
        // product after it rules out.
        EXPECT_NEAR(glm::length(glm::cross(glm::normalize(toP), ray.direction)), 0, 1e-4f);
        EXPECT_GT(glm::dot(toP, ray.direction), 0);
        const Vec3 px = cam->worldToScreen(p);
        EXPECT_NEAR(px.x, vp.x * 800, 1e-2f);
        EXPECT_NEAR(px.y, vp.y * 600, 1e-2f);
    }
    // 400, 300 is the middle of the 800 by 600 screen, so the ray must run along the camera's
    // forward axis. It starts on the near plane and not at the camera itself.
    const CameraRay centre = cam->screenPointToRay({400, 300});
    EXPECT_NEAR(glm::length(centre.direction - o.forward()), 0, 1e-5f);
    EXPECT_NEAR(glm::length(centre.origin - (o.position() + o.forward() * cam->nearClip)), 0, 1e-5f);
}

TEST(RenderCamera, MainCameraIsTheFirstEnabledActiveOneTagged) {
    struct Cam {
        const char* name;
        const char* tag;
        bool active, enabled;
    };
    struct Case {
        std::vector<Cam> cams;
        const char* expect;  // null: none
    };
    // Cameras are created in row order, so with two candidates the first one wins. A wrong tag, a
    // disabled camera and an inactive object each rule a camera out, and the tagged B then takes
    // over.
    const Case cases[] = {
        {{{"A", "MainCamera", true, true}, {"B", "MainCamera", true, true}}, "A"},
        {{{"A", "Untagged", true, true}, {"B", "MainCamera", true, true}}, "B"},
        {{{"A", "MainCamera", true, false}, {"B", "MainCamera", true, true}}, "B"},
        {{{"A", "MainCamera", false, true}, {"B", "MainCamera", true, true}}, "B"},
        {{{"A", "Untagged", true, true}}, nullptr},
        {{{"A", "MainCamera", false, true}, {"B", "MainCamera", true, false}}, nullptr},
    };
    for (const Case& c : cases) {
        SimEngine engine;
        for (const Cam& k : c.cams) {
            SceneObject& o = engine.createObject(k.name);
            o.setTag(k.tag);
            o.addComponent<Camera>()->setEnabled(k.enabled);
            o.setActive(k.active);
        }
        Camera* main = engine.module<RenderModule>()->mainCamera();
        // The trace needs text, and a null expect has none to give.
        SCOPED_TRACE(c.expect ? c.expect : "none");
        if (!c.expect) {
            EXPECT_EQ(main, nullptr);
        } else {
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->object().name(), c.expect);
        }
    }
}

TEST(RenderCamera, CamerasAreListedByDepth) {
    SimEngine engine;
    const float depths[] = {2, -1, 0};
    // Depths 2, -1 and 0 go to C0, C1 and C2, so sorting from low to high gives C1, C2, C0, which
    // differs from the order of creation.
    for (int i = 0; i < 3; ++i) engine.createObject("C" + std::to_string(i)).addComponent<Camera>()->depth = depths[i];
    const auto cams = engine.module<RenderModule>()->cameras();
    ASSERT_EQ(cams.size(), 3u);
    EXPECT_EQ(cams[0]->object().name(), "C1");
    EXPECT_EQ(cams[1]->object().name(), "C2");
    EXPECT_EQ(cams[2]->object().name(), "C0");
}

// --- materials ----------------------------------------------------------------------------

TEST(RenderMaterial, WritingThroughARendererCopiesAndTheSharedOneStays) {
    const auto dir = tempContent("fivedays_render_materials");
    writeFile(
        dir / "materials" / "Wall.json",
        R"({ "shader": "Mobile/Diffuse", "color": [0.5, 0.5, 0.5], "mainTexture": "plaster", "tileMetres": 0.5 })");
    SimEngine engine(EngineConfig{dir.string(), 1, ""});
    SceneObject& a = engine.createObject("A");
    SceneObject& b = engine.createObject("B");
    auto* ra = a.addComponent<MeshRenderer>();
    auto* rb = b.addComponent<MeshRenderer>();
    ra->materialNames = {"Wall"};
    rb->materialNames = {"Wall"};
    // Both renderers name "Wall", and the checks below compare pointers: all three must be the
    // very same material, not equal copies.
    auto shared = engine.module<RenderModule>()->sharedMaterial("Wall");
    EXPECT_EQ(shared->shader, "Mobile/Diffuse");
    EXPECT_EQ(shared->mainTexture, "plaster");
    EXPECT_EQ(shared->tileMetres, 0.5f);
    EXPECT_EQ(ra->sharedMaterial(), shared);
    EXPECT_EQ(rb->sharedMaterial(), shared);
    // Asking for the shared material makes no copy, so looking at it leaves a renderer attached to
    // the shared one.
    EXPECT_FALSE(ra->hasOwnMaterial());

    // material() is the call that makes the copy, before the color is written. Later calls return
    // that same copy, which is why the color is still there on the next read.
    ra->material().color = Color{1, 0, 0, 1};
    EXPECT_TRUE(ra->hasOwnMaterial());
    EXPECT_EQ(ra->material().color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(&ra->material(), ra->sharedMaterial().get());  // it now draws with its copy
    EXPECT_EQ(ra->material().mainTexture, "plaster");        // the copy starts as the shared one
    EXPECT_EQ(shared->color, (Color{0.5f, 0.5f, 0.5f, 1}));
    // B never called material(), so it must still draw with the shared one after A has split off.
    EXPECT_EQ(rb->sharedMaterial(), shared);

    shared->color = Color{0, 0, 1, 1};  // writing the shared one reaches every sharer
    EXPECT_EQ(rb->sharedMaterial()->color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(ra->material().color, (Color{1, 0, 0, 1}));
    std::filesystem::remove_all(dir);
}

TEST(RenderMaterial, TransparentShaderNames) {
    // The word may stand anywhere in the name, but its capital counts: "transparent" in lower case
    // is not a match.
    const std::pair<const char*, bool> cases[] = {
        {"Mobile/Transparent/Vertex Color", true},
        {"Legacy Shaders/Transparent/VertexLit", true},
        {"Custom/Transparent Glass", true},
        {"Mobile/Diffuse", false},
        {"Standard", false},
        {"transparent", false},
    };
    for (auto [shader, transparent] : cases) {
        Material m;
        m.shader = shader;
        EXPECT_EQ(m.isTransparent(), transparent) << shader;
    }
}

TEST(RenderMaterial, BadMaterialFilesLogFileAndFieldAndStillGiveAMaterial) {
    const auto dir = tempContent("fivedays_render_badmaterials");
    // Each bad field has a line of its own, so the line numbers 2, 3 and 4 expected below show
    // that each message points at its own field.
    writeFile(dir / "materials" / "Odd.json",
              "{\n  \"shader\": \"No/Such/Shader\",\n  \"color\": \"red\",\n  \"tileMetres\": -2\n}");
    SimEngine engine(EngineConfig{dir.string(), 1, ""});
    // The capture has to be in place before the first sharedMaterial calls, whose messages are
    // checked.
    LogCapture log;
    auto odd = engine.module<RenderModule>()->sharedMaterial("Odd");
    auto gone = engine.module<RenderModule>()->sharedMaterial("Missing");
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(gone, nullptr);
    // A shader name that is not known falls back to "Standard", and a color that cannot be read
    // leaves the default color.
    EXPECT_EQ(odd->shader, "Standard");
    EXPECT_EQ(odd->color, Color{});
    EXPECT_TRUE(log.contains("Odd.json:2: shader"));
    EXPECT_TRUE(log.contains("Odd.json:3: color"));
    EXPECT_TRUE(log.contains("Odd.json:4: tileMetres"));
    // The negative size is dropped and the field stays at 0.
    EXPECT_EQ(odd->tileMetres, 0);
    EXPECT_TRUE(log.contains("Missing.json"));
    std::filesystem::remove_all(dir);
}

// --- fog and quality ----------------------------------------------------------------------

TEST(RenderFog, SceneSettingsSetFogAndEachLoadResetsIt) {
    const auto dir = tempContent("fivedays_render_fog");
    writeFile(
        dir / "foggy.json",
        R"({ "settings": { "fog": { "enabled": true, "color": [0.1, 0.2, 0.3], "mode": "linear", "start": 5, "end": 25 } }, "objects": [] })");
    writeFile(
        dir / "dense.json",
        R"({ "settings": { "fog": { "enabled": true, "mode": "exponential", "density": 0.1 } }, "objects": [] })");
    writeFile(dir / "clear.json", R"({ "objects": [] })");
    writeFile(dir / "bad.json", R"({ "settings": { "fog": { "enabled": true, "mode": "soup" } }, "objects": [] })");
    SimEngine engine(EngineConfig{dir.string(), 1, ""});
    RenderModule& render = *engine.module<RenderModule>();
    // A reference and not a copy: it is taken once, and the checks after each load read the
    // module's current fog through it.
    const FogSettings& fog = render.settings().fog;

    ASSERT_TRUE(engine.loadSceneFileNow((dir / "foggy.json").string()));
    EXPECT_TRUE(fog.enabled);
    EXPECT_EQ(fog.mode, FogMode::Linear);
    EXPECT_EQ(fog.color, (Color{0.1f, 0.2f, 0.3f, 1}));
    // Between start and end the visibility is (end - d) / (end - start): at 15 that is (25 - 15) /
    // (25 - 5) = 0.5. Nearer than the start it stays 1, and past the end it stays 0.
    const std::pair<float, float> linear[] = {{0, 1}, {5, 1}, {15, 0.5f}, {25, 0}, {90, 0}};
    for (auto [d, v] : linear) EXPECT_NEAR(fog.visibility(d), v, 1e-6f) << d;

    ASSERT_TRUE(engine.loadSceneFileNow((dir / "dense.json").string()));
    EXPECT_EQ(fog.mode, FogMode::Exponential);
    // Exponential fog gives exp(-density * distance), here exp(-0.1 * 10) = exp(-1).
    EXPECT_NEAR(fog.visibility(10), std::exp(-1.0f), 1e-6f);

    ASSERT_TRUE(engine.loadSceneFileNow((dir / "clear.json").string()));
    // clear.json has no settings at all, so the dense fog of the scene before must have been reset
    // by the load itself.
    EXPECT_FALSE(fog.enabled);
    EXPECT_FLOAT_EQ(fog.visibility(1000), 1);

    LogCapture log;
    ASSERT_TRUE(engine.loadSceneFileNow((dir / "bad.json").string()));
    EXPECT_TRUE(log.contains("settings.fog.mode"));
    // Only the unknown mode is dropped: "enabled" from the same block still counts, and the mode
    // falls back to linear.
    EXPECT_TRUE(fog.enabled);
    EXPECT_EQ(fog.mode, FogMode::Linear);
    std::filesystem::remove_all(dir);
}

TEST(RenderQuality, LevelsFromContentApplyBeforeTheNextRenderAndOutOfRangeIsIgnored) {
    const auto dir = tempContent("fivedays_render_quality");
    writeFile(dir / "quality.json", R"({ "default": 1, "levels": [
        { "name": "Fast", "resolutionScale": 0.5, "pixelLightCount": 0, "fog": "off" },
        { "name": "Good", "resolutionScale": 0.75, "pixelLightCount": 2, "fog": "vertex" },
        { "name": "Best", "resolutionScale": 1, "pixelLightCount": 4, "fog": "pixel" } ] })");
    SimEngine engine(EngineConfig{dir.string(), 1, ""});
    RenderModule& render = *engine.module<RenderModule>();
    EXPECT_EQ(render.qualityNames(), (std::vector<std::string>{"Fast", "Good", "Best"}));
    EXPECT_EQ(render.qualityLevel(), 1);
    EXPECT_EQ(render.appliedQuality().pixelLightCount, 2);

    // One request and what is expected of it: the level that was asked for, the level in use
    // before the next frame and the one in use after it.
    struct Step {
        int ask;
        int requested, appliedBefore, appliedAfter;
        bool logs;
    };
    // The steps build on each other. Asking for 0 changes the requested level at once, while level
    // 1 stays in use until a frame has run. 3 and -1 lie outside the three levels, so they are
    // logged and change nothing.
    const Step steps[] = {
        {0, 0, 1, 0, false}, {2, 2, 0, 2, false}, {3, 2, 2, 2, true}, {-1, 2, 2, 2, true}, {1, 1, 2, 1, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ask);
        LogCapture log;
        render.setQualityLevel(s.ask);
        EXPECT_EQ(render.qualityLevel(), s.requested);
        EXPECT_EQ(render.appliedQualityLevel(), s.appliedBefore);
        EXPECT_EQ(log.contains("out of range"), s.logs);
        // The frame is what puts the requested level to use.
        engine.frame(0.02);
        EXPECT_EQ(render.appliedQualityLevel(), s.appliedAfter);
    }
    // The last step asked for level 1, so these are the values of "Good".
    EXPECT_FLOAT_EQ(render.appliedQuality().resolutionScale, 0.75f);
    EXPECT_EQ(render.appliedQuality().fog, FogQuality::Vertex);
    std::filesystem::remove_all(dir);
}

TEST(RenderQuality, BrokenEntriesLogFileLineAndFieldAndKeepDefaults) {
    const auto dir = tempContent("fivedays_render_badquality");
    writeFile(
        dir / "quality.json",
        "{ \"levels\": [\n  { \"name\": \"A\", \"resolutionScale\": 9 },\n  { \"name\": \"B\", \"fog\": \"fuzzy\" } ] }");
    // The quality file is read while the engine is being set up, so the capture has to exist
    // before the engine does.
    LogCapture log;
    SimEngine engine(EngineConfig{dir.string(), 1, ""});
    RenderModule& render = *engine.module<RenderModule>();
    ASSERT_EQ(render.qualityLevels().size(), 2u);
    EXPECT_FLOAT_EQ(render.qualityLevels()[0].resolutionScale, 1);
    EXPECT_EQ(render.qualityLevels()[1].fog, FogQuality::Pixel);
    EXPECT_TRUE(log.contains("quality.json:2: levels[0].resolutionScale"));
    EXPECT_TRUE(log.contains("quality.json:3: levels[1].fog"));
    EXPECT_EQ(render.qualityLevel(), 1);  // no default given: the last level
    std::filesystem::remove_all(dir);
}

// --- particles ----------------------------------------------------------------------------

TEST(RenderParticles, EmitAtRateLiveTheirLifetimeAndStop) {
    SimEngine engine;
    auto* e = engine.createObject("Sparks").addComponent<ParticleEmitter>();
    e->emissionRate = 10;
    e->lifetime = 0.5f;
    e->startSpeed = 0;
    EXPECT_TRUE(e->isPlaying());  // plays on awake
    struct Step {
        int frames;
        size_t count;
    };
    // dt 0.1: one particle a frame; each lives 5 frames.
    const Step steps[] = {{1, 1}, {2, 3}, {2, 5}, {3, 5}};
    // The steps add up to 1, 3, 5 and 8 frames. From the fifth frame on, one particle dies for
    // each one born, so the count stays at 5.
    for (const Step& s : steps) {
        runFrames(engine, s.frames, 0.1);
        EXPECT_EQ(e->particleCount(), s.count);
    }
    e->stop();
    EXPECT_FALSE(e->isPlaying());
    // The five particles are one frame apart in age, so two frames without new ones leave 3, and
    // three more leave none.
    runFrames(engine, 2, 0.1);
    EXPECT_EQ(e->particleCount(), 3u);  // no new ones; the old ones run out
    runFrames(engine, 3, 0.1);
    EXPECT_EQ(e->particleCount(), 0u);

    e->maxParticles = 4;
    // emit works on a stopped emitter too, but maxParticles still holds: of the 10 asked for, 4
    // are made.
    e->emit(10);
    EXPECT_EQ(e->particleCount(), 4u);
}

TEST(RenderParticles, TimeScaleZeroFreezesParticles) {
    SimEngine engine;
    auto* e = engine.createObject("Smoke").addComponent<ParticleEmitter>();
    // Without spread the particles fly straight along the emitter's z axis, so z alone shows below
    // whether they moved.
    e->spreadAngle = 0;
    e->startSpeed = 1;
    // Ten seconds is far longer than the test runs, so no particle dies and the indexes keep
    // meaning the same particles.
    e->lifetime = 10;
    runFrames(engine, 3, 0.1);
    // A copy of the list, so the later frames cannot change what is compared against.
    const auto before = e->particles();
    ASSERT_FALSE(before.empty());
    engine.setTimeScale(0);
    runFrames(engine, 20, 0.1);
    // An equal size shows that nothing was emitted while time stood still. It also has to hold
    // before the loop uses one index for both lists.
    ASSERT_EQ(e->particles().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(e->particles()[i].position, before[i].position);
        EXPECT_EQ(e->particles()[i].age, before[i].age);
    }
    engine.setTimeScale(1);
    runFrames(engine, 1, 0.1);
    // With time running again the same particle has to move on from where it stopped.
    EXPECT_GT(e->particles()[0].position.z, before[0].position.z);
}

TEST(RenderParticles, CollisionsCallBothSides) {
    struct Case {
        bool collisions;
        bool query;
        bool expectHits;
    };
    // Hits need both the emitter's collisions flag and a query. With the flag set but no query the
    // particles just fly on, and nobody is called.
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.collisions << c.query);
        SimEngine engine;
        SceneObject& floor = engine.createObject("Floor");
        auto* floorRec = floor.addComponent<HitRecorder>();
        SceneObject& hose = engine.createObject("Hose");
        // At speed 5 and 0.1 seconds a frame a particle falls half a unit per frame, so the six
        // frames below are enough to cross the floor at 0.
        hose.setPosition({0, 1, 0});
        hose.setEulerAngles({90, 0, 0});  // pointing down
        auto* e = hose.addComponent<ParticleEmitter>();
        auto* hoseRec = hose.addComponent<HitRecorder>();
        e->spreadAngle = 0;
        e->startSpeed = 5;
        e->lifetime = 10;
        e->collisions = c.collisions;
        FloorQuery q;
        q.floor = &floor;
        // The module gets only a pointer, so q has to live as long as frames are run.
        if (c.query) engine.module<RenderModule>()->setParticleCollisionQuery(&q);
        runFrames(engine, 6, 0.1);
        if (c.expectHits) {
            ASSERT_FALSE(hoseRec->hits.empty());
            EXPECT_EQ(hoseRec->hits[0], "Floor");
            // Each hit calls both objects, so the lists must be equally long. Each side is given
            // the other one: the hose gets the floor, and the floor gets the hose.
            ASSERT_EQ(floorRec->hits.size(), hoseRec->hits.size());
            EXPECT_EQ(floorRec->hits[0], "Hose");
            for (const Particle& p : e->particles()) EXPECT_GE(p.position.y, 0);  // hit ones died at the floor
        } else {
            EXPECT_TRUE(hoseRec->hits.empty());
            EXPECT_TRUE(floorRec->hits.empty());
        }
    }
}

TEST(RenderParticles, FieldsBindForSceneFilesAndSpawnCopies) {
    SimEngine engine;
    SceneObject& o = engine.createObject("Fx");
    auto* e = o.addComponent<ParticleEmitter>();
    e->emissionRate = 33;
    e->collisions = true;
    auto* m = o.addComponent<MeshRenderer>();
    m->mesh = "capsule";
    auto* l = o.addComponent<Light>();
    l->type = LightType::Spot;
    l->spotAngle = 45;
    auto* cam = o.addComponent<Camera>();
    cam->fieldOfView = 42;
    // The values set above have to arrive in the copy; a field that spawn missed would show up in
    // the checks below with its default.
    SceneObject* copy = engine.spawn(o);
    EXPECT_FLOAT_EQ(copy->getComponent<ParticleEmitter>()->emissionRate, 33);
    EXPECT_TRUE(copy->getComponent<ParticleEmitter>()->collisions);
    EXPECT_EQ(copy->getComponent<MeshRenderer>()->mesh, "capsule");
    EXPECT_EQ(copy->getComponent<Light>()->type, LightType::Spot);
    EXPECT_FLOAT_EQ(copy->getComponent<Light>()->spotAngle, 45);
    EXPECT_FLOAT_EQ(copy->getComponent<Camera>()->fieldOfView, 42);
    // The original and its copy are both listed, hence 2 lights and 2 renderers.
    EXPECT_EQ(engine.module<RenderModule>()->lights().size(), 2u);
    EXPECT_EQ(engine.module<RenderModule>()->renderers().size(), 2u);

    LogCapture log;
    engine.createObject("Blob").addComponent<MeshRenderer>()->mesh = "teapot";
    SceneObject& blob2 = engine.createObject("Blob2");
    // While the object is inactive the renderer can be added and given its mesh, so the bad name
    // is already in place when setActive(true) switches the object on.
    blob2.setActive(false);
    blob2.addComponent<MeshRenderer>()->mesh = "teapot";
    blob2.setActive(true);
    EXPECT_TRUE(log.contains("'Blob2': mesh: unknown mesh 'teapot'"));
    // Still the two capsules: a renderer whose mesh is unknown is logged and left out of the list.
    EXPECT_EQ(engine.module<RenderModule>()->renderers().size(), 2u);
}
