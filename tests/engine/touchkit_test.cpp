/*
 * Feeds touch, button and axis events to an engine and checks the movement and look axes that come
 * out, and the UI buttons that keys press. Fed events take effect in the next frame, so several
 * can be put into one frame by feeding them before it runs. KitWorld holds a stick for the left
 * half of the screen and a look pad for the right; KeyWorld adds a canvas with two buttons tied to
 * named controls. Table tests build a new world per row, so no finger or axis carries over.
 */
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
    // Refers to a module owned by the engine above, so the engine has to be declared, and thus
    // built, first.
    Input& in = *e.module<Input>();
    TouchStick* stick = nullptr;
    TouchLookPad* pad = nullptr;
    KitWorld() {
        SceneObject& o = e.createObject("Controls");
        stick = o.addComponent<TouchStick>();  // left half
        // With a radius of 100, each pixel of travel is 0.01 on the axis.
        stick->radius = 100;
        pad = o.addComponent<TouchLookPad>();  // right half
        pad->sensitivity = 0.5f;
    }
    // One event, then one frame of 0.02 s. The look rates depend on that length, so tests needing
    // another one feed the event and run the frame themselves.
    void step(K k, int finger, Vec2 p) {
        in.feed({k, finger, "", p.x, p.y});
        e.frame(0.02);
    }
    Vec2 move() const { return {in.axisRaw("Horizontal"), in.axisRaw("Vertical")}; }
    Vec2 look() const { return {in.axisRaw("Mouse X"), in.axisRaw("Mouse Y")}; }
};

// For a wanted value of 300 the allowed error is 0.003; for values up to 1 it stays at 0.00001.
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
    // The stick is centred where the finger lands, so offsets count from here: (330, 260) is 30
    // right and 40 down, giving 0.3 and -0.4. (500, 500) is 200 both ways, longer than the radius,
    // and is scaled back to length 1, about 0.707 each.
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
        // Landing alone must not move anything; only travel from the landing point does.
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
    // A finger belongs to the control it lands on and stays with it until released, wherever it
    // wanders.
    w.step(K::TouchDown, 7, {800, 300});  // right half: the pad's
    w.step(K::TouchDown, 3, {200, 200});
    w.step(K::TouchMove, 7, {500, 300});  // the pad's finger wandering into the stick's area
    expectNear(w.move(), {0, 0}, "other finger");
    EXPECT_EQ(w.stick->finger(), 3);
    // 50 pixels from its own landing point at x 200, over the radius of 100, gives 0.5.
    w.step(K::TouchMove, 3, {250, 200});
    expectNear(w.move(), {0.5f, 0}, "own finger");
}

TEST(TouchKit, LookPadRateIsTravelOverFrameTimeThenZero) {
    KitWorld w;                           // screen 1280 wide, frames of 0.02 s, sensitivity 0.5
    // Both axes are divided by the screen width, so the same travel turns equally far sideways and
    // up.
    const float k = 0.5f / 1280 / 0.02f;  // axis per pixel of travel in one frame
    w.step(K::TouchDown, 2, {900, 300});
    expectNear(w.look(), {0, 0}, "down");
    // Fed without a frame. From (900, 300) the two moves add 10 and 10 across, and 4 and -14 up,
    // which makes (20, -10).
    w.in.feed({K::TouchMove, 2, "", 910, 304});
    w.step(K::TouchMove, 2, {920, 290});  // two moves in one frame add up
    expectNear(w.look(), Vec2{20, -10} * k, "moved");
    // The finger is still down, but a frame without travel must read 0, or the view would keep
    // turning.
    w.e.frame(0.02);
    expectNear(w.look(), {0, 0}, "held still");
    w.in.feed({K::TouchMove, 2, "", 930, 290});
    w.e.frame(0.01);  // half the frame time: twice the rate for the same travel
    expectNear(w.look(), Vec2{10, 0} * k * 2.0f, "moved in a shorter frame");
    // At time scale 0 the finger still moves 10 pixels, and the axis has to read 0 instead of
    // travel divided by no time.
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
    // Mouse input is travel, so it is divided by the frame time: 0.25 in 0.02 s is 12.5 times the
    // sensitivity.
    expectNear(w.look(), Vec2{0.25f, -0.1f} * kit.mouseSensitivity / 0.02f, "mouse");
    w.in.feedAxis("Look Mouse X", 0);
    w.in.feedAxis("Look Mouse Y", 0);
    w.in.feedAxis("Look Stick X", 1);
    w.e.frame(0.02);
    // Stick input is already a rate, so a full tilt gives stickRate with no division by the frame
    // time.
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
        // Anchors and pivot in the corner make the rectangle span 100 to 200 both ways, so touches
        // at x 150 and 190 both lie on it.
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->anchoredPosition = {100, 100};
        r->sizeDelta = {100, 100};
        b.addComponent<Image>()->raycastTarget = row.raycastTarget;
        int clicks = 0;
        b.addComponent<Button>()->addOnClick([&] { ++clicks; });
        w.step(K::TouchDown, 0, {150, 150});
        w.step(K::TouchMove, 0, {190, 150});
        EXPECT_EQ(w.stick->held(), row.taken) << row.what;
        // The stick gets the touch only if the UI did not: 40 pixels over the radius of 100 is
        // 0.4.
        expectNear(w.move(), {row.taken ? 0.4f : 0.0f, 0}, row.what);
        w.step(K::TouchUp, 0, {190, 150});
        // Exactly one side gets the touch: a click means the stick saw nothing, and a held stick
        // means no click.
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
    // No frame runs before the next check, so disabling itself must clear the axes.
    w.stick->setEnabled(false);
    expectNear(w.move(), {0, 0}, "disabled");

    // Writes down field names in the order they are described. Each kind of field has its own
    // overload, so all of them feed one list, and the test notices a renamed, added or reordered
    // field.
    struct Names : Fields {
        std::vector<std::string> seen;
        void add(std::string_view n) { seen.emplace_back(n); }
        void field(std::string_view n, bool&) override { add(n); }
        void field(std::string_view n, int&) override { add(n); }
        void field(std::string_view n, float&) override { add(n); }
        void field(std::string_view n, std::string&) override { add(n); }
        void field(std::string_view n, Vec3&) override { add(n); }
        void field(std::string_view n, Quat&) override { add(n); }
        void field(std::string_view n, Color&) override { add(n); }
        void field(std::string_view n, std::vector<float>&) override { add(n); }
        void field(std::string_view n, std::vector<int>&) override { add(n); }
        void field(std::string_view n, std::vector<std::string>&) override { add(n); }
        void field(std::string_view n, PrefabRef&) override { add(n); }
        void refField(std::string_view n, const RefSlot&) override { add(n); }
        void refListField(std::string_view n, const RefListSlot&) override { add(n); }
    } names;
    w.stick->describe(names);
    w.pad->describe(names);
    const std::vector<std::string> want = {
        "areaX", "areaY", "areaWidth", "areaHeight", "radius",      "horizontalAxis", "verticalAxis",
        "areaX", "areaY", "areaWidth", "areaHeight", "sensitivity", "horizontalAxis", "verticalAxis"};
    EXPECT_EQ(names.seen, want);
}

namespace {
// A hold button as the game's are: down on pointer down, up on pointer up, and a click.
class HoldProbe : public Component, public PointerDownHandler, public PointerUpHandler {
    ENGINE_COMPONENT(HoldProbe)
public:
    // Must be set before the first pointer event, because the handlers use it unchecked.
    std::vector<std::string>* log = nullptr;
    void onPointerDown(const PointerEvent&) override { log->push_back("down"); }
    void onPointerUp(const PointerEvent&) override { log->push_back("up"); }
};

// Adds two controls: "Crouch" drives a button that logs a click, and "Struggle" drives a hold
// control that logs down and up. Their shared log makes the order of calls comparable between
// fingers and keys.
struct KeyWorld : KitWorld {
    std::vector<std::string> log;
    SceneObject* button = nullptr;
    KeyWorld() {
        SceneObject& canvas = e.createObject("Canvas");
        canvas.addComponent<Canvas>();
        button = &e.createObject("crouchButton", &canvas);
        auto* r = button->addComponent<UiRect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        // Lies in the right half, where a touch the UI does not take would go to the look pad.
        r->anchoredPosition = {1000, 100};
        r->sizeDelta = {100, 100};
        button->addComponent<Image>();
        // The handler captures this world, so the world must stay where it was built.
        button->addComponent<Button>()->addOnClick([this] { log.push_back("click"); });
        button->addComponent<KeyButton>()->control = "Crouch";
        SceneObject& hold = e.createObject("trapButton", &canvas);
        auto* h = hold.addComponent<UiRect>();
        h->anchorMin = h->anchorMax = h->pivot = {0, 0};
        h->anchoredPosition = {1000, 300};
        h->sizeDelta = {100, 100};
        hold.addComponent<Image>();
        hold.addComponent<HoldProbe>()->log = &log;
        hold.addComponent<KeyButton>()->control = "Struggle";
    }
    // Runs no frame, so a press and its release can fall into the same one.
    void key(bool down, const char* name = "Crouch") { in.feed({down ? K::ButtonDown : K::ButtonUp, 0, name, 0, 0}); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
};
}  // namespace

// A key presses the on-screen button through the UI: the same handler calls, in the same order,
// as a finger on the button, a held key a held touch.
TEST(TouchKit, KeyPressesItsButtonAsAFingerWould) {
    KeyWorld touch;
    touch.step(K::TouchDown, 1, {1050, 350});  // hold
    touch.frames(3);
    // Read while the finger is still down: the log holds one "down", and the extra frames added
    // nothing.
    const size_t heldByFinger = touch.log.size();
    touch.step(K::TouchUp, 1, {1050, 350});
    touch.step(K::TouchDown, 2, {1050, 150});  // tap
    touch.step(K::TouchUp, 2, {1050, 150});
    touch.frames(2);
    EXPECT_EQ(touch.log, (std::vector<std::string>{"down", "up", "click"}));

    KeyWorld key;
    key.key(true, "Struggle");
    // Four frames match the finger's press, which was one frame in step and three more.
    key.frames(4);
    EXPECT_EQ(key.log.size(), heldByFinger) << "held key = held touch";
    EXPECT_FALSE(key.pad->held()) << "the key's finger is the UI's, not the look pad's";
    key.key(false, "Struggle");
    key.frames(2);
    key.key(true);
    key.frames(2);
    key.key(false);
    key.frames(3);
    // The whole logs are compared, so a missing, repeated or reordered call fails.
    EXPECT_EQ(key.log, touch.log);

    KeyWorld quick;  // down and up within one frame still taps
    quick.key(true);
    quick.key(false);
    quick.frames(4);
    EXPECT_EQ(quick.log, std::vector<std::string>{"click"});

    KeyWorld hidden;  // a hidden control is not pressed, and another control's key does nothing
    hidden.button->setActive(false);
    hidden.key(true);
    hidden.frames(2);
    hidden.key(false);
    // Shown again only after the key is released, so a press made while hidden must not be kept
    // for later.
    hidden.button->setActive(true);
    hidden.key(true, "Action");
    hidden.frames(2);
    hidden.key(false, "Action");
    hidden.frames(3);
    EXPECT_TRUE(hidden.log.empty());

    KeyWorld gone;  // hidden while the key is held: the finger lifts, no click
    gone.key(true);
    gone.frames(2);
    gone.button->setActive(false);
    // The button stays hidden for two frames with the key down, giving the press time to be
    // cancelled. Showing it again and then releasing the key must not finish the old press as a
    // click.
    gone.frames(2);
    gone.button->setActive(true);
    gone.key(false);
    gone.frames(2);
    EXPECT_EQ(std::count(gone.log.begin(), gone.log.end(), "click"), 0);
    // A full press after the cancelled one gives a single click, so no state is left stuck.
    gone.key(true);
    gone.key(false);
    gone.frames(3);
    EXPECT_EQ(std::count(gone.log.begin(), gone.log.end(), "click"), 1) << "and it presses again later";
}
