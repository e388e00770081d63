/*
 * Checks two small timing helpers, a coroutine that fades an image's alpha and a timer that hides
 * a hint, by stepping them with fixed time steps and comparing every result. The fade cases go
 * through a real engine: a small component starts the routine, then each frame advances it and the
 * alpha is read back. The hint cases pass the time step straight to the timer, so no frame has to
 * run there. Most steps are sums that floats hold exactly, which lets the tables name the very
 * tick at which something ends.
 */
#include <gtest/gtest.h>

#include "core/hint_timer.h"
#include "core/image_fade.h"

using namespace eng;

namespace {

/// Starts a fade on itself and records the image's alpha after every frame.
class FadeRunner : public Behaviour {
    ENGINE_COMPONENT(FadeRunner)
public:
    Ref<Image> image;
    // The image has to be set before this call, since the routine writes the starting alpha at
    // once, before the first frame.
    void run(float from, float to, float speed) { startRoutine(game::fadeImage(image, from, to, speed)); }
};

}  // namespace

TEST(ImageFade, WritesEveryStepButNeverTheEndValue) {
    struct Row {
        float from, to, speed, dt;
        std::vector<float> alphas;  // after the start and after each frame
    };
    const std::vector<Row> rows = {
        // t = 0, 0.25, 0.5, 0.75, then 1.0 ends the routine: 0.75's alpha stays.
        {0, 1, 1, 0.25f, {0, 0.25f, 0.5f, 0.75f, 0.75f, 0.75f}},
        {1, 0, 2, 0.125f, {1, 0.75f, 0.5f, 0.25f, 0.25f, 0.25f}},
        // One frame overshoots t past 1: the routine ends without writing.
        {0.2f, 0.8f, 5, 0.25f, {0.2f, 0.2f, 0.2f}},
    };
    for (const Row& row : rows) {
        Engine e;
        SceneObject& o = e.createObject("Fader");
        auto* img = o.addComponent<Image>();
        // None of the rows starts at 0.5, so reading the row's start value before any frame proves
        // that the start itself wrote it.
        img->color.a = 0.5f;
        auto* runner = o.addComponent<FadeRunner>();
        runner->image = img;
        runner->run(row.from, row.to, row.speed);
        std::vector<float> got{img->color.a};
        // The length of the list sets the number of frames: six alphas mean the start plus five
        // frames, one more than the fade needs, so a late write would show.
        for (size_t i = 1; i < row.alphas.size(); ++i) {
            e.frame(row.dt);
            got.push_back(img->color.a);
        }
        ASSERT_EQ(got.size(), row.alphas.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], row.alphas[i]) << "speed " << row.speed << " step " << i;
        EXPECT_EQ(e.scheduler().activeCount(), 0u) << "routine ended";
    }
}

TEST(ImageFade, PausedGameHoldsTheFade) {
    Engine e;
    SceneObject& o = e.createObject("Fader");
    auto* img = o.addComponent<Image>();
    auto* runner = o.addComponent<FadeRunner>();
    runner->image = img;
    runner->run(0, 1, 1);
    // Five held frames of 0.25 would add up to 1.25 and finish the fade if it ran on unscaled
    // time.
    e.setTimeScale(0);
    for (int i = 0; i < 5; ++i) e.frame(0.25);
    EXPECT_FLOAT_EQ(img->color.a, 0);
    e.setTimeScale(1);
    e.frame(0.25);
    EXPECT_FLOAT_EQ(img->color.a, 0.25f);
}

TEST(HintTimer, HidesInTheFirstFrameStrictlyAboveThree) {
    struct Row {
        float dt;
        int hideFrame;  // 1-based tick in which it hides
    };
    // 1.0 and 0.5 and 0.25 reach exactly 3.0 one tick before hiding; 0.8 jumps from 2.4 to 3.2.
    for (const Row row : {Row{1.0f, 4}, Row{0.5f, 7}, Row{0.25f, 13}, Row{1.5f, 3}, Row{0.8f, 4}}) {
        Engine e;
        SceneObject& hint = e.createObject("HintText");
        auto* text = hint.addComponent<Text>();
        hint.setActive(false);
        game::HintTimer timer;
        timer.show(&hint, "找到钥匙");
        EXPECT_TRUE(hint.activeSelf());
        EXPECT_EQ(text->text, "找到钥匙");
        int hidAt = 0;
        for (int i = 1; i <= 20 && !hidAt; ++i) {
            const bool hid = timer.tick(row.dt);
            EXPECT_EQ(hint.activeSelf(), !hid) << "dt " << row.dt << " tick " << i;
            if (hid) hidAt = i;
        }
        EXPECT_EQ(hidAt, row.hideFrame) << "dt " << row.dt;
        EXPECT_FALSE(timer.textTimerOnOff);
        // Ten seconds is far past the limit, so a timer that was still counting would return true
        // here.
        EXPECT_FALSE(timer.tick(10));  // idle: nothing more happens
    }
}

TEST(HintTimer, ShowAgainRestartsTheTimer) {
    Engine e;
    SceneObject& hint = e.createObject("HintText");
    game::HintTimer timer;
    timer.show(&hint);
    timer.tick(2.5f);
    timer.show(&hint);
    // Without the restart the two ticks would make 5.0 and hide the hint; with it the timer stands
    // at 2.5, and the next tick brings it to 3.5.
    EXPECT_FALSE(timer.tick(2.5f));
    EXPECT_TRUE(hint.activeSelf());
    EXPECT_TRUE(timer.tick(1.0f));
}
