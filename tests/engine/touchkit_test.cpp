#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "test_support.h"

#include "engine/touchkit.h"
#include "engine/ui.h"

using namespace eng;

namespace {

using K = InputEvent::Kind;
using testing_support::SimEngine;

struct KitWorld {
    SimEngine e;
    Input& in = *e.module<Input>();
    TouchStick* stick = nullptr;
    TouchLookPad* pad = nullptr;
    KitWorld() {
        SceneObject& o = e.createObject("Controls");
        stick = o.addComponent<TouchStick>();  // left half
        stick->radius = 100;
        pad = o.addComponent<TouchLookPad>();  // right half
        pad->sensitivity = 0.5f;
    }
    void step(K k, int finger, Vec2 p) {
        in.feed({k, finger, "", p.x, p.y});
        e.frame(0.02);
    }
    Vec2 move() const { return {in.axisRaw("Horizontal"), in.axisRaw("Vertical")}; }
    Vec2 look() const { return {in.axisRaw("Mouse X"), in.axisRaw("Mouse Y")}; }
};

void expectNear(Vec2 got, Vec2 want, const char* what) {
    // Rates run into the hundreds: the tolerance grows with them.
    EXPECT_NEAR(got.x, want.x, 1e-5f * std::max(1.0f, std::abs(want.x))) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f * std::max(1.0f, std::abs(want.y))) << what;
}

}  // namespace

TEST(TouchKit, StickAxesTable) {
    struct Row {
        const char* what;
        Vec2 to;
        Vec2 axes;
    };
    const Vec2 origin{300, 300};
    const std::vector<Row> rows = {
        {"centre", {300, 300}, {0, 0}},
        {"half right", {350, 300}, {0.5f, 0}},
        {"down, full", {300, 200}, {0, -1}},
        {"past the edge clamps", {600, 300}, {1, 0}},
        {"diagonal past the edge stays on the circle", {500, 500}, {0.70710678f, 0.70710678f}},
        {"inside on a diagonal", {330, 260}, {0.3f, -0.4f}},
    };
    for (const Row& row : rows) {
        KitWorld w;
        w.step(K::TouchDown, 1, origin);
        expectNear(w.move(), {0, 0}, row.what);
        w.step(K::TouchMove, 1, row.to);
        expectNear(w.move(), row.axes, row.what);
        EXPECT_TRUE(w.stick->held());
        w.step(K::TouchUp, 1, row.to);
        expectNear(w.move(), {0, 0}, row.what);  // back to 0 on release
        EXPECT_FALSE(w.stick->held());
    }
}

TEST(TouchKit, StickFollowsOnlyItsOwnFinger) {
    KitWorld w;
    w.step(K::TouchDown, 7, {800, 300});  // right half: the pad's
    w.step(K::TouchDown, 3, {200, 200});
    w.step(K::TouchMove, 7, {500, 300});  // the pad's finger wandering into the stick's area
    expectNear(w.move(), {0, 0}, "other finger");
    EXPECT_EQ(w.stick->finger(), 3);
    w.step(K::TouchMove, 3, {250, 200});
    expectNear(w.move(), {0.5f, 0}, "own finger");
}

TEST(TouchKit, LookPadRateIsTravelOverFrameTimeThenZero) {
    KitWorld w;  // screen 1280 wide, frames of 0.02 s, sensitivity 0.5
    const float k = 0.5f / 1280 / 0.02f;  // axis per pixel of travel in one frame
    w.step(K::TouchDown, 2, {900, 300});
    expectNear(w.look(), {0, 0}, "down");
    w.in.feed({K::TouchMove, 2, "", 910, 304});
    w.step(K::TouchMove, 2, {920, 290});  // two moves in one frame add up
    expectNear(w.look(), Vec2{20, -10} * k, "moved");
    w.e.frame(0.02);
    expectNear(w.look(), {0, 0}, "held still");
    w.in.feed({K::TouchMove, 2, "", 930, 290});
    w.e.frame(0.01);  // half the frame time: twice the rate for the same travel
    expectNear(w.look(), Vec2{10, 0} * k * 2.0f, "moved in a shorter frame");
    w.e.setTimeScale(0);
    w.step(K::TouchMove, 2, {940, 290});
    expectNear(w.look(), {0, 0}, "time stands still");
    w.e.setTimeScale(1);
    w.step(K::TouchUp, 2, {940, 290});
    expectNear(w.look(), {0, 0}, "released");
    EXPECT_FALSE(w.pad->held());
}

TEST(TouchKit, DesktopLookFeedBecomesTheSameRates) {
    KitWorld w;
    TouchControls& kit = *w.e.module<TouchControls>();
    w.in.feedAxis("Look Mouse X", 0.25f);  // a quarter screen width of mouse travel this frame
    w.in.feedAxis("Look Mouse Y", -0.1f);
    w.e.frame(0.02);
    expectNear(w.look(), Vec2{0.25f, -0.1f} * kit.mouseSensitivity / 0.02f, "mouse");
    w.in.feedAxis("Look Mouse X", 0);
    w.in.feedAxis("Look Mouse Y", 0);
    w.in.feedAxis("Look Stick X", 1);
    w.e.frame(0.02);
    expectNear(w.look(), {kit.stickRate, 0}, "stick");
    w.in.feedAxis("Look Stick X", 0);
    w.e.frame(0.02);
    expectNear(w.look(), {0, 0}, "stopped");
    w.in.feedAxis("Mouse X", 7);  // a feed of the look axes themselves stays as fed
    w.e.frame(0.02);
    expectNear(w.look(), {7, 0}, "direct axis left alone");
}

TEST(TouchKit, TouchBeginningOnUiIsNotTaken) {
    struct Row {
        const char* what;
        bool raycastTarget;
        bool taken;
    };
    for (const Row& row : {Row{"on a button", true, false}, Row{"on a non-target image", false, true}}) {
        KitWorld w;
        SceneObject& canvas = w.e.createObject("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& b = w.e.createObject("Fire", &canvas);
        auto* r = b.addComponent<UiRect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->anchoredPosition = {100, 100};
        r->sizeDelta = {100, 100};
        b.addComponent<Image>()->raycastTarget = row.raycastTarget;
        int clicks = 0;
        b.addComponent<Button>()->addOnClick([&] { ++clicks; });
        w.step(K::TouchDown, 0, {150, 150});
        w.step(K::TouchMove, 0, {190, 150});
        EXPECT_EQ(w.stick->held(), row.taken) << row.what;
        expectNear(w.move(), {row.taken ? 0.4f : 0.0f, 0}, row.what);
        w.step(K::TouchUp, 0, {190, 150});
        EXPECT_EQ(clicks, row.taken ? 0 : 1) << row.what;
        // A later touch outside the UI is the stick's again.
        w.step(K::TouchDown, 1, {400, 400});
        EXPECT_TRUE(w.stick->held()) << row.what;
    }
}

TEST(TouchKit, DisablingReleasesAndDescribesFields) {
    KitWorld w;
    w.step(K::TouchDown, 0, {100, 100});
    w.step(K::TouchMove, 0, {150, 100});
    expectNear(w.move(), {0.5f, 0}, "held");
    w.stick->setEnabled(false);
    expectNear(w.move(), {0, 0}, "disabled");

    struct Names : Fields {
        std::vector<std::string> seen;
        void note(std::string_view n) { seen.emplace_back(n); }
        void field(std::string_view n, bool&) override { note(n); }
        void field(std::string_view n, int&) override { note(n); }
        void field(std::string_view n, float&) override { note(n); }
        void field(std::string_view n, std::string&) override { note(n); }
        void field(std::string_view n, Vec3&) override { note(n); }
        void field(std::string_view n, Quat&) override { note(n); }
        void field(std::string_view n, Color&) override { note(n); }
        void field(std::string_view n, std::vector<float>&) override { note(n); }
        void field(std::string_view n, std::vector<int>&) override { note(n); }
        void field(std::string_view n, std::vector<std::string>&) override { note(n); }
        void field(std::string_view n, PrefabRef&) override { note(n); }
        void refField(std::string_view n, const RefSlot&) override { note(n); }
        void refListField(std::string_view n, const RefListSlot&) override { note(n); }
    } names;
    w.stick->describe(names);
    w.pad->describe(names);
    const std::vector<std::string> want = {
        "areaX", "areaY", "areaWidth", "areaHeight", "radius",      "horizontalAxis", "verticalAxis",
        "areaX", "areaY", "areaWidth", "areaHeight", "sensitivity", "horizontalAxis", "verticalAxis"};
    EXPECT_EQ(names.seen, want);
}
