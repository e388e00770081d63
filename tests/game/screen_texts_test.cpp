// The screen's texts: the book counter and its sign, the difficulty caption with extreme's locked
// toggles, the removal timers and the picture that fades out once.
#include <gtest/gtest.h>

#include "core/settings_keys.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "ui/hint_texts.h"
#include "ui/menu.h"
#include "ui/options.h"
#include "ui/texts.h"

using namespace eng;

namespace {

struct Rig {
    Engine e;
    Rig() { installSimModules(e); }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / 0.02 + 0.5); ++i) e.frame(0.02);
    }
};

}  // namespace

// The eighth book shows the sign (and starts its countdown); a ninth changes nothing, and the
// sign does not come back after it has hidden itself.
TEST(ScreenTexts, TheEighthBookShowsTheSignOnce) {
    Rig r;
    SceneObject& sign = r.e.createObject("allaBooksSkylt");
    sign.setActive(false);
    sign.addComponent<TextInactivate>();
    auto* books = r.e.createObject("books").addComponent<CountBooks>();
    books->allaBooksSkylt = &sign;
    for (int i = 0; i < 7; ++i) books->countUpBooks();
    r.seconds(0.1);
    EXPECT_FALSE(sign.activeSelf());
    books->countUpBooks();
    r.seconds(0.1);
    EXPECT_TRUE(sign.activeSelf());
    EXPECT_TRUE(books->findAllBooks);
    r.seconds(3.2);
    EXPECT_FALSE(sign.activeSelf()) << "hidden by itself";
    books->countUpBooks();
    r.seconds(0.5);
    EXPECT_EQ(books->books, 9);
    EXPECT_FALSE(sign.activeSelf());
}

// The caption follows the stored difficulty; extreme switches both toggles on and locks them,
// the other levels unlock them and leave their state; a value outside the levels changes nothing.
TEST(ScreenTexts, TheDifficultyCaptionAndExtremesLockedToggles) {
    struct Row {
        int diffData;
        const char* caption;  // null: as before
        bool locked;
    };
    const char* names[] = {"diffNormalText", "diffEasyText", "diffHardText", "diffExtremeText", "diffPractiseText"};
    for (const Row row : {Row{0, "diffNormalText", false}, Row{1, "diffEasyText", false}, Row{2, "diffHardText", false},
                          Row{3, "diffExtremeText", true}, Row{4, "diffPractiseText", false}, Row{5, nullptr, true},
                          Row{-1, nullptr, true}}) {
        SCOPED_TRACE(row.diffData);
        Rig r;
        r.e.settings().setInt(keys::DiffData, 3);  // extreme first, then the row's value
        r.e.settings().setInt(keys::fogOnExtreme, 1);
        SceneObject& page = r.e.createObject("page");
        auto* check = page.addComponent<DiffEasyTextCheck>();
        Ref<SceneObject>* refs[] = {&check->diffNormalText, &check->diffEasyText, &check->diffHardText,
                                    &check->diffExtremeText, &check->diffPractiseText};
        for (int i = 0; i < 5; ++i) *refs[i] = &r.e.createObject(names[i]);
        auto* fog = r.e.createObject("fog").addComponent<Toggle>();
        auto* locks = r.e.createObject("locks").addComponent<Toggle>();
        check->darkerToggle = fog;
        check->extraLockToggle = locks;
        r.seconds(0.1);
        ASSERT_TRUE(fog->isOn() && !fog->interactable);
        r.e.settings().setInt(keys::DiffData, row.diffData);
        r.seconds(0.1);
        const char* shown = row.caption ? row.caption : "diffExtremeText";
        for (int i = 0; i < 5; ++i) EXPECT_EQ((*refs[i])->activeSelf(), std::string(names[i]) == shown) << names[i];
        EXPECT_EQ(fog->interactable, !row.locked);
        EXPECT_EQ(locks->interactable, !row.locked);
        EXPECT_TRUE(fog->isOn()) << "unlocking leaves the toggle as it is";
    }
}

// The removal timers take their object away after their time, not before.
TEST(ScreenTexts, RemovalTimersTakeTheirObjectAwayOnTime) {
    Rig r;
    SceneObject& a = r.e.createObject("a");
    a.addComponent<DestroyText>();
    SceneObject& b = r.e.createObject("b");
    b.addComponent<destroyInSeconds>();
    SceneObject& target = r.e.createObject("target");
    auto* timer = r.e.createObject("timer").addComponent<destroyObjects>();
    timer->object = &target;
    timer->timer = 2;
    const Ref<SceneObject> ra(&a), rb(&b), rt(&target);
    r.seconds(1.2);
    EXPECT_TRUE(ra && rb && rt);
    r.seconds(0.2);
    EXPECT_FALSE(rb) << "1.3 s";
    r.seconds(0.7);
    EXPECT_FALSE(rt) << "2 s";
    EXPECT_TRUE(ra);
    r.seconds(1);
    EXPECT_FALSE(ra) << "3 s";
}

// The picture that fades out once waits two seconds, then fades from opaque to nearly clear;
// the final value itself is never written.
TEST(ScreenTexts, ThePictureFadesOutOnceAfterTwoSeconds) {
    Rig r;
    SceneObject& o = r.e.createObject("pic");
    auto* img = o.addComponent<Image>();
    auto* fade = o.addComponent<fadeText1>();
    fade->text = img;
    fade->fadeTextSpeed = 2;
    r.seconds(1.9);
    EXPECT_FLOAT_EQ(img->color.a, 1);
    r.seconds(0.35);
    EXPECT_LT(img->color.a, 0.8f);
    EXPECT_GT(img->color.a, 0.2f);
    r.seconds(1);
    EXPECT_GT(img->color.a, 0);
    EXPECT_LT(img->color.a, 0.05f);
}

namespace {
EngineConfig contentConfig() {
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    return cfg;
}
}  // namespace

// The time scale survives a scene load, so a load out of the paused game sets it back to 1
// itself: the next scene never opens frozen, whatever it holds. Each way out of a paused game
// goes through it.
TEST(ScreenTexts, ALoadFromThePausedGameOpensTheNextSceneWithTimeRunning) {
    struct Row {
        const char* what;
        void (*leave)(Engine&);
        const char* lands;
        float timeScale;
    };
    const Row rows[] = {
        {"a plain load keeps the pause", [](Engine& e) { e.loadScene("demo"); }, "demo", 0},
        {"the unpaused load", [](Engine& e) { game::loadSceneUnpaused(e, "demo"); }, "demo", 1},
        {"home from the paused game",
         [](Engine& e) {
             auto* c = e.createObject("close").addComponent<closeOptionMenuIG>();
             c->BackHome();
         },
         "Menu", 1},
        {"a stand-in screen going on",
         [](Engine& e) {
             auto* p = e.createObject("screen").addComponent<PlaceholderScreen>();
             p->next = "demo";
             p->Next();
         },
         "demo", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Engine e(contentConfig());
        installSimModules(e);
        ASSERT_TRUE(e.loadProject());
        ASSERT_TRUE(e.startScene("demo"));
        e.setTimeScale(0);
        r.leave(e);
        e.frame(0.02);
        EXPECT_EQ(e.activeSceneName(), r.lands);
        EXPECT_EQ(e.time().timeScale, r.timeScale);
    }
}
