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

// Thousands of fingers in one frame keep their phases and their order (oldest first), with ids
// reused once their touch has gone: the touch list finds each finger's touch by id.
TEST(Input, PhasesAndOrderHoldForThousandsOfTouches) {
    constexpr int kFingers = 4000;
    auto id = [](int i) { return (i * 7919) % 100003; };  // scattered, distinct ids
    Engine e;
    Input& in = e.addModule<Input>();
    auto phases = [&] {
        std::vector<std::pair<int, TouchPhase>> got;
        for (const Touch& t : in.touches()) got.emplace_back(t.fingerId, t.phase);
        return got;
    };

    std::vector<std::pair<int, TouchPhase>> want;
    for (int i = 0; i < kFingers; ++i) {
        in.feed(touch(K::TouchDown, id(i), 1, 1));
        want.emplace_back(id(i), TouchPhase::Began);
    }
    e.frame(0.02);
    ASSERT_EQ(phases(), want);

    // By i % 4: moved, lifted, cancelled, held (its repeated down ignored); then fingers that go
    // down and up within this frame.
    want.clear();
    for (int i = 0; i < kFingers; ++i) {
        const K k[] = {K::TouchMove, K::TouchUp, K::TouchCancel, K::TouchDown};
        in.feed(touch(k[i % 4], id(i), 4, 1));
        const TouchPhase p[] = {TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Canceled, TouchPhase::Stationary};
        want.emplace_back(id(i), p[i % 4]);
    }
    for (int i = 0; i < kFingers; ++i) {
        in.feed(touch(K::TouchDown, 200000 + i, 2, 2));
        in.feed(touch(K::TouchUp, 200000 + i, 2, 2));
        want.emplace_back(200000 + i, TouchPhase::Began);
    }
    e.frame(0.02);
    ASSERT_EQ(phases(), want);
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(3, 0));
    EXPECT_EQ(in.touches()[3].position, Vec2(1, 1)) << "a repeated down moves nothing";

    // The lifted fingers' ids go down again: new touches at the end.
    want.clear();
    for (int i = 0; i < kFingers; ++i)
        if (i % 4 == 0 || i % 4 == 3) want.emplace_back(id(i), TouchPhase::Stationary);
    for (int i = 0; i < kFingers; ++i) want.emplace_back(200000 + i, TouchPhase::Ended);
    for (int i = 1; i < kFingers; i += 4) {
        in.feed(touch(K::TouchDown, id(i), 5, 5));
        want.emplace_back(id(i), TouchPhase::Began);
    }
    e.frame(0.02);
    ASSERT_EQ(phases(), want);

    for (int i = 0; i < kFingers; ++i) in.feed(touch(K::TouchUp, id(i), 5, 5));
    e.frame(0.02);
    for (const Touch& t : in.touches()) EXPECT_EQ(t.phase, TouchPhase::Ended);
    e.frame(0.02);
    EXPECT_EQ(in.touchCount(), 0);
}
