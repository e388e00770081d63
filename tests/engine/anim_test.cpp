/*
 * Drives animation through a simulated engine in 0.1 s frames and checks the resulting poses,
 * states, events and log lines. The rigs build an engine, one object and a player or animator on
 * it; a test then plays or sets something, steps frames and reads the object's x, which the
 * fixture clips tie to clip time or to a fixed value. Because those clips are so plain, nearly
 * every expected number can be worked out by hand from frames times 0.1. The file tests write JSON
 * into a temporary content folder and compare the logged line numbers with that text. Order
 * matters in the rigs: clips and transitions go in before playback starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/animator.h"
#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/json_lines.h"
#include "test_support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::runFrames;
using testing_support::SimEngine;

namespace {

// Stands for "not given" in the tables below: a time to leave untouched, or a key tangent with no
// explicit slope. NaN compares unequal even to itself, so it has to be detected with std::isnan,
// not ==.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Receives clip events and carries a float field for curves.
class AnimProbe : public Behaviour {
    ENGINE_COMPONENT(AnimProbe)
public:
    float intensity = 0;
    std::string label;
    // Borrowed from the test and may stay null, in which case Hit and Mark record nothing. The
    // vector has to outlive the probe, so tests declare it before the rig.
    std::vector<std::string>* calls = nullptr;
    // Curves and events find their targets by these registered names: "AnimProbe.intensity"
    // reaches the float, and an event with op "Mark" reaches Mark(). The string field label is
    // registered as well, which gives one test a field that exists but is not a float.
    void describe(Fields& f) override {
        f.field("intensity", intensity);
        f.field("label", label);
        f.op("Hit", &AnimProbe::Hit);
        f.op("Mark", &AnimProbe::Mark);
    }
    // An event added without an argument arrives here as an empty string and is recorded as
    // "Hit()", while one with "a" is recorded as "Hit(a)".
    void Hit(std::string arg) {
        if (calls) calls->push_back(label + "Hit(" + arg + ")");
    }
    void Mark() {
        if (calls) calls->push_back(label + "Mark");
    }
};

/// x goes linearly 0 -> 10 over one second.
std::shared_ptr<AnimationClip> slide(const std::string& name, WrapMode wrap = WrapMode::Once) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1;
    c->wrap = wrap;
    // The empty path targets the object that holds the player. With x = 10 * time, each 0.1 s
    // frame at speed 1 moves x by 1, so x read after five frames is 5.
    c->addCurve("", "localPosition.x", {{0, 0}, {1, 10}}, Interpolation::Linear);
    return c;
}

/// x held at a constant value.
std::shared_ptr<AnimationClip> hold(const std::string& name, float x) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1;
    c->wrap = WrapMode::Loop;
    // Both keys carry the same value, so x does not depend on the clip's time. In a blend, x then
    // depends only on the weights and on the other clip.
    c->addCurve("", "localPosition.x", {{0, x}, {1, x}}, Interpolation::Linear);
    return c;
}

/// An object with a ClipPlayer; frames are 0.1 s.
struct Rig {
    // Owns the objects that obj and player point to, so both raw pointers are valid only as long
    // as the rig itself.
    SimEngine e;
    SceneObject* obj = nullptr;
    ClipPlayer* player = nullptr;
    explicit Rig(std::vector<std::shared_ptr<AnimationClip>> clips, EngineConfig cfg = {}) : e(std::move(cfg)) {
        obj = &e.createObject("Actor");
        // No fixture clip produces 99, so an x of 0 proves that a clip wrote its first pose and is
        // not just the object's starting position.
        obj->setLocalPosition({99, 0, 0});
        player = obj->addComponent<ClipPlayer>();
        for (auto& c : clips) player->addClip(c);
    }
    float x() const { return obj->localPosition().x; }
    void frames(int n) { runFrames(e, n, 0.1); }
};

// A content folder for one test, created empty and removed with the object. The folder name comes
// from the running test's name, so an instance must be created inside a test body, where
// current_test_info() is not null, and two instances in one test would share the same folder.
class TempContent {
public:
    TempContent() {
        root = std::filesystem::temp_directory_path() /
               ("fivedays-anim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left; a stale clip file could otherwise
        // satisfy a test that expects it to be absent.
        std::filesystem::remove_all(root);
        // An ofstream does not create directories, so write() depends on these existing for paths
        // such as "clips/bad.json".
        for (const char* d : {"clips", "animators", "scenes"}) std::filesystem::create_directories(root / d);
    }
    ~TempContent() { std::filesystem::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call reads it.
    void write(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
    EngineConfig config() const {
        EngineConfig cfg;
        // An engine built with this config resolves clip and controller names against the
        // temporary folder: "rise" becomes clips/rise.json and "lamp" animators/lamp.json.
        cfg.contentRoot = root.string();
        return cfg;
    }
    std::filesystem::path root;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Curves
// ---------------------------------------------------------------------------------------------
TEST(AnimCurve, EvaluatesHoldsEndsAndInterpolates) {
    struct Row {
        const char* label;
        Interpolation interp;
        std::vector<Keyframe> keys;
        float t, want;
    };
    // The segments rise by 10 and by 20 so that the automatic slope at the middle key, (30 - 0) /
    // (2 - 0) = 15, differs from the slope of either segment.
    const std::vector<Keyframe> three = {{0, 0}, {1, 10}, {2, 30}};
    // Smooth at 0.5: the cubic's end values give 10 * 0.5 = 5, the flat first key adds nothing,
    // and slope 15 at the second key adds 15 * (0.125 - 0.25) = -1.875, which makes 3.125. In the
    // explicit row both slopes are 10 over a rise of 10, so the cubic becomes a straight line and
    // gives 2.5 at 0.25.
    const Row rows[] = {
        {"before the first key holds it", Interpolation::Smooth, three, -5, 0},
        {"after the last key holds it", Interpolation::Smooth, three, 9, 30},
        {"on a key", Interpolation::Smooth, three, 1, 10},
        // Flat at the first key, slope 15 through the neighbours at the middle one.
        {"smooth uses automatic tangents", Interpolation::Smooth, three, 0.5f, 3.125f},
        {"linear", Interpolation::Linear, three, 0.5f, 5},
        {"constant holds the key before", Interpolation::Constant, three, 1.5f, 10},
        {"explicit tangents", Interpolation::Smooth, {{0, 0, kNaN, 10}, {1, 10, 10, kNaN}}, 0.25f, 2.5f},
        {"a single key is constant", Interpolation::Smooth, {{0.5f, 4}}, 3, 4},
    };
    for (const Row& r : rows) {
        AnimationCurve c;
        c.interpolation = r.interp;
        c.keys = r.keys;
        EXPECT_NEAR(c.evaluate(r.t), r.want, 1e-4f) << r.label;
    }
}

// ---------------------------------------------------------------------------------------------
// Play, stop, is-playing
// ---------------------------------------------------------------------------------------------
TEST(ClipPlayer, OnceClipTravelTable) {
    // Each row runs in two stages: preFrames at speed 1, then the new speed and optional new time,
    // a second play() and the remaining frames. The second play() hits a clip that is already
    // playing, so it must leave the time alone.
    struct Row {
        const char* label;
        int preFrames;  // played at speed 1 first
        float speed;    // then this speed
        float setTime;  // then this time (NaN: untouched), then play() again
        int frames;
        float wantTime;
        bool wantPlaying;
        float wantX;
    };
    // Backward from the end: time is set to 1, three frames at speed -1 take it to 0.7, and x is
    // 7. With speed -50 a single frame steps 5 seconds back, from 0.5 to -4.5, which must end as
    // time 0 on the first pose and not as a negative time.
    const Row rows[] = {
        {"plays forward", 0, 1, kNaN, 5, 0.5f, true, 5},
        {"play does not rewind a playing clip", 5, 1, kNaN, 0, 0.5f, true, 5},
        {"crossing the end stops on the last pose", 0, 1, kNaN, 11, 1, false, 10},
        // A stopped clip starts at time 0 whatever its speed: going backward it leaves [0, length]
        // in its first step and stops on the first pose.
        {"stopped clip with negative speed stops at the first frame", 0, -1, kNaN, 1, 0, false, 0},
        {"speed -50 on a stopped clip shows the first frame", 0, -50, kNaN, 1, 0, false, 0},
        {"speed -50 on a playing clip rewinds to the first frame", 5, -50, kNaN, 1, 0, false, 0},
        {"backward from the end", 0, -1, 1, 3, 0.7f, true, 7},
        {"backward across the start stops on the first pose", 0, -1, 1, 11, 0, false, 0},
    };
    for (const Row& r : rows) {
        Rig rig({slide("open")});
        ASSERT_TRUE(rig.player->play("open"));
        EXPECT_TRUE(rig.player->isPlaying("open")) << r.label << ": playing from the call";
        rig.frames(r.preFrames);
        // A reference into the player's own state: speed and time set through it affect playback
        // directly, and the values read after the frames are the current ones.
        ClipState& s = rig.player->state("open");
        s.speed = r.speed;
        if (!std::isnan(r.setTime)) s.time = r.setTime;
        rig.player->play("open");
        rig.frames(r.frames);
        EXPECT_NEAR(s.time, r.wantTime, 1e-4f) << r.label;
        EXPECT_EQ(rig.player->isPlaying("open"), r.wantPlaying) << r.label;
        EXPECT_NEAR(rig.x(), r.wantX, 1e-3f) << r.label;
    }
}

// Covers the two ways a clip ends early. play() on another clip stops and rewinds the first one at
// once, before a frame has run, and stop() rewinds the time without touching the object's
// position.
TEST(ClipPlayer, PlayStopsOthersAndStopRewindsKeepingThePose) {
    Rig rig({slide("open"), hold("shut", -3)});
    rig.player->play("shut");
    rig.frames(2);
    rig.player->play("open");
    EXPECT_FALSE(rig.player->isPlaying("shut"));
    EXPECT_EQ(rig.player->state("shut").time, 0.0f);
    rig.frames(5);
    EXPECT_NEAR(rig.x(), 5, 1e-3f);
    rig.player->stop("open");
    EXPECT_FALSE(rig.player->isPlaying());
    EXPECT_EQ(rig.player->state("open").time, 0.0f);
    // If the stopped clip were still sampled at its rewound time 0, x would drop to 0; if it still
    // advanced, x would reach 8.
    rig.frames(3);
    EXPECT_NEAR(rig.x(), 5, 1e-3f) << "a stopped clip leaves the pose alone";
    rig.player->play("open");
    // One frame from time 0 gives x = 1. Had stop() kept the old time of 0.5, the same frame would
    // give 6.
    rig.frames(1);
    EXPECT_NEAR(rig.x(), 1, 1e-3f) << "starts again at time 0";
}

TEST(ClipPlayer, ClipsItDoesNotHoldNeverPlay) {
    // An empty name, an unknown one and one that differs only in case: lookup is exact, so "OPEN"
    // does not find "open".
    for (const char* name : {"", "nope", "OPEN"}) {
        // A new capture for every name, so that the message checked at the end of the pass cannot
        // come from an earlier name.
        LogCapture cap;
        Rig rig({slide("open", WrapMode::Loop)});
        rig.player->play("open");
        EXPECT_FALSE(rig.player->play(name)) << name;
        EXPECT_FALSE(rig.player->crossFade(name)) << name;
        EXPECT_FALSE(rig.player->isPlaying(name)) << name;
        EXPECT_EQ(rig.player->find(name), nullptr) << name;
        EXPECT_TRUE(rig.player->isPlaying("open")) << "an unknown name leaves the others alone: " << name;
        // The clip started before the failed calls has to keep advancing: two frames give x = 2.
        rig.frames(2);
        EXPECT_NEAR(rig.x(), 2, 1e-3f);
        EXPECT_TRUE(cap.contains("no clip '" + std::string(name) + "'")) << name;
    }
}

// Each mode is sampled past the clip's one-second end, where the modes differ, and isPlaying tells
// ClampForever from Once, which both rest at x = 10.
TEST(ClipPlayer, WrapModes) {
    struct Row {
        WrapMode wrap;
        int frames;
        float wantX;
        bool wantPlaying;
    };
    // 13 frames are 1.3 s: Loop wraps to 0.3 and x = 3, while PingPong is on its way back at 2 -
    // 1.3 = 0.7 and x = 7. After 25 frames PingPong is 0.5 s into its second round trip, so x = 5.
    const Row rows[] = {
        {WrapMode::Loop, 13, 3, true},          {WrapMode::PingPong, 13, 7, true}, {WrapMode::PingPong, 25, 5, true},
        {WrapMode::ClampForever, 13, 10, true}, {WrapMode::Once, 13, 10, false},
    };
    for (const Row& r : rows) {
        Rig rig({slide("c", r.wrap)});
        rig.player->play("c");
        rig.frames(r.frames);
        EXPECT_NEAR(rig.x(), r.wantX, 1e-3f) << wrapModeName(r.wrap) << " " << r.frames;
        EXPECT_EQ(rig.player->isPlaying("c"), r.wantPlaying) << wrapModeName(r.wrap);
    }
    // The per-state override wins over the clip's own mode.
    Rig rig({slide("c", WrapMode::Once)});
    // The clip itself remains Once, which would stop at x = 10 after 13 frames. Only this state's
    // setting makes it wrap to 0.3.
    rig.player->state("c").wrapMode = WrapMode::Loop;
    rig.player->play("c");
    rig.frames(13);
    EXPECT_NEAR(rig.x(), 3, 1e-3f);
    EXPECT_TRUE(rig.player->isPlaying("c"));
}

// Follows a fade, then reverses it half done. In every checked frame the two weights must add up
// to 1; otherwise the blended x would sink or overshoot even between equal poses.
TEST(ClipPlayer, CrossFadeWeightsSumToOneAndBlendThePose) {
    Rig rig({slide("walk", WrapMode::Loop), hold("run", 20)});
    rig.player->play("walk");
    rig.frames(2);
    // A 0.4 s fade covers four frames, so run gains 0.25 per frame. The loop stops after three of
    // them, with walk still at weight 0.25 and playing.
    ASSERT_TRUE(rig.player->crossFade("run", 0.4f));
    ClipState& walk = rig.player->state("walk");
    ClipState& run = rig.player->state("run");
    EXPECT_EQ(run.time, 0.0f);
    for (int i = 1; i <= 3; ++i) {
        rig.frames(1);
        EXPECT_NEAR(walk.weight + run.weight, 1, 1e-5f) << i;
        EXPECT_NEAR(run.weight, 0.25f * i, 1e-4f) << i;
        EXPECT_TRUE(rig.player->isPlaying("walk")) << "still playing while fading out";
        // Holds because walk.time stays below 1 here, so the loop has not wrapped. In the first
        // pass the time is 0.3: x = 0.75 * 3 + 0.25 * 20 = 7.25.
        const float walkX = 10 * walk.time;
        EXPECT_NEAR(rig.x(), walk.weight * walkX + run.weight * 20, 1e-3f) << i;
    }
    // Fading back to a clip that is still playing keeps its time.
    const float walkTime = walk.time;
    // Turns the fade round while both clips still have weight. Rewinding walk at this point would
    // make the pose jump, so its time has to carry on from 0.5.
    rig.player->crossFade("walk", 0.2f);
    EXPECT_EQ(walk.time, walkTime);
    rig.frames(1);
    EXPECT_NEAR(walk.time, walkTime + 0.1f, 1e-4f);
    EXPECT_NEAR(walk.weight + run.weight, 1, 1e-5f);
    // With the frame above this makes 0.3 s, more than the 0.2 s fade, so run has lost its weight
    // and is stopped while walk is back at 1.
    rig.frames(2);
    EXPECT_FALSE(rig.player->isPlaying("run"));
    EXPECT_NEAR(walk.weight, 1, 1e-5f);
    // Taking off the whole seconds gives the position inside the one-second loop, whether or not
    // the state's time itself wraps.
    EXPECT_NEAR(rig.x(), 10 * (walk.time - std::floor(walk.time)), 1e-3f);
}

// There is no other clip to fade from, so the new one takes full weight at once. A partial weight
// would leave a trace of the start position 99 in x or shrink the pose.
TEST(ClipPlayer, CrossFadeWithNothingPlayingStartsAtFullWeight) {
    Rig rig({slide("open")});
    rig.player->crossFade("open");
    rig.frames(1);
    EXPECT_EQ(rig.player->state("open").weight, 1.0f);
    EXPECT_NEAR(rig.x(), 1, 1e-3f);
}

// The event at 0.45 lies between the frozen time 0.3 and the 0.8 the clip would reach if the five
// frozen frames counted. A clip that kept running would therefore show up in the time, the pose
// and the recorded calls alike.
TEST(ClipPlayer, TimeScaleZeroFreezesSampling) {
    std::vector<std::string> calls;
    auto c = slide("open", WrapMode::Loop);
    c->addEvent(0.45f, "Mark");
    Rig rig({c});
    rig.obj->addComponent<AnimProbe>()->calls = &calls;
    rig.player->play("open");
    rig.frames(3);
    rig.e.setTimeScale(0);
    rig.frames(5);
    EXPECT_NEAR(rig.player->state("open").time, 0.3f, 1e-4f);
    EXPECT_NEAR(rig.x(), 3, 1e-3f);
    EXPECT_TRUE(calls.empty());
    rig.e.setTimeScale(1);
    // Resuming continues from 0.3 to 0.5. That crosses 0.45 once, so exactly one call is recorded.
    rig.frames(2);
    EXPECT_NEAR(rig.x(), 5, 1e-3f);
    EXPECT_EQ(calls.size(), 1u);
}

// Checks both which events fire and their order, since the recorded calls are compared as a whole
// sequence. Events at the very end of the clip are part of it: the one at time 1 fires when
// playback stops there, starts backward from there or turns round there, once each.
TEST(ClipPlayer, EventsFireOnceWhenCrossedInEitherDirection) {
    struct Row {
        const char* label;
        WrapMode wrap;
        float speed, startTime;
        int frames;
        std::vector<std::string> want;
    };
    // Loop for 14 frames covers 1.4 s and meets the event at 0.25 again at 1.25. Ping-pong for 18
    // frames turns at 1 and comes back to 0.2, passing 0.55 and 0.25 a second time but the end
    // event only once. Two frames reach 0.2, just short of the first event.
    const Row rows[] = {
        {"forward", WrapMode::Once, 1, 0, 12, {"Hit(a)", "Mark", "Hit()"}},
        {"backward", WrapMode::Once, -1, 1, 12, {"Hit()", "Mark", "Hit(a)"}},
        {"loop passes each cycle", WrapMode::Loop, 1, 0, 14, {"Hit(a)", "Mark", "Hit()", "Hit(a)"}},
        {"ping-pong comes back", WrapMode::PingPong, 1, 0, 18, {"Hit(a)", "Mark", "Hit()", "Mark", "Hit(a)"}},
        {"not yet reached", WrapMode::Once, 1, 0, 2, {}},
    };
    for (const Row& r : rows) {
        auto c = slide("c", r.wrap);
        // 0.25 and 0.55 lie midway between frame times, so small rounding in the summed frame time
        // cannot move a crossing into another frame.
        c->addEvent(0.25f, "Hit", "a");
        c->addEvent(0.55f, "Mark");
        c->addEvent(1.0f, "Hit");
        std::vector<std::string> calls;
        Rig rig({c});
        rig.obj->addComponent<AnimProbe>()->calls = &calls;
        ClipState& s = rig.player->state("c");
        s.speed = r.speed;
        rig.player->play("c");
        // Set after play(), because a stopped clip starts at time 0; the backward row needs to
        // begin at 1.
        s.time = r.startTime;
        rig.frames(r.frames);
        EXPECT_EQ(calls, r.want) << r.label;
    }
}

// One event goes to both probes on the object, in the order they were added. An event whose
// operation no component has is logged and does not disturb the other.
TEST(ClipPlayer, EventsReachEveryComponentThatHasTheOperation) {
    auto c = slide("c");
    // Both events fall inside the first 0.1 s frame, so the unknown one is handled in the same
    // step as the known one.
    c->addEvent(0.05f, "Mark");
    c->addEvent(0.06f, "Nobody");
    std::vector<std::string> calls;
    Rig rig({c});
    auto* a = rig.obj->addComponent<AnimProbe>();
    auto* b = rig.obj->addComponent<AnimProbe>();
    a->calls = b->calls = &calls;
    a->label = "a.";
    b->label = "b.";
    LogCapture cap;
    rig.player->play("c");
    rig.frames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Mark", "b.Mark"}));
    EXPECT_TRUE(cap.contains("event 'Nobody' has no receiver"));
}

// ---------------------------------------------------------------------------------------------
// Bindings: descendants, rotation, component fields, active flags
// ---------------------------------------------------------------------------------------------
TEST(ClipPlayer, DrivesDescendantsRotationFloatFieldsAndActiveFlags) {
    auto c = std::make_shared<AnimationClip>();
    c->name = "door";
    c->length = 1;
    // Paths lead from the player's object down through child names, separated by slashes. The
    // player sits on the parent of Door, so the path starts at "Door" and not at "Actor".
    c->addCurve("Door/Handle", "localRotation.y", {{0, 0}, {1, 90}});
    c->addCurve("Door/Lamp", "AnimProbe.intensity", {{0, 0}, {1, 2}}, Interpolation::Linear);
    // The expected flags follow the key before the sampled time: 1 at 0.3 s, 0 at 0.5 s and 1
    // again at 0.8 s. The last step also shows that the curve can still reach an object it has
    // switched off.
    c->addCurve("Door/Lamp", "active", {{0, 1}, {0.45f, 0}, {0.75f, 1}});
    Rig rig({c});
    SceneObject& door = rig.e.createObject("Door", rig.obj);
    SceneObject& handle = rig.e.createObject("Handle", &door);
    // The clip has no curve for x, so this angle must survive while y is driven.
    handle.setLocalEulerAngles({10, 0, 0});
    SceneObject& lamp = rig.e.createObject("Lamp", &door);
    auto* probe = lamp.addComponent<AnimProbe>();
    rig.player->play("door");

    // Frames add up from row to row, so the samples are at 0.3, 0.5 and 0.8 s. The smooth curve
    // gives 90 * (3t² - 2t³): 19.44 degrees at 0.3, 45 at 0.5 and 80.64 at 0.8. The linear
    // intensity is simply 2t.
    struct Row {
        int frames;  // more frames
        float rotY, intensity;
        bool lampActive;
    };
    // Smooth two-key curve: flat ends, so the middle is exactly half-way.
    const Row rows[] = {{3, 90 * (3 * 0.09f - 2 * 0.027f), 0.6f, true},
                        {2, 45, 1.0f, false},
                        {3, 90 * (3 * 0.64f - 2 * 0.512f), 1.6f, true}};
    for (const Row& r : rows) {
        rig.frames(r.frames);
        EXPECT_NEAR(handle.localEulerAngles().y, r.rotY, 1e-2f);
        EXPECT_NEAR(handle.localEulerAngles().x, 10, 1e-3f) << "axes the clip leaves alone keep their angle";
        EXPECT_EQ(lamp.activeSelf(), r.lampActive);
        // The field is compared only while the lamp is active; nothing is required of it while the
        // lamp is off.
        if (r.lampActive) {
            EXPECT_NEAR(probe->intensity, r.intensity, 1e-4f);
        }
    }
}

// Three bindings fail in different ways: no object at the path, a field of the wrong type, and no
// such component. Each gets its own message, and none may stop the slide curve in the same clip.
TEST(ClipPlayer, UnresolvedTargetsAreLoggedAndSkipped) {
    auto c = slide("c");
    c->addCurve("Missing/Child", "localPosition.y", {{0, 1}});
    c->addCurve("", "AnimProbe.label", {{0, 1}});
    c->addCurve("", "Nothing.value", {{0, 1}});
    Rig rig({c});
    rig.obj->addComponent<AnimProbe>();
    // Capturing starts before play(), so messages are caught whether bindings are looked up on the
    // call or on the first frame.
    LogCapture cap;
    rig.player->play("c");
    rig.frames(5);
    EXPECT_NEAR(rig.x(), 5, 1e-3f) << "the curves that resolve still play";
    EXPECT_TRUE(cap.contains("no object at path 'Missing/Child'"));
    EXPECT_TRUE(cap.contains("no float field 'label' (not a float)"));
    EXPECT_TRUE(cap.contains("no component 'Nothing'"));
}

// The index order is the order in the clips list, then clips added by addClip(). The library holds
// idle_a first, so finding open_door at index 0 shows that library order plays no part.
TEST(ClipPlayer, ListsClipsInOrder) {
    SimEngine e;
    auto& lib = *e.module<AnimationModule>();
    lib.addClip(slide("idle_a"));
    lib.addClip(slide("open_door"));
    SceneObject& o = e.createObject("A");
    auto* p = o.addComponent<ClipPlayer>();
    p->clips = {"open_door", "idle_a"};
    p->addClip(slide("close_door"));
    // ASSERT rather than EXPECT, because the lines below index up to 2.
    ASSERT_EQ(p->clipCount(), 3u);
    EXPECT_EQ(p->clipName(0), "open_door");
    EXPECT_EQ(p->clipName(1), "idle_a");
    EXPECT_EQ(p->clipName(2), "close_door");
    EXPECT_EQ(p->stateAt(2).name(), "close_door");
}

// ---------------------------------------------------------------------------------------------
// Files and scenes
// ---------------------------------------------------------------------------------------------
TEST(AnimClipFile, ErrorsNameFileLineAndField) {
    TempContent t;
    t.write("clips/bad.json", R"({
  "length": -1,
  "wrap": "sideways",
  "curves": [
    { "path": "", "property": "localPosition.q", "keys": [[0, 1]] },
    { "path": "", "property": "localPosition.x", "keys": [[0, 1], ["x", 2]] }
  ],
  "events": [ { "time": 0.5 },
              { "time": 0.2, "op": "Mark", "arg": "x" } ]
})");
    LogCapture cap;
    auto clip = loadClipFile(t.root / "clips/bad.json");
    // Bad fields do not reject the file. The clip still loads, with defaults or without the faulty
    // entries, and each problem is logged.
    ASSERT_TRUE(clip);
    const std::string f = (t.root / "clips/bad.json").string();
    struct Row {
        int line;
        const char* field;
    };
    for (const Row r : {Row{2, "length"}, Row{3, "wrap"}, Row{5, "property"}, Row{6, "keys"}, Row{8, "op"}}) {
        const std::string where = f + ":" + std::to_string(r.line) + ": clip 'bad' field '" + r.field + "'";
        EXPECT_TRUE(cap.contains(where)) << where;
    }
    // A negative length and an unknown wrap word fall back to 1 and Once. The curve with the
    // unknown property is dropped, while the other curve loses only its bad key and keeps [0, 1].
    EXPECT_EQ(clip->length, 1.0f);
    EXPECT_EQ(clip->wrap, WrapMode::Once);
    ASSERT_EQ(clip->curves.size(), 1u);
    EXPECT_EQ(clip->curves[0].keys.size(), 1u);
    ASSERT_EQ(clip->events.size(), 1u);
    // Compared as an optional, so a missing argument would not pass for an empty one.
    EXPECT_EQ(clip->events[0].arg, std::optional<std::string>("x"));

    t.write("clips/broken.json", "{\n  \"length\": 1,\n  \"wrap\" \"loop\"\n}");
    EXPECT_FALSE(loadClipFile(t.root / "clips/broken.json"));
    EXPECT_TRUE(cap.contains("broken.json:3"));
    EXPECT_FALSE(loadClipFile(t.root / "clips/absent.json"));
    EXPECT_TRUE(cap.contains("absent.json"));
}

TEST(AnimScene, SceneFieldsBindPlayerAndAnimator) {
    TempContent t;
    // The files have to exist before the scene is loaded, since the scene refers to clips and
    // controller by name only.
    t.write("clips/rise.json", R"({ "length": 1, "wrap": "loop",
      "curves": [ { "path": "", "property": "localPosition.y", "interpolation": "linear", "keys": [[0, 0], [1, 4]] } ] })");
    t.write("animators/lamp.json", R"({
  "parameters": [ { "name": "On", "type": "bool" } ],
  "states": [ { "name": "Off", "clip": "rise", "speed": 0 }, { "name": "Lit", "clip": "rise", "loop": true } ],
  "default": "Off",
  "transitions": [ { "from": "Off", "to": "Lit", "conditions": [ { "param": "On", "test": "==", "value": true } ] } ]
})");
    t.write("scenes/s.json", R"({ "objects": [
      { "name": "Lift", "components": [ { "type": "ClipPlayer", "clips": ["rise", "gone"], "clip": "rise", "playAutomatically": true } ] },
      { "name": "Lamp", "components": [ { "type": "Animator", "controller": "lamp" } ] } ] })");
    SimEngine e(t.config());
    LogCapture cap;
    ASSERT_TRUE(e.loadSceneFileNow((t.root / "scenes/s.json").string()));
    SceneObject* lift = e.find("Lift");
    SceneObject* lamp = e.find("Lamp");
    runFrames(e, 5, 0.1);
    // Five frames are half of the one-second rise to 4, so y = 2. No code calls play();
    // playAutomatically and the clip name in the scene are enough.
    EXPECT_NEAR(lift->localPosition().y, 2, 1e-3f);
    EXPECT_EQ(lift->getComponent<ClipPlayer>()->clipCount(), 1u) << "a missing clip file is not held";
    EXPECT_TRUE(cap.contains("gone.json"));
    auto* anim = lamp->getComponent<Animator>();
    EXPECT_EQ(anim->currentStateName(), "Off");
    anim->setBool("On", true);
    runFrames(e, 3, 0.1);
    EXPECT_EQ(anim->currentStateName(), "Lit");
    // Of the three frames, the first takes the transition and enters Lit at time 0, and the other
    // two advance it to 0.2 s. With y = 4 * time that is 0.8.
    EXPECT_NEAR(lamp->localPosition().y, 4 * 0.2f, 1e-3f);
}

// A controller is content: its states name library clips, and one that names a clip the library
// lacks is reported where the state stands, in the game as in the scene checker; a scene naming
// a controller that is not there says which object and field.
TEST(AnimControllerFile, StatesNamingMissingClipsAndMissingControllersAreReported) {
    TempContent t;
    t.write("clips/idle.json", R"({ "length": 1, "wrap": "loop",
      "curves": [ { "path": "", "property": "localPosition.y", "keys": [[0, 0], [1, 1]] } ] })");
    t.write("animators/beast.json", R"({
  "states": [ { "name": "idle", "clip": "idle", "loop": true },
              { "name": "Walk", "clip": "beastWalk", "loop": true } ]
})");
    t.write("scenes/s.json", R"({ "objects": [
      { "name": "Beast", "components": [ { "type": "Animator", "controller": "beast" } ] },
      { "name": "Ghost", "components": [ { "type": "Animator", "controller": "nobody" } ] } ] })");
    SimEngine e(t.config());
    LogCapture cap;
    ASSERT_TRUE(e.loadSceneFileNow((t.root / "scenes/s.json").string()));
    runFrames(e, 2, 0.1);
    const std::string f = (t.root / "animators/beast.json").string();
    EXPECT_TRUE(cap.contains(f + ":3: animator field 'clip': no clip 'beastWalk' (state 'Walk' plays nothing)"));
    EXPECT_TRUE(cap.contains("Animator on 'Ghost': field 'controller': no controller 'nobody'"));
    auto* beast = e.find("Beast")->getComponent<Animator>();
    EXPECT_TRUE(beast->play("Walk")) << "the state is kept; it only plays nothing";
    EXPECT_EQ(beast->currentStateName(), "Walk");
}

// The same rule as for clips: the controller loads, and every bad entry is named by line and
// field. Here the checks span sections, since "default" and "to" refer to states, and "test" must
// suit the parameter's type.
TEST(AnimControllerFile, ErrorsNameFileLineAndField) {
    TempContent t;
    t.write("animators/bad.json", R"({
  "parameters": [ { "name": "Go", "type": "vector" },
                  { "name": "Speed", "type": "float" } ],
  "states": [ { "name": "Idle", "clip": "idle" } ],
  "default": "Sleep",
  "transitions": [ { "from": "Idle", "to": "Nowhere" },
                   { "from": "Idle", "to": "Idle", "conditions": [ { "param": "Speed", "test": "set" } ] } ]
})");
    LogCapture cap;
    auto c = loadControllerFile(t.root / "animators/bad.json");
    ASSERT_TRUE(c);
    const std::string f = (t.root / "animators/bad.json").string();
    // Only the first element spells out std::pair; it fixes the list's element type, and the
    // braces after it are converted to that type.
    for (auto [line, field] : {std::pair{2, "type"}, {5, "default"}, {6, "to"}, {7, "test"}}) {
        const std::string where = f + ":" + std::to_string(line) + ": animator field '" + field + "'";
        EXPECT_TRUE(cap.contains(where)) << where;
    }
    EXPECT_EQ(c->params.size(), 1u);
    EXPECT_EQ(c->states.size(), 1u);
    // Both transitions go, one for its unknown target and one for testing a float with "set". The
    // second is dropped whole and not kept without its condition.
    EXPECT_TRUE(c->transitions.empty());
}

// ---------------------------------------------------------------------------------------------
// Animator
// ---------------------------------------------------------------------------------------------
namespace {

// An Animator with three states whose x tells them apart: Idle holds 1, Walk holds 2 and Jump runs
// as 10 * time. The constructor fills the controller but does not hand it over, so a test can add
// transitions first and then call start(). Idle, added first, is the state the tests begin in.
struct AnimatorRig {
    SimEngine e;
    SceneObject* obj = nullptr;
    Animator* anim = nullptr;
    std::shared_ptr<AnimatorController> ctrl = std::make_shared<AnimatorController>();
    AnimatorRig() {
        ctrl->addState("Idle", hold("idle", 1), true);
        ctrl->addState("Walk", hold("walk", 2), true);
        ctrl->addState("Jump", slide("jump"), false);
        ctrl->addParam("Walking", ParamType::Bool);
        // The trigger has the same name as the state "Jump". Parameters and states are looked up
        // separately, so the two do not clash.
        ctrl->addParam("Jump", ParamType::Trigger);
        ctrl->addParam("Speed", ParamType::Float);
        ctrl->addParam("Count", ParamType::Int);
        obj = &e.createObject("Actor");
        anim = obj->addComponent<Animator>();
    }
    void start() { anim->setController(ctrl); }
    float x() const { return obj->localPosition().x; }
    void frames(int n) { runFrames(e, n, 0.1); }
};

}  // namespace

// Every row gets a new rig with a single conditional transition from Idle to Walk. The parameter
// is set, one frame runs, and both the state name and the pose show whether the condition held.
TEST(Animator, ConditionTable) {
    using T = AnimatorCondition::Test;
    struct Row {
        const char* param;
        T test;
        float value;
        // A plain function pointer suffices because the lambdas in the table capture nothing.
        void (*set)(Animator&);
        bool moves;
    };
    // Bools are compared as numbers, 1 for true and 0 for false. Comparisons come in pairs on
    // either side of the limit, such as 0.6 and 0.4 against 0.5, so a test that always passes or
    // always fails is caught.
    const Row rows[] = {
        {"Walking", T::Equals, 1, [](Animator& a) { a.setBool("Walking", true); }, true},
        {"Walking", T::Equals, 1, [](Animator& a) { a.setBool("Walking", false); }, false},
        {"Walking", T::Equals, 0, [](Animator& a) { a.setBool("Walking", false); }, true},
        {"Jump", T::IsSet, 0, [](Animator& a) { a.setTrigger("Jump"); }, true},
        {"Jump", T::IsSet, 0,
         [](Animator& a) {
             a.setTrigger("Jump");
             a.resetTrigger("Jump");
         },
         false},
        {"Speed", T::Greater, 0.5f, [](Animator& a) { a.setFloat("Speed", 0.6f); }, true},
        {"Speed", T::Greater, 0.5f, [](Animator& a) { a.setFloat("Speed", 0.4f); }, false},
        {"Speed", T::Less, 0.5f, [](Animator& a) { a.setFloat("Speed", 0.4f); }, true},
        {"Count", T::Equals, 3, [](Animator& a) { a.setInteger("Count", 3); }, true},
        {"Count", T::NotEquals, 3, [](Animator& a) { a.setInteger("Count", 3); }, false},
        {"Count", T::Greater, 3, [](Animator& a) { a.setInteger("Count", 4); }, true},
        {"Count", T::Less, 3, [](Animator& a) { a.setInteger("Count", 4); }, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        AnimatorRig rig;
        rig.ctrl->addTransition("Idle", "Walk").conditions.push_back({r.param, r.test, r.value});
        rig.start();
        // Comes after start(), because the parameters belong to the controller, and setting a name
        // it does not declare is only logged.
        r.set(*rig.anim);
        rig.frames(1);
        EXPECT_EQ(rig.anim->currentStateName(), r.moves ? "Walk" : "Idle") << "row " << i;
        // Without a fade, the new state's pose is already applied in the frame that takes the
        // transition, so x is 2 after one frame.
        EXPECT_NEAR(rig.x(), r.moves ? 2 : 1, 1e-4f) << "row " << i;
    }
}

TEST(Animator, TriggerIsConsumedOnceAndExitTimeWaits) {
    AnimatorRig rig;
    rig.ctrl->addTransition("Idle", "Jump").conditions.push_back({"Jump", AnimatorCondition::Test::IsSet, 0});
    // Has no condition, only an exit time: Jump may leave once its normalised time reaches 1. The
    // third argument is the fade, here 0.
    rig.ctrl->addTransition("Jump", "Idle", 0, 1.0f);
    rig.start();
    rig.anim->setTrigger("Jump");
    rig.frames(1);
    EXPECT_EQ(rig.anim->currentStateName(), "Jump");
    EXPECT_FALSE(rig.anim->getBool("Jump")) << "taking the transition consumes the trigger";
    // The frame that entered Jump left it at time 0, so eight more frames give 0.8 and not 0.9.
    rig.frames(8);
    EXPECT_EQ(rig.anim->currentStateName(), "Jump");
    EXPECT_NEAR(rig.anim->normalizedTime(), 0.8f, 1e-4f);
    rig.frames(3);
    EXPECT_EQ(rig.anim->currentStateName(), "Idle") << "leaves once its normalised time reaches 1";
    // Enough frames for a leftover trigger to send Idle back into Jump.
    rig.frames(5);
    EXPECT_EQ(rig.anim->currentStateName(), "Idle") << "the consumed trigger does not fire again";
}

// "*" as the source matches whatever state is current. The test first completes a 0.4 s fade from
// Idle to Walk, then uses the any-state transition from Walk, and finally sets the trigger again
// inside Jump.
TEST(Animator, AnyStateTransitionsAndFades) {
    AnimatorRig rig;
    rig.ctrl->addTransition("*", "Jump").conditions.push_back({"Jump", AnimatorCondition::Test::IsSet, 0});
    rig.ctrl->addTransition("Idle", "Walk", 0.4f).conditions.push_back({"Walking", AnimatorCondition::Test::Equals, 1});
    rig.start();
    rig.anim->setBool("Walking", true);
    rig.frames(1);
    // During a fade the old state is still the current one and the target is reported as the next.
    // Walk becomes current when the fade ends.
    EXPECT_TRUE(rig.anim->isInTransition());
    EXPECT_EQ(rig.anim->nextStateName(), "Walk");
    rig.frames(1);  // a quarter of the way: idle x 1, walk x 2
    EXPECT_NEAR(rig.x(), 1.25f, 1e-4f);
    rig.frames(3);
    EXPECT_FALSE(rig.anim->isInTransition());
    EXPECT_EQ(rig.anim->currentStateName(), "Walk");
    EXPECT_NEAR(rig.x(), 2, 1e-4f);
    rig.anim->setTrigger("Jump");
    rig.frames(1);
    EXPECT_EQ(rig.anim->currentStateName(), "Jump") << "any-state transition from Walk";
    rig.anim->setTrigger("Jump");
    // Re-entering Jump would set its time back. The steady 0.2 after two frames shows that it
    // simply went on.
    rig.frames(2);
    EXPECT_EQ(rig.anim->currentStateName(), "Jump");
    EXPECT_NEAR(rig.anim->normalizedTime(), 0.2f, 1e-4f) << "an any-state transition never re-enters its own state";
}

// play() takes effect on the call, not in the next frame's transition step, so all three frames
// after it count and the time is 0.3.
TEST(Animator, PlaySwitchesAtOnceAndUnknownNamesAreLogged) {
    AnimatorRig rig;
    rig.start();
    LogCapture cap;
    EXPECT_TRUE(rig.anim->play("Jump"));
    rig.frames(3);
    EXPECT_TRUE(rig.anim->play("Jump")) << "the current state keeps its time";
    EXPECT_NEAR(rig.anim->normalizedTime(), 0.3f, 1e-4f);
    EXPECT_FALSE(rig.anim->play("Fly"));
    rig.anim->setFloat("Nope", 1);
    // Count exists but is an int. The value is refused with a message of its own, not converted.
    rig.anim->setFloat("Count", 1);
    EXPECT_TRUE(cap.contains("no state 'Fly'"));
    EXPECT_TRUE(cap.contains("no parameter 'Nope'"));
    EXPECT_TRUE(cap.contains("parameter 'Count' has another type"));
    EXPECT_EQ(rig.anim->currentStateName(), "Jump");
}

// 170 and -170 degrees are only 20 degrees apart, across 180. Averaging the numbers would give 0
// and turn the object the long way round; blending them as rotations at equal weight gives 180.
TEST(ClipPlayer, RotationsBlendTheShortWay) {
    auto turn = [](const std::string& name, float y) {
        auto c = std::make_shared<AnimationClip>();
        c->name = name;
        c->wrap = WrapMode::Loop;
        // A single key holds its value at every time, so the angle depends only on the weights.
        c->addCurve("", "localRotation.y", {{0, y}});
        return c;
    };
    Rig rig({turn("left", 170), turn("right", -170)});
    rig.player->play("left");
    rig.frames(1);
    rig.player->crossFade("right", 0.2f);
    rig.frames(1);
    // One frame of a 0.2 s fade is exactly half. The expected 180 degrees holds only at that
    // weight, so the test stops here if it differs.
    ASSERT_NEAR(rig.player->state("right").weight, 0.5f, 1e-4f);
    EXPECT_NEAR(rig.obj->localEulerAngles().y, 180, 1e-2f);
}
