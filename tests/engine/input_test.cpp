#include <gtest/gtest.h>

#include "engine/input.h"

using namespace eng;

namespace {
using K = InputEvent::Kind;
InputEvent touch(K k, int finger, float x, float y) { return {k, finger, "", x, y}; }
}  // namespace

TEST(Input, TouchPhasesTable) {
    struct Step {
        std::vector<InputEvent> events;
        std::vector<TouchPhase> phases;  // of the listed touches, oldest first
    };
    const std::vector<Step> steps = {
        {{touch(K::TouchDown, 1, 10, 10)}, {TouchPhase::Began}},
        {{}, {TouchPhase::Stationary}},
        {{touch(K::TouchMove, 1, 20, 10), touch(K::TouchDown, 2, 50, 50)}, {TouchPhase::Moved, TouchPhase::Began}},
        {{touch(K::TouchUp, 1, 20, 10)}, {TouchPhase::Ended, TouchPhase::Stationary}},
        {{}, {TouchPhase::Stationary}},  // an ended touch is listed for exactly one frame
        // Down and up in one frame: began now, ended next frame.
        {{touch(K::TouchDown, 3, 5, 5), touch(K::TouchUp, 3, 5, 5)}, {TouchPhase::Stationary, TouchPhase::Began}},
        {{touch(K::TouchCancel, 2, 50, 50)}, {TouchPhase::Canceled, TouchPhase::Ended}},
        {{}, {}},
    };
    Engine e;
    Input& in = e.addModule<Input>();
    for (size_t i = 0; i < steps.size(); ++i) {
        for (auto& ev : steps[i].events) in.feed(ev);
        e.frame(0.02);
        std::vector<TouchPhase> got;
        for (auto& t : in.touches()) got.push_back(t.phase);
        EXPECT_EQ(got, steps[i].phases) << "frame " << i;
    }
}

TEST(Input, MoveDeltaAndAxesAndButtons) {
    Engine e;
    Input& in = e.addModule<Input>();
    in.feed(touch(K::TouchDown, 0, 100, 100));
    e.frame(0.02);
    in.feed(touch(K::TouchMove, 0, 110, 95));
    in.feed(touch(K::TouchMove, 0, 120, 90));
    in.feedAxis("Horizontal", 0.5f);
    in.feed({K::ButtonDown, 0, "jump", 0, 0});
    e.frame(0.02);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(20, -10));
    EXPECT_FLOAT_EQ(in.axisRaw("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(in.axisRaw("Vertical"), 0.0f);
    EXPECT_TRUE(in.buttonDown("jump"));
    e.frame(0.02);
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(0, 0));
    EXPECT_TRUE(in.button("jump"));
    EXPECT_FALSE(in.buttonDown("jump"));
    in.feed({K::ButtonUp, 0, "jump", 0, 0});
    e.frame(0.02);
    EXPECT_TRUE(in.buttonUp("jump"));
    EXPECT_FALSE(in.button("jump"));
}
