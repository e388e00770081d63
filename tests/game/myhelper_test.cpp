/*
 * Runs MyHelper's functions against small scenes built in code: clip lookup by part of a name,
 * child search, turning, find-or-create and the name of the selected object. Each test makes its
 * own engine and installs the simulation modules before it creates objects, so no scene carries
 * over to the next test. The clip tests share a rig whose player holds names that contain one
 * another, which makes the order of adding them part of what is checked.
 */
#include <gtest/gtest.h>

#include "engine/sim_modules.h"

#include "core/MyHelper.h"
#include "engine/animation_module.h"
#include "engine/ui.h"

using namespace eng;

namespace {

std::shared_ptr<AnimationClip> clip(const std::string& name, float length = 1) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->addCurve("", "localPosition.x", {{0, 0}, {length, 1}});
    return c;
}

struct Rig {
    Engine e;
    ClipPlayer* player;
    Rig() {
        installSimModules(e);
        SceneObject& o = e.createObject("Holder");
        player = o.addComponent<ClipPlayer>();
        // With automatic play off, a clip can only be playing because the test itself started it.
        player->playAutomatically = false;
        // The order matters: HeadBob is part of the first two names and InBed of the last two, and
        // the lookup takes the earlier one.
        for (const char* n : {"HeadBobAnimation", "HeadBobAnimation2", "PlayerInBed", "PlayerInBed2"})
            player->addClip(clip(n));
    }
};

class Marker : public Behaviour {
    ENGINE_COMPONENT(Marker)
public:
    int id = 0;
};

}  // namespace

TEST(MyHelper, AnimationNameIsFirstContainingMatchInPlayerOrder) {
    Rig r;
    struct Row {
        const char* text;
        const char* expected;
    };
    const Row rows[] = {{"HeadBob", "HeadBobAnimation"},
                        {"Animation2", "HeadBobAnimation2"},
                        {"InBed", "PlayerInBed"},
                        {"InBed2", "PlayerInBed2"},
                        {"Nothing", ""},
                        {"", "HeadBobAnimation"}};
    for (const Row& row : rows) EXPECT_EQ(MyHelper::getAnimationName(r.player, row.text), row.expected) << row.text;
    EXPECT_EQ(MyHelper::getAnimationName(nullptr, "x"), "");
}

TEST(MyHelper, ClipOperationsGoToTheMatchedClipAndNoMatchDoesNothing) {
    Rig r;
    // InBed2 is contained in PlayerInBed2 alone; InBed would have matched PlayerInBed, which comes
    // first.
    MyHelper::PlayAnim(r.player, "InBed2");
    EXPECT_TRUE(MyHelper::IsPlaying(r.player, "InBed2"));
    EXPECT_TRUE(r.player->isPlaying("PlayerInBed2"));
    MyHelper::PlayAnim(r.player, "NoSuchClip");  // plays nothing, leaves the others alone
    EXPECT_TRUE(r.player->isPlaying("PlayerInBed2"));
    EXPECT_FALSE(MyHelper::IsPlaying(r.player, "NoSuchClip"));
    EXPECT_EQ(MyHelper::AnimState(r.player, "NoSuchClip"), nullptr);
    ClipState* s = MyHelper::AnimState(r.player, "PlayerInBed2");
    ASSERT_NE(s, nullptr);
    s->speed = -50;
    MyHelper::CrossFade(r.player, "HeadBob");
    EXPECT_TRUE(r.player->isPlaying("HeadBobAnimation"));
    MyHelper::StopAnim(r.player, "HeadBob");
    EXPECT_FALSE(r.player->isPlaying("HeadBobAnimation"));
    // Through the holder object, and with no player at all.
    MyHelper::PlayAnim(r.e.find("Holder"), "Bed");
    EXPECT_TRUE(r.player->isPlaying("PlayerInBed"));
    SceneObject& bare = r.e.createObject("Bare");
    MyHelper::PlayAnim(&bare, "Bed");
    EXPECT_FALSE(MyHelper::IsPlaying(&bare, "Bed"));
}

TEST(MyHelper, FindChildPrefersDirectChildThenDepthFirstPerChild) {
    Engine e;
    installSimModules(e);
    SceneObject& root = e.createObject("Root");
    SceneObject& a = e.createObject("A", &root);
    // The inner createObject runs first, so this Target ends up three levels below Root, under A
    // and A1.
    SceneObject& deepInA = e.createObject("Target", &e.createObject("A1", &a));
    SceneObject& b = e.createObject("B", &root);
    SceneObject& direct = e.createObject("Target", &root);  // a direct child wins over deeper ones
    SceneObject& onlyDeep = e.createObject("Deep", &e.createObject("B1", &b));
    onlyDeep.setActive(false);
    direct.addComponent<Marker>()->id = 7;
    // A comes before the direct Target among Root's children, so a plain depth-first walk would
    // return deepInA here.
    EXPECT_EQ(MyHelper::FindChild(&root, "Target"), &direct);
    EXPECT_EQ(MyHelper::FindChild(&a, "Target"), &deepInA);
    EXPECT_EQ(MyHelper::FindChild(&root, "Deep"), &onlyDeep) << "inactive descendants count";
    EXPECT_EQ(MyHelper::FindChild(&root, "Missing"), nullptr);
    EXPECT_EQ(MyHelper::FindChild(nullptr, "Target"), nullptr);
    ASSERT_NE(MyHelper::FindChild<Marker>(&root, "Target"), nullptr);
    EXPECT_EQ(MyHelper::FindChild<Marker>(&root, "Target")->id, 7);
    // A Target exists below A but carries no Marker, so the typed search gives null although the
    // name matches.
    EXPECT_EQ(MyHelper::FindChild<Marker>(&a, "Target"), nullptr);
}

TEST(MyHelper, LookAtTargetTurnsByFrameTimeTimesRateAndIgnoresZeroDirection) {
    Engine e;
    installSimModules(e);
    SceneObject& o = e.createObject("Turner");
    e.frame(0.02);  // deltaTime now reads 0.02
    MyHelper::LookAtTarget({0, 0, 0}, &o, 5);
    EXPECT_EQ(o.rotation(), identityQuat());
    MyHelper::LookAtTarget({1e-6f, 0, 0}, &o, 5);  // squared length below 1e-10
    EXPECT_EQ(o.rotation(), identityQuat());
    // Rate 5 times 0.02 s gives 0.1, and 0.1 of the 90 degrees from forward to +x is the 9 degrees
    // expected.
    MyHelper::LookAtTarget({1, 0, 0}, &o, 5);  // factor 0.1 of the way to 90 degrees
    EXPECT_NEAR(angleBetween(identityQuat(), o.rotation()), 9.0f, 0.05f);
    // 0.02 times 50 is 1, the full turn in a single call; the other calls show that the heading
    // then holds.
    for (int i = 0; i < 200; ++i) MyHelper::LookAtTarget({1, 0, 0}, &o, 50);  // factor clamped to 1
    EXPECT_NEAR(o.forward().x, 1.0f, 1e-4f);
}

TEST(MyHelper, CreateFindsTheExistingOneOrMakesAKeptObject) {
    Engine e;
    installSimModules(e);
    Marker& made = MyHelper::Create<Marker>(e);
    EXPECT_EQ(made.object().name(), "Marker");
    EXPECT_TRUE(made.object().isKeptAlive());
    // The second call must return the very same component, so the addresses are compared.
    EXPECT_EQ(&MyHelper::Create<Marker>(e), &made);
    EXPECT_EQ(e.findObjectsOfType<Marker>().size(), 1u);
}

TEST(MyHelper, CurrentSelectionNameOrEmpty) {
    Engine e;
    installSimModules(e);
    EXPECT_EQ(MyHelper::EventSystemCurrentObj(e), "");
    SceneObject& b = e.createObject("ContinueButton");
    e.module<UiModule>()->setSelection(&b);
    EXPECT_EQ(MyHelper::EventSystemCurrentObj(e), "ContinueButton");
}
