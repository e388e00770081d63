/*
 * Builds small UI scenes in an engine and checks layout, hit testing, fades, widget values and
 * pointer calls. Most tests go through UiWorld, which owns the engine with its Input and UI
 * modules: touch events are fed to Input, and the following frame lets the UI act on them, so a
 * state is read after the frame that handled its event. Callbacks and probes append strings to a
 * vector in the test, so a comparison covers the order of calls as well as their number. Where
 * rows of a table share widgets, each row starts from the state the previous one left.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/ui.h"
#include "test_support.h"

using namespace eng;
using testing_support::LogCapture;

namespace {

using K = InputEvent::Kind;

/// Records pointer calls as "object:kind".
class PointerProbe : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerEnterHandler,
                     public PointerExitHandler {
    ENGINE_COMPONENT(PointerProbe)
public:
    // Borrowed from the test, which sets it after adding the component. While it is null, note()
    // drops the call.
    std::vector<std::string>* log = nullptr;
    void note(const char* k) {
        if (log) log->push_back(name() + ":" + k);
    }
    void onPointerDown(const PointerEvent&) override { note("down"); }
    void onPointerUp(const PointerEvent&) override { note("up"); }
    void onPointerEnter(const PointerEvent&) override { note("enter"); }
    void onPointerExit(const PointerEvent&) override { note("exit"); }
};

/// An engine with Input and the UI module, and small builders for boxes on canvases.
struct UiWorld {
    // Members are initialised in declaration order, so the engine has to stand before the two
    // references that are bound to modules added to it.
    Engine e;
    Input& in = e.addModule<Input>();
    UiModule& ui = e.addModule<UiModule>(e);

    SceneObject& canvas(const std::string& name, int sortOrder = 0) {
        SceneObject& o = e.createObject(name);
        o.addComponent<Canvas>()->sortOrder = sortOrder;
        return o;
    }
    /// A box with its bottom-left corner at `pos` (canvas units) inside its parent, with an Image.
    SceneObject& box(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size) {
        SceneObject& o = e.createObject(name, &parent);
        auto* r = o.addComponent<UiRect>();
        // With both anchors on the parent's bottom-left corner the anchors span nothing, so
        // sizeDelta is the full size. With the pivot in the same corner, anchoredPosition is the
        // box's bottom-left corner: pos {100, 100} and size {400, 200} cover 100..500 by 100..300.
        r->anchorMin = r->anchorMax = {0, 0};
        r->pivot = {0, 0};
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        // The Image is what makes the box hittable. The hit test table shows that a box whose
        // Image is disabled is passed over.
        o.addComponent<Image>();
        return o;
    }
    void down(int finger, Vec2 p) { step({{K::TouchDown, finger, "", p.x, p.y}}); }
    void move(int finger, Vec2 p) { step({{K::TouchMove, finger, "", p.x, p.y}}); }
    /// A platform reports where the finger was last; an up event carries no new position.
    void up(int finger, Vec2 p) { step({{K::TouchMove, finger, "", p.x, p.y}, {K::TouchUp, finger, "", p.x, p.y}}); }
    // Takes two frames, one for the press and one for the release, so a list opened or closed by
    // one tap is in its new state for the next.
    void tap(Vec2 p) {
        down(0, p);
        up(0, p);
    }
    // Feeds the whole batch before running a single frame, so the move and the release sent by
    // up() are handled in the same frame.
    void step(std::vector<InputEvent> events) {
        for (auto& ev : events) in.feed(ev);
        e.frame(0.02);
    }
    // A miss gives an empty string, which lets a table row expect "" for a point where nothing is
    // hit.
    std::string hitName(Vec2 p) const {
        SceneObject* o = ui.hitTest(p);
        return o ? o->name() : "";
    }
};

}  // namespace

// The canvas scale follows the screen width: 2560 wide gives scale 2 with a height of 1440 and
// also with 720. In the last row a 100 unit box is therefore 200 pixels wide and spans 2360..2560.
// Between separate anchors sizeDelta is added to the anchor span: -20 on a width of 1280 leaves
// 1260, which the centred pivot places at 10..1270.
TEST(Ui, RectLayoutTable) {
    struct Row {
        const char* what;
        Vec2 screen, anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        UiBox expected;  // pixels
    };
    const std::vector<Row> rows = {
        {"centred point anchor",
         {1280, 720},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0},
         {{590, 335}, {690, 385}}},
        {"bottom-left pivot, offset", {1280, 720}, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}, {{30, 40}, {40, 60}}},
        {"top-right corner", {1280, 720}, {1, 1}, {1, 1}, {1, 1}, {200, 100}, {0, 0}, {{1080, 620}, {1280, 720}}},
        {"stretched with margins",
         {1280, 720},
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-20, -40},
         {0, 0},
         {{10, 20}, {1270, 700}}},
        {"screen twice the reference scales",
         {2560, 1440},
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 50},
         {10, 10},
         {{20, 20}, {220, 120}}},
        {"wider screen keeps width scale",
         {2560, 720},
         {1, 0},
         {1, 0},
         {1, 0},
         {100, 100},
         {0, 0},
         {{2360, 0}, {2560, 200}}},
    };
    for (const Row& row : rows) {
        UiWorld w;
        w.ui.setScreenSize(row.screen);
        SceneObject& c = w.canvas("C");
        auto* r = w.e.createObject("R", &c).addComponent<UiRect>();
        r->anchorMin = row.anchorMin;
        r->anchorMax = row.anchorMax;
        r->pivot = row.pivot;
        r->sizeDelta = row.sizeDelta;
        r->anchoredPosition = row.anchoredPosition;
        // No frame runs between setting the fields and this call, so the rectangle has to be
        // worked out from the current values.
        const UiBox b = r->screenRect();
        EXPECT_EQ(b.min, row.expected.min) << row.what;
        EXPECT_EQ(b.max, row.expected.max) << row.what;
    }
}

TEST(Ui, NestedRectsFollowTheHierarchy) {
    UiWorld w;
    SceneObject& c = w.canvas("C");
    SceneObject& panel = w.box("Panel", c, {100, 100}, {400, 200});
    SceneObject& plain = w.e.createObject("NoRect", &panel);  // no UiRect: passes its parent's box through
    SceneObject& inner = w.e.createObject("Inner", &plain);
    auto* r = inner.addComponent<UiRect>();
    r->anchorMin = {1, 1};
    r->anchorMax = {1, 1};
    r->pivot = {1, 1};
    r->sizeDelta = {50, 20};
    // The panel covers 100..500 by 100..300. Anchor and pivot at its top-right corner put the
    // inner box's maximum at (500, 300), and its size of 50 by 20 puts the minimum at (450, 280).
    EXPECT_EQ(r->screenRect().min, Vec2(450, 280));
    EXPECT_EQ(r->screenRect().max, Vec2(500, 300));
    // Moving the grandparent by -100 on both axes must show at once in the inner box, again
    // without a frame. A box cached from the checks above would fail here.
    panel.getComponent<UiRect>()->anchoredPosition = {0, 0};
    EXPECT_EQ(r->screenRect().max, Vec2(400, 200));
}

// Back covers 0..500, A 100..200, B 140..240 and Top 300..400 on both axes. The point (150, 150)
// lies in B, A and Back, so taking B out must uncover A. The point (350, 350) lies in Top and
// Back, so it tells which canvas is in front.
TEST(Ui, HitTestFrontToBackTable) {
    // Two overlapping canvases; on the lower one two overlapping siblings over a backdrop.
    struct Row {
        const char* what;
        // Called without a null check, so a row that changes nothing passes `none`. A plain
        // function pointer can't hold captures, which is why the lambdas look up their objects by
        // path.
        void (*change)(UiWorld&);
        Vec2 point;
        const char* expected;
    };
    auto none = [](UiWorld&) {};
    const std::vector<Row> rows = {
        {"later sibling is on top", none, {150, 150}, "B"},
        {"earlier sibling where alone", none, {110, 110}, "A"},
        {"parent under its children", none, {20, 20}, "Back"},
        {"higher sort order canvas wins", none, {350, 350}, "Top"},
        {"outside everything", none, {1200, 700}, ""},
        {"disabled raycast target is skipped",
         [](UiWorld& w) { w.e.find("Low/Back/B")->getComponent<Image>()->raycastTarget = false; },
         {150, 150},
         "A"},
        {"inactive object is skipped", [](UiWorld& w) { w.e.find("Low/Back/B")->setActive(false); }, {150, 150}, "A"},
        {"inactive parent hides its subtree",
         [](UiWorld& w) { w.e.find("Low/Back")->setActive(false); },
         {150, 150},
         ""},
        {"disabled image component is skipped",
         [](UiWorld& w) { w.e.find("Low/Back/B")->getComponent<Image>()->setEnabled(false); },
         {150, 150},
         "A"},
        {"disabled canvas is skipped",
         [](UiWorld& w) { w.e.find("High")->getComponent<Canvas>()->setEnabled(false); },
         {350, 350},
         "Back"},
        {"sort order changed at run time",
         [](UiWorld& w) { w.e.find("Low")->getComponent<Canvas>()->sortOrder = 9; },
         {350, 350},
         "Back"},
        {"transparent colour still hits",
         [](UiWorld& w) { w.e.find("Low/Back/B")->getComponent<Image>()->color.a = 0; },
         {150, 150},
         "B"},
        {"zero fade multiplier still hits",
         [](UiWorld& w) { w.e.find("Low/Back/B")->getComponent<Image>()->setFadeAlpha(0); },
         {150, 150},
         "B"},
        {"text is no raycast target by default",
         [](UiWorld& w) {
             // The Text joins the Image on the same object. The Image has to stop being a target
             // as well, or B would still be hit through it and the row would say nothing about the
             // Text.
             w.e.find("Low/Back/B")->addComponent<Text>();
             w.e.find("Low/Back/B")->getComponent<Image>()->raycastTarget = false;
         },
         {150, 150},
         "A"},
    };
    for (const Row& row : rows) {
        UiWorld w;
        SceneObject& high = w.canvas("High", 5);
        SceneObject& low = w.canvas("Low", 0);  // made later but sorted under High
        SceneObject& back = w.box("Back", low, {0, 0}, {500, 500});
        w.box("A", back, {100, 100}, {100, 100});
        w.box("B", back, {140, 140}, {100, 100});
        w.box("Top", high, {300, 300}, {100, 100});
        // The change comes after the whole scene is built, because its path lookups need the
        // objects to exist. The hit test follows without a frame in between.
        row.change(w);
        EXPECT_EQ(w.hitName(row.point), row.expected) << row.what;
    }
}

TEST(Ui, HitTestManyMatchesSinglePoints) {
    UiWorld w;
    SceneObject& c = w.canvas("C");
    // Boxes start every 50 units but are 60 wide, so neighbours overlap by 10. The point (58, 5)
    // is inside E0 (0..60) and E1 (50..110), and the later sibling E1 wins.
    for (int i = 0; i < 10; ++i) w.box("E" + std::to_string(i), c, {i * 50.0f, 0}, {60, 60});
    const std::vector<Vec2> pts = {{5, 5}, {55, 5}, {58, 5}, {700, 5}, {495, 30}};
    std::vector<SceneObject*> many;
    w.ui.hitTestMany(pts, many);
    // The result holds one entry for each point, in the same order. A miss keeps its place as
    // null: (700, 5) lies beyond the last box, which ends at 510.
    ASSERT_EQ(many.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(many[i], w.ui.hitTest(pts[i])) << i;
    EXPECT_EQ(w.hitName({58, 5}), "E1");
}

TEST(Ui, FillAmountIsClamped) {
    const std::vector<std::pair<float, float>> rows = {{-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.7f, 1}};
    UiWorld w;
    auto* img = w.e.createObject("I").addComponent<Image>();
    for (auto [in, out] : rows) {
        // The same Image is used for all rows, so a value below 0 or above 1 must replace the
        // previous amount with the nearest limit and not just be ignored.
        img->setFillAmount(in);
        EXPECT_FLOAT_EQ(img->fillAmount(), out) << in;
    }
}

TEST(Ui, FillAmountFromContentOutOfRangeIsLoggedAndClamped) {
    LogCapture logs;
    Engine e;
    SceneObject& o = e.createObject("Meter");
    // Inactive while the raw value is written, so that the out-of-range amount is already in place
    // when the object is activated. The clamped value and the message are expected after that
    // activation.
    o.setActive(false);
    auto* img = o.addComponent<Image>();
    // What a scene file binds: the raw field.
    struct Set : Fields {
        // Writes through the reference and so bypasses the clamping in setFillAmount. The empty
        // overrides leave the other fields as they are.
        void field(std::string_view n, float& v) override {
            if (n == "fillAmount") v = 2.5f;
        }
        void field(std::string_view, bool&) override {}
        void field(std::string_view, int&) override {}
        void field(std::string_view, std::string&) override {}
        void field(std::string_view, Vec3&) override {}
        void field(std::string_view, Quat&) override {}
        void field(std::string_view, Color&) override {}
        void field(std::string_view, std::vector<float>&) override {}
        void field(std::string_view, std::vector<int>&) override {}
        void field(std::string_view, std::vector<std::string>&) override {}
        void field(std::string_view, PrefabRef&) override {}
        void refField(std::string_view, const RefSlot&) override {}
        void refListField(std::string_view, const RefListSlot&) override {}
    } set;
    img->describe(set);
    o.setActive(true);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    EXPECT_TRUE(logs.contains("'Meter'"));
    EXPECT_TRUE(logs.contains("fillAmount"));
}

TEST(Ui, CrossFadeAlphaAndColourAlphaMultiply) {
    UiWorld w;
    auto* img = w.e.createObject("I").addComponent<Image>();
    img->color = {1, 0.5f, 0.25f, 0.5f};
    // The last argument is ignoreTimeScale. Going from 1 to 0 in one second, the multiplier is
    // 0.75 after 0.25 s, and the drawn alpha is 0.5 * 0.75 = 0.375.
    img->crossFadeAlpha(0, 1.0f, false);
    EXPECT_FLOAT_EQ(img->fadeAlpha(), 1);  // starts from the current value
    w.e.frame(0.25);
    EXPECT_FLOAT_EQ(img->fadeAlpha(), 0.75f);
    EXPECT_FLOAT_EQ(img->drawColor().a, 0.375f);
    EXPECT_FLOAT_EQ(img->color.a, 0.5f);  // the colour's own alpha is left alone
    EXPECT_FLOAT_EQ(img->drawColor().g, 0.5f);
    // Brings the multiplier to 0.5 before the next request, so that request starts halfway and not
    // at either end.
    w.e.frame(0.25);
    // A new request starts where the multiplier is now.
    img->crossFadeAlpha(1, 0.5f, false);
    // From 0.5 to 1 in half a second: half the time covers half the remaining distance, which
    // gives 0.75.
    w.e.frame(0.25);
    EXPECT_FLOAT_EQ(img->fadeAlpha(), 0.75f);
    w.e.frame(0.25);
    EXPECT_FLOAT_EQ(img->fadeAlpha(), 1);
    EXPECT_FALSE(img->isFading());
    // A frame after the end of the fade must not carry the multiplier past its target.
    w.e.frame(0.25);
    EXPECT_FLOAT_EQ(img->fadeAlpha(), 1);
}

TEST(Ui, CrossFadeTimeScaleTable) {
    struct Row {
        bool ignoreTimeScale;
        float expected;
    };
    for (const Row row : {Row{false, 1.0f}, Row{true, 0.5f}}) {
        UiWorld w;
        auto* img = w.e.createObject("I").addComponent<Image>();
        // Scaled time stands still from here on, so a fade that follows it stays at 1. One that
        // ignores the scale advances by 2 * 0.125 s of its 0.5 s and reaches 0.5.
        w.e.setTimeScale(0);
        img->crossFadeAlpha(0, 0.5f, row.ignoreTimeScale);
        w.e.frame(0.125);
        w.e.frame(0.125);
        EXPECT_FLOAT_EQ(img->fadeAlpha(), row.expected) << row.ignoreTimeScale;
        // In the row that ignores the time scale the fade is only half done, so it would move the
        // value again in the next frame if it were still running.
        img->setFadeAlpha(0.3f);  // setting it stops the fade
        w.e.frame(0.125);
        EXPECT_FLOAT_EQ(img->fadeAlpha(), 0.3f);
    }
}

TEST(Ui, ButtonPressTable) {
    struct Row {
        const char* what;
        Vec2 downAt, upAt;
        // Null has a meaning of its own here: the button is made not interactable before the
        // press. Rows that need no change between press and release use `none`.
        void (*between)(SceneObject& button);
        int clicks;
    };
    auto none = [](SceneObject&) {};
    const std::vector<Row> rows = {
        {"down and up on the button", {150, 150}, {160, 160}, none, 1},
        {"release elsewhere", {150, 150}, {600, 600}, none, 0},
        {"down elsewhere, release on it", {600, 600}, {150, 150}, none, 0},
        {"release on its child label", {150, 150}, {195, 195}, none, 1},
        {"made not interactable before the release",
         {150, 150},
         {150, 150},
         [](SceneObject& b) { b.getComponent<Button>()->interactable = false; },
         0},
        {"not interactable from the start", {150, 150}, {150, 150}, nullptr, 0},
        {"deactivated between down and up", {150, 150}, {150, 150}, [](SceneObject& b) { b.setActive(false); }, 0},
        {"deactivated and back again",
         {150, 150},
         {150, 150},
         [](SceneObject& b) {
             // Off and on again with no frame in between. The press still ends in a click, unlike
             // in the row where the button stays inactive.
             b.setActive(false);
             b.setActive(true);
         },
         1},
        {"button component disabled",
         {150, 150},
         {150, 150},
         [](SceneObject& b) { b.getComponent<Button>()->setEnabled(false); },
         0},
    };
    for (const Row& row : rows) {
        UiWorld w;
        SceneObject& c = w.canvas("C");
        SceneObject& b = w.box("Btn", c, {100, 100}, {100, 100});
        // In canvas units the label covers 180..200 on both axes, so a release at (195, 195) lands
        // on the child. It still counts as a release on the button.
        w.box("Label", b, {80, 80}, {20, 20});  // an image child on top of the button
        int clicks = 0;
        auto* btn = b.addComponent<Button>();
        btn->addOnClick([&] { ++clicks; });
        if (!row.between) btn->interactable = false;
        w.down(0, row.downAt);
        if (row.between) row.between(b);
        w.up(0, row.upAt);
        // One more frame before counting, so that a click arriving late, or a second one, would
        // show in the count.
        w.e.frame(0.02);
        EXPECT_EQ(clicks, row.clicks) << row.what;
    }
}

TEST(Ui, ButtonCallsSceneEntriesByName) {
    LogCapture logs;
    UiWorld w;
    std::vector<std::string> calls;
    SceneObject& target = w.e.createObject("Target");
    auto* rec = target.addComponent<testing_support::Recorder>();
    rec->log = &calls;
    rec->label = "T";
    SceneObject& c = w.canvas("C");
    auto* btn = w.box("Btn", c, {0, 0}, {100, 100}).addComponent<Button>();
    // An entry has the form object:operation. The three bad ones cover an unknown operation, an
    // unknown object and a missing separator. Each must be logged, and the good entry must still
    // run exactly once.
    btn->onClickCalls = {"Target:Ping", "Target:Nope", "Missing:Ping", "no colon"};
    w.tap({50, 50});
    // Counts one entry instead of comparing the whole log, so anything else the Recorder notes
    // down makes no difference.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "T:ping"), 1);
    EXPECT_TRUE(logs.contains("'Target:Nope'"));
    EXPECT_TRUE(logs.contains("no active object 'Missing'"));
    EXPECT_TRUE(logs.contains("'no colon'"));
    // The messages also have to give the path of the button that holds the entries.
    EXPECT_TRUE(logs.contains("'C/Btn'"));
}

TEST(Ui, CodeSetFiresOnlyOnChange) {
    UiWorld w;
    SceneObject& o = w.e.createObject("W");
    auto* t = o.addComponent<Toggle>();
    auto* s = o.addComponent<Slider>();
    auto* d = o.addComponent<Dropdown>();
    d->options = {"a", "b", "c"};
    std::vector<std::string> fired;
    t->addOnValueChanged([&](bool v) { fired.push_back(std::string("t") + (v ? "1" : "0")); });
    // Ten times the value, cut to an integer, keeps the strings short and exact: 0.5 becomes "s5"
    // and the maximum of 1 becomes "s10".
    s->addOnValueChanged([&](float v) { fired.push_back("s" + std::to_string(static_cast<int>(v * 10))); });
    d->addOnValueChanged([&](int v) { fired.push_back("d" + std::to_string(v)); });
    // Even when not interactable, code sets values.
    t->interactable = s->interactable = d->interactable = false;

    struct Row {
        void (*set)(Toggle*, Slider*, Dropdown*);
        std::vector<std::string> fired;
    };
    // The order of the rows matters, because the widgets are shared. Setting the slider to 3 is
    // silent only because 7 has already clamped it to 1, and index 9 is silent because the
    // drop-down is already on its last option, 2.
    const std::vector<Row> rows = {
        {[](Toggle* t, Slider*, Dropdown*) { t->setIsOn(true); }, {"t1"}},
        {[](Toggle* t, Slider*, Dropdown*) { t->setIsOn(true); }, {}},
        {[](Toggle* t, Slider*, Dropdown*) { t->setIsOn(false); }, {"t0"}},
        {[](Toggle*, Slider* s, Dropdown*) { s->setValue(0.5f); }, {"s5"}},
        {[](Toggle*, Slider* s, Dropdown*) { s->setValue(0.5f); }, {}},
        {[](Toggle*, Slider* s, Dropdown*) { s->setValue(7); }, {"s10"}},  // clamped to max
        {[](Toggle*, Slider* s, Dropdown*) { s->setValue(3); }, {}},       // clamps to the same max
        {[](Toggle*, Slider*, Dropdown* d) { d->setValue(2); }, {"d2"}},
        {[](Toggle*, Slider*, Dropdown* d) { d->setValue(9); }, {}},  // clamps to 2 again
        {[](Toggle*, Slider*, Dropdown* d) { d->setValue(-1); }, {"d0"}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        // Clears only the record of calls; the widgets keep their values for the next row.
        fired.clear();
        rows[i].set(t, s, d);
        EXPECT_EQ(fired, rows[i].fired) << "row " << i;
    }
}

TEST(Ui, SliderWholeNumbersRounding) {
    // Halves go up, so 2.5 gives 3, where rounding to even would give 2. The limits hold as well:
    // 10.4 and 11 both end at 10, and -3 ends at 0.
    const std::vector<std::pair<float, float>> rows = {{2.4f, 2}, {2.5f, 3}, {2.6f, 3}, {-3, 0}, {10.4f, 10}, {11, 10}};
    UiWorld w;
    auto* s = w.e.createObject("S").addComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    for (auto [in, out] : rows) {
        s->setValue(in);
        EXPECT_FLOAT_EQ(s->value(), out) << in;
    }
}

TEST(Ui, WidgetsByPointerAndNotWhenNotInteractable) {
    for (bool interactable : {true, false}) {
        UiWorld w;
        SceneObject& c = w.canvas("C");
        auto* toggle = w.box("Toggle", c, {0, 0}, {100, 100}).addComponent<Toggle>();
        SceneObject& so = w.box("Slider", c, {200, 0}, {200, 50});
        auto* slider = so.addComponent<Slider>();
        // The slider is 200 wide and starts at x = 200, so x = 250 is 50 / 200 of the way, or 25
        // out of 100, and x = 350 gives 75.
        slider->maxValue = 100;
        slider->wholeNumbers = true;
        // The box covers 500..540 in height and the option rows are 40 high as well: "Easy" spans
        // 460..500, "Normal" 420..460 and "Hard" 380..420.
        auto* drop = w.box("Drop", c, {500, 500}, {200, 40}).addComponent<Dropdown>();
        drop->options = {"Easy", "Normal", "Hard"};
        toggle->interactable = slider->interactable = drop->interactable = interactable;
        int events = 0;
        toggle->addOnValueChanged([&](bool) { ++events; });
        slider->addOnValueChanged([&](float) { ++events; });
        drop->addOnValueChanged([&](int) { ++events; });

        w.tap({50, 50});
        // The press alone already sets the value, before any drag. Finger 1 keeps this gesture
        // apart from the taps, which use finger 0.
        w.down(1, {250, 25});  // a quarter along
        const float afterDown = slider->value();
        w.move(1, {350, 25});  // three quarters along
        const float afterDrag = slider->value();
        // The release repeats the last position, so the value stays at 75 and no further change is
        // reported.
        w.up(1, {350, 25});
        w.tap({600, 520});  // opens the list; options stacked down from the box's bottom
        const bool opened = drop->isOpen();
        w.tap({600, 400});  // option rows run down from the box's bottom (500): "Hard" spans 380..420
        w.e.frame(0.02);
        SCOPED_TRACE(interactable ? "interactable" : "not interactable");
        if (interactable) {
            EXPECT_TRUE(toggle->isOn());
            EXPECT_FLOAT_EQ(afterDown, 25);
            EXPECT_FLOAT_EQ(afterDrag, 75);
            EXPECT_TRUE(opened);
            EXPECT_EQ(drop->value(), 2);
            EXPECT_FALSE(drop->isOpen());
            EXPECT_EQ(events, 4);  // toggle, slider down, slider drag, drop-down
        } else {
            EXPECT_FALSE(toggle->isOn());
            EXPECT_FLOAT_EQ(afterDown, 0);
            EXPECT_FLOAT_EQ(afterDrag, 0);
            EXPECT_FALSE(opened);
            EXPECT_EQ(drop->value(), 0);
            EXPECT_EQ(events, 0);
        }
    }
}

TEST(Ui, DropdownListClosesOnPressElsewhere) {
    UiWorld w;
    SceneObject& c = w.canvas("C");
    SceneObject& other = w.box("Other", c, {0, 0}, {100, 100});
    int otherClicks = 0;
    other.addComponent<Button>()->addOnClick([&] { ++otherClicks; });
    auto* drop = w.box("Drop", c, {500, 500}, {200, 40}).addComponent<Dropdown>();
    drop->options = {"a", "b"};
    w.tap({600, 520});
    ASSERT_TRUE(drop->isOpen());
    // Stops the test on a wrong count, since the next check indexes the second option. An option
    // object's name is made of its index and its text.
    ASSERT_EQ(drop->optionObjects().size(), 2u);
    EXPECT_EQ(drop->optionObjects()[1]->name(), "Item 1: b");
    w.tap({50, 50});  // the list's catcher takes this press, not the button under it
    EXPECT_FALSE(drop->isOpen());
    EXPECT_EQ(drop->value(), 0);
    EXPECT_EQ(otherClicks, 0);
    // The same tap now reaches the button, which shows that the catcher went away together with
    // the list.
    w.tap({50, 50});
    EXPECT_EQ(otherClicks, 1);
}

TEST(Ui, ToggleGroupKeepsOneOn) {
    UiWorld w;
    SceneObject& c = w.canvas("C");
    // The group sits on an object of its own, outside the canvas. Membership comes from setGroup
    // and not from the hierarchy.
    auto* group = w.e.createObject("G").addComponent<ToggleGroup>();
    std::vector<Toggle*> ts;
    for (int i = 0; i < 3; ++i) {
        auto* t = w.box("T" + std::to_string(i), c, {i * 100.0f, 0}, {100, 100}).addComponent<Toggle>();
        t->setGroup(group);
        ts.push_back(t);
    }
    std::vector<std::string> fired;
    // The callbacks run after this loop has ended, so each one holds its own copy of the index.
    for (int i = 0; i < 3; ++i)
        ts[i]->addOnValueChanged([&, i](bool v) { fired.push_back(std::to_string(i) + (v ? "+" : "-")); });
    ts[0]->setIsOn(true);
    // T1 covers 100..200 across, so this tap switches the group from T0 to T1. The first toggle
    // was set from code and the second by touch, and both follow the group's rule.
    w.tap({150, 50});
    EXPECT_FALSE(ts[0]->isOn());
    EXPECT_TRUE(ts[1]->isOn());
    w.tap({150, 50});  // pressing the one that is on leaves it on
    EXPECT_TRUE(ts[1]->isOn());
    // The mate goes off before the new one reports on.
    EXPECT_EQ(fired, std::vector<std::string>({"0+", "0-", "1+"}));
}

TEST(Ui, PointerDownUpEnterExit) {
    struct Row {
        const char* what;
        Vec2 downAt, moveTo, upAt;
        bool deactivateBetween;
        std::vector<std::string> log;
    };
    // A press reports enter before down, and a release reports up before exit. The object that
    // took the press also gets the up, even when the finger has moved onto B. A press that starts
    // on nothing gives A an enter and an exit, but neither down nor up.
    const std::vector<Row> rows = {
        {"press and release on A", {50, 50}, {60, 60}, {60, 60}, false, {"A:enter", "A:down", "A:up", "A:exit"}},
        {"drag from A onto B: up still goes to A",
         {50, 50},
         {250, 50},
         {250, 50},
         false,
         {"A:enter", "A:down", "A:exit", "B:enter", "A:up", "B:exit"}},
        {"A deactivated between down and up: no up", {50, 50}, {60, 60}, {60, 60}, true, {"A:enter", "A:down"}},
        {"press on nothing", {700, 700}, {50, 50}, {50, 50}, false, {"A:enter", "A:exit"}},
    };
    for (const Row& row : rows) {
        UiWorld w;
        std::vector<std::string> log;
        SceneObject& c = w.canvas("C");
        SceneObject& a = w.box("A", c, {0, 0}, {100, 100});
        SceneObject& b = w.box("B", c, {200, 0}, {100, 100});
        a.addComponent<PointerProbe>()->log = &log;
        b.addComponent<PointerProbe>()->log = &log;
        w.down(0, row.downAt);
        // The move gets a frame of its own, so the change from A to B is reported before the
        // release is handled.
        w.move(0, row.moveTo);
        // From here on A must receive nothing more: neither the up of its own press nor an exit.
        if (row.deactivateBetween) a.setActive(false);
        w.up(0, row.upAt);
        w.e.frame(0.02);
        EXPECT_EQ(log, row.log) << row.what;
    }
}

TEST(Ui, CurrentSelection) {
    UiWorld w;
    SceneObject& c = w.canvas("C");
    w.box("Play", c, {0, 0}, {100, 100}).addComponent<Button>();
    w.box("Locked", c, {200, 0}, {100, 100}).addComponent<Button>()->interactable = false;
    w.box("Picture", c, {400, 0}, {100, 100});
    struct Row {
        Vec2 tap;
        const char* selected;
    };
    EXPECT_EQ(w.ui.currentSelectionName(), "");
    // Play is selected again before each tap that should clear the selection. Otherwise an empty
    // name could just be left over from the tap before. A plain picture, a button that is not
    // interactable and an empty spot all clear it.
    for (const Row& row : {Row{{50, 50}, "Play"}, Row{{450, 50}, ""}, Row{{50, 50}, "Play"}, Row{{250, 50}, ""},
                           Row{{50, 50}, "Play"}, Row{{900, 600}, ""}}) {
        w.tap(row.tap);
        EXPECT_EQ(w.ui.currentSelectionName(), row.selected) << row.tap.x;
    }
    // Code can select an object that a tap would not: tapping the same picture above left nothing
    // selected.
    w.ui.setSelection(w.e.find("C/Picture"));
    EXPECT_EQ(w.ui.currentSelection(), w.e.find("C/Picture"));
    // The selected object is destroyed while it is selected. After the next frame the selection
    // must read as empty and no longer refer to it.
    w.e.destroy(*w.e.find("C/Picture"));
    w.e.frame(0.02);
    EXPECT_EQ(w.ui.currentSelectionName(), "");
}

TEST(Ui, CjkTextIsKeptAsIs) {
    UiWorld w;
    auto* t = w.e.createObject("T").addComponent<Text>();
    t->text = "签到 抽奖 — Ä";
    EXPECT_EQ(t->text, "签到 抽奖 — Ä");
}

TEST(Ui, SceneFileBuildsAClickableButton) {
    LogCapture logs;
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's file.
    const auto path = std::filesystem::temp_directory_path() / ("ui_scene_" + std::to_string(::getpid()) + ".json");
    {
        // The stream lives in its own block, so the file is flushed and closed before the scene is
        // loaded from it.
        std::ofstream f(path);
        f << R"({"objects": [
  {"name": "Door", "components": [{"type": "Recorder", "label": "door"}]},
  {"name": "Hud", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
    {"name": "Open", "components": [
      {"type": "UiRect", "anchorMin": [0, 0, 0], "anchorMax": [0, 0, 0], "pivot": [0, 0, 0],
       "sizeDelta": [200, 100, 0], "anchoredPosition": [40, 20, 0]},
      {"type": "Image", "sprite": "btn_open", "imageType": 1, "fillAmount": 0.5},
      {"type": "Button", "onClick": ["Door:Ping"]}]}]}]})";
    }
    UiWorld w;
    // The lookups below dereference what they find, so there is no point in going on after a
    // failed load.
    ASSERT_TRUE(w.e.loadSceneFileNow(path.string()));
    // A well-formed scene must load without a message. Each captured line becomes a failure of its
    // own, so the text shows in the test output.
    for (auto& l : logs.lines) ADD_FAILURE() << "scene load logged: " << l;
    std::filesystem::remove(path);
    std::vector<std::string> calls;
    // The Recorder was created from the scene file, which can't supply a pointer, so its log is
    // connected by hand before the tap.
    w.e.find("Door")->getComponent<testing_support::Recorder>()->log = &calls;
    auto* img = w.e.find("Hud/Open")->getComponent<Image>();
    EXPECT_EQ(img->sprite, "btn_open");
    EXPECT_EQ(img->type, Image::Type::Filled);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.5f);
    // The box starts at (40, 20) and is 200 by 100, so it ends at (240, 120). The tap at (100, 50)
    // falls inside it and runs the entry "Door:Ping".
    const UiBox b = w.e.find("Hud/Open")->getComponent<UiRect>()->screenRect();
    EXPECT_EQ(b.min, Vec2(40, 20));
    EXPECT_EQ(b.max, Vec2(240, 120));
    w.tap({100, 50});
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "door:ping"), 1);
}

namespace {
/// Takes a widget's value through operations of each argument kind.
class ValueSink : public Component {
    ENGINE_COMPONENT(ValueSink)
public:
    std::vector<std::string> got;
    // Each operation is registered under the name that scene entries use. The parameter type of
    // the method decides the form in which the widget's value arrives: a toggle going on gives
    // true to OnBool and "1" to OnText.
    void describe(Fields& f) override {
        f.op("OnBool", &ValueSink::onBool);
        f.op("OnInt", &ValueSink::onInt);
        f.op("OnFloat", &ValueSink::onFloat);
        f.op("OnText", &ValueSink::onText);
    }
    void onBool(bool v) { got.push_back(std::string("bool ") + (v ? "true" : "false")); }
    void onInt(int v) { got.push_back("int " + std::to_string(v)); }
    // std::to_string writes a float with six decimals, hence "0.250000" in the expected rows.
    void onFloat(float v) { got.push_back("float " + std::to_string(v)); }
    void onText(std::string v) { got.push_back("text " + v); }
};
}  // namespace

// Toggles, sliders and drop-downs call their scene entries with the new value, whatever the
// argument kind of the operation; a change from code calls them as a user's change does.
TEST(Ui, WidgetsCallSceneEntriesWithTheirValue) {
    LogCapture logs;
    UiWorld w;
    auto* sink = w.e.createObject("Sink").addComponent<ValueSink>();
    SceneObject& c = w.canvas("C");
    auto* t = w.box("Tog", c, {0, 0}, {100, 100}).addComponent<Toggle>();
    // One change runs both entries in the order listed, so a single tap leaves two strings in the
    // sink.
    t->onValueChangedCalls = {"Sink:OnBool", "Sink:OnText"};
    // The slider is 400 wide and starts at x = 200, so a press at x = 300 is a quarter along. The
    // release at the same place changes nothing, and the tap leaves one entry.
    auto* s = w.box("Sld", c, {200, 0}, {400, 50}).addComponent<Slider>();
    s->onValueChangedCalls = {"Sink:OnFloat"};
    // This drop-down has no rectangle and no canvas. It is changed from code alone, and that is
    // enough to run its entries.
    auto* d = w.e.createObject("Drop").addComponent<Dropdown>();
    d->options = {"a", "b", "c"};
    // The second entry names an operation the sink doesn't have. It is logged with the widget, the
    // object and the field, while the first entry still gets its value.
    d->onValueChangedCalls = {"Sink:OnInt", "Sink:Missing"};

    struct Row {
        const char* what;
        // A std::function, because these actions capture the test's own widgets; a plain function
        // pointer couldn't hold them.
        std::function<void()> act;
        std::vector<std::string> got;
    };
    // The rows build on each other: the second tap turns the toggle off only because the first
    // turned it on, and the repeated 0.5 is silent because the row before has set it.
    const Row rows[] = {
        {"toggle tapped on",
         [&] {
             w.tap({50, 50});
         },
         {"bool true", "text 1"}},
        {"toggle tapped off",
         [&] {
             w.tap({50, 50});
         },
         {"bool false", "text 0"}},
        {"slider pressed at a quarter",
         [&] {
             w.tap({300, 25});
         },
         {"float 0.250000"}},
        {"slider set from code", [&] { s->setValue(0.5f); }, {"float 0.500000"}},
        {"slider set to the same value", [&] { s->setValue(0.5f); }, {}},
        {"drop-down set from code", [&] { d->setValue(2); }, {"int 2"}},
    };
    for (const Row& r : rows) {
        sink->got.clear();
        r.act();
        EXPECT_EQ(sink->got, r.got) << r.what;
    }
    EXPECT_TRUE(logs.contains("Dropdown on 'Drop': field 'onValueChanged' entry 'Sink:Missing'"));
}

// The touch test of the touch buttons is on the rectangle as laid out on the screen, so it holds
// on a screen of another size than the canvas's reference.
TEST(Ui, TouchOnRectUsesTheOnScreenRectangle) {
    UiWorld w;
    w.ui.setScreenSize({2560, 1440});  // canvas scale 2
    SceneObject& c = w.canvas("C");
    SceneObject& b = w.box("B", c, {100, 100}, {100, 100});  // pixels 200..400
    struct Row {
        Vec2 at;
        bool inside;
    };
    // The point (150, 150) would be inside the box in canvas units (100..200) but is outside it in
    // pixels (200..400). A test that left out the canvas scale would give the wrong answer there.
    for (const Row r : {Row{{300, 300}, true}, Row{{150, 150}, false}, Row{{390, 210}, true}}) {
        w.in.feed({K::TouchDown, 1, "", r.at.x, r.at.y});
        w.e.frame(0.02);
        EXPECT_EQ(touchOnRect(w.in, b, TouchPhase::Began), r.inside) << r.at.x;
        // The phase has to match as well as the place: in the frame of the press, a question about
        // the end of a touch gets no, even on the box.
        EXPECT_FALSE(touchOnRect(w.in, b, TouchPhase::Ended));
        w.in.feed({K::TouchUp, 1, "", r.at.x, r.at.y});
        w.e.frame(0.02);
        // In the frame of the release the touch still counts at its last position, so the end is
        // reported for the same points as the beginning was.
        EXPECT_EQ(touchOnRect(w.in, b, TouchPhase::Ended), r.inside) << r.at.x;
    }
}
