// The game's side of the publisher bridge: what each press and activation asks of the platform,
// in order; the platform's answers hiding buttons and filling in the contact address; the one
// live ADSS; the publisher's start, consent and home screens.
#include <gtest/gtest.h>

#include <functional>

#include "core/settings_keys.h"
#include "engine/audio.h"
#include "engine/publisher.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "publisher/ADSS.h"
#include "publisher/publisher_buttons.h"
#include "publisher/publisher_screens.h"
#include "test_content.h"

using namespace eng;

namespace {

using Calls = std::vector<std::string>;

struct Rig {
    Engine e{contentConfig()};
    PublisherStandIn* standIn = nullptr;
    Rig() {
        installSimModules(e);
        standIn = e.module<PublisherBridge>()->standIn();
        standIn->clearAnswers();  // no answers unless a test gives them
    }
    // A button object with a publisher component, switched off until the test activates it.
    template <class T>
    T* button(const std::string& name) {
        // The object is off before the components go on, so the publisher component registers only
        // when the test activates it. Until then the test can still set fields such as TestValue.
        SceneObject& o = e.createObject(name);
        o.setActive(false);
        o.addComponent<UiRect>();
        o.addComponent<Image>();
        o.addComponent<Button>();
        return o.addComponent<T>();
    }
    // Hands over the recorded method names and empties the record, so the next take() sees only
    // what came after.
    Calls take() {
        Calls c = standIn->methods();
        standIn->clearCalls();
        return c;
    }
};

}  // namespace

TEST(PublisherGame, EachPressAndActivationCallsThePlatformInOrder) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> act;
        // What is left in the record when act ends. A row that calls take() midway drops the
        // registration, so that only the press is compared.
        Calls calls;
    };
    // The object is still switched off here, so it is looked up with findAllNamed, which also
    // returns inactive objects. The press uses find because the button is active by then.
    const auto activate = [](Rig& r, const char* name) { r.e.findAllNamed(name)[0]->setActive(true); };
    const auto press = [](Rig& r, const char* name) { r.e.find(name)->getComponent<Button>()->click(); };
    const Case cases[] = {
        {"privacy button shown",
         [&](Rig& r) {
             r.button<PolicyManager>("P");
             activate(r, "P");
         },
         {"SetPolicy"}},
        {"privacy button pressed",
         [&](Rig& r) {
             r.button<PolicyManager>("P");
             activate(r, "P");
             r.take();
             press(r, "P");
         },
         {"Policy"}},
        {"more games shown",
         [&](Rig& r) {
             r.button<MoreGameManager>("M");
             activate(r, "M");
         },
         {"SetMoreGame"}},
        {"more games pressed",
         [&](Rig& r) {
             r.button<MoreGameManager>("M");
             activate(r, "M");
             r.take();
             press(r, "M");
         },
         {"MoreGame"}},
        {"account button shown",
         [&](Rig& r) {
             r.button<PelZhuXiao>("Z");
             activate(r, "Z");
         },
         {"SetZhuXiao"}},
        {"account button pressed",
         [&](Rig& r) {
             r.button<PelZhuXiao>("Z");
             activate(r, "Z");
             r.take();
             press(r, "Z");
         },
         {"CleanPackageData"}},
        {"contact shown",
         [&](Rig& r) {
             r.button<EmailManager>("E");
             activate(r, "E");
         },
         {"SetEmail"}},
        {"contact pressed: its button is off",
         [&](Rig& r) {
             // Activating the contact object turns its button's interactable flag off, so click()
             // reaches no handler and the expected list is empty.
             r.button<EmailManager>("E");
             activate(r, "E");
             r.take();
             press(r, "E");
         },
         {}},
        {"privacy button shown, hidden, shown again, pressed",
         [&](Rig& r) {
             // Two activations register twice, but the press must arrive once. A handler added on
             // each activation would give a second "Policy".
             r.button<PolicyManager>("P");
             activate(r, "P");
             r.e.find("P")->setActive(false);
             activate(r, "P");
             press(r, "P");
         },
         {"SetPolicy", "SetPolicy", "Policy"}},
        {"advert panel shown with isEnableShow",
         [&](Rig& r) {
             // isEnableShow has to be set while the object is off, since the panel request is made
             // on activation.
             SceneObject& o = r.e.createObject("Ads");
             o.setActive(false);
             o.addComponent<ShowAD>()->isEnableShow = true;
             o.setActive(true);
         },
         {"ShowAD_Panel"}},
        {"advert object shown without isEnableShow",
         [&](Rig& r) { r.e.createObject("Ads").addComponent<ShowAD>(); },
         {}},
        {"advert buttons in turn",
         [&](Rig& r) {
             // Six calls leave five requests: ShowCustomAd asks for the same ShowAD_YS as ShowYS,
             // and AddToDesk asks the platform for nothing.
             auto* ad = r.e.createObject("Ads").addComponent<ShowAD>();
             ad->ShowYS();
             ad->Show_JL();
             ad->ShowCustomAd();
             ad->ShowAD_Test();
             ad->CleanPackageData();
             ad->AddToDesk();
         },
         {"ShowAD_YS", "ShowAD_JL", "ShowAD_YS", "ShowAD_Test", "CleanPackageData"}},
        {"bridge requests with no caller in the game",
         [&](Rig& r) {
             // The method names and the platform names differ in one place: ShowRewardVideoAd goes
             // out as ShowAD_JL, the same request the advert button makes.
             ADSS& a = ADSS::instance(r.e);
             a.ShowAD_Video();
             a.GameExit();
             a.ShowRewardVideoAd();
             a.ShowTestJL();
         },
         {"ShowAD_Video", "GameExit", "ShowAD_JL", "ShowTestJL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own engine and record, so the objects named "P" or "Ads" in several
        // rows cannot meet.
        Rig r;
        c.act(r);
        EXPECT_EQ(r.take(), c.calls);
    }
}

// A registration passes three strings: the object's name, the method that takes the answer, and
// TestValue. The answer finds its way back by object name, so a renamed object registers under its
// new name.
TEST(PublisherGame, ARegistrationNamesTheButtonItsAnswerAndTestValue) {
    Rig r;
    auto* p = r.button<PolicyManager>("PolicyButton");
    // Set before activation, because the registration sends the value at that moment. The contact
    // button keeps its default, which goes out as "-1".
    p->TestValue = "3";
    r.button<EmailManager>("EmailText");
    r.e.findAllNamed("PolicyButton")[0]->setActive(true);
    r.e.findAllNamed("EmailText")[0]->setActive(true);
    // An ASSERT rather than an EXPECT, because the next lines index the first two calls.
    ASSERT_EQ(r.standIn->calls().size(), 2u);
    EXPECT_EQ(r.standIn->calls()[0].args, (Calls{"PolicyButton", "setPolicy", "3"}));
    EXPECT_EQ(r.standIn->calls()[1].args, (Calls{"EmailText", "setEmail", "-1"}));
    EXPECT_TRUE(p->FirstEnable);
}

TEST(PublisherGame, AnInjectedMinusOneHidesAPublisherButtonAndOtherAnswersChangeNothing) {
    struct Case {
        const char* answer;
        bool visible;
    };
    // The answer has to equal "-1" as a whole. "-10" begins with the same characters and must
    // leave the button visible.
    for (const Case c : {Case{"-1", false}, Case{"1", true}, Case{"", true}, Case{"-10", true}}) {
        SCOPED_TRACE(c.answer);
        Rig r;
        r.button<PolicyManager>("PolicyButton");
        r.button<MoreGameManager>("MoreGameButton");
        r.button<PelZhuXiao>("ZhuXiaoButton");
        for (const char* n : {"PolicyButton", "MoreGameButton", "ZhuXiaoButton"})
            r.e.findAllNamed(n)[0]->setActive(true);
        r.e.frame(0.02);
        // The answers are posted straight to the bridge, addressed by object and method name.
        // post() only queues them, and the next frame delivers them.
        r.e.module<PublisherBridge>()->post("PolicyButton", "setPolicy", c.answer);
        r.e.module<PublisherBridge>()->post("MoreGameButton", "setMoreGame", c.answer);
        r.e.module<PublisherBridge>()->post("ZhuXiaoButton", "setZhuXiao", c.answer);
        EXPECT_TRUE(r.e.find("PolicyButton")) << "nothing changes before the next frame";
        r.e.frame(0.02);
        // findAllNamed still returns a button that the answer has switched off, so its state can
        // be read.
        for (const char* n : {"PolicyButton", "MoreGameButton", "ZhuXiaoButton"})
            EXPECT_EQ(r.e.findAllNamed(n)[0]->activeSelf(), c.visible) << n;
    }
}

// Follows one button through an answer that hides it and a second activation that asks again. The
// new answer decides, so being hidden once does not last.
TEST(PublisherGame, AHiddenButtonShownAgainRegistersAgainWithOnePressHandler) {
    Rig r;
    r.standIn->setAnswer("SetPolicy", "-1");
    r.button<PolicyManager>("PolicyButton");
    SceneObject* o = r.e.findAllNamed("PolicyButton")[0];
    o->setActive(true);
    r.e.frame(0.02);
    EXPECT_FALSE(o->activeSelf()) << "the platform answered -1";
    // The answer must be changed before the object is switched on, since activation sends the
    // request again.
    r.standIn->setAnswer("SetPolicy", "1");
    o->setActive(true);
    r.e.frame(0.02);
    EXPECT_TRUE(o->activeSelf());
    // Drops both SetPolicy requests, so the final check sees the press alone. Two entries there
    // would mean that the second activation added another handler.
    r.take();
    o->getComponent<Button>()->click();
    EXPECT_EQ(r.take(), Calls{"Policy"});
}

// Any answer but "-1" is taken as the part before the @ and joined with mailDomain behind the text
// already in the scene. "-1" hides the object and leaves the text as it was.
TEST(PublisherGame, TheContactAnswerShowsTheAddressOrHidesIt) {
    for (const char* answer : {"kefu", "-1"}) {
        SCOPED_TRACE(answer);
        Rig r;
        r.standIn->setAnswer("SetEmail", answer);
        auto* m = r.button<EmailManager>("EmailText");
        // The label is a child of the contact object, so hiding the parent hides the text with it.
        SceneObject* label = &r.e.createObject("EmailNum", r.e.findAllNamed("EmailText")[0]);
        m->EmailNum = label->addComponent<Text>();
        m->EmailNum->text = "客服邮箱：";
        m->mailDomain = "example.org";
        r.e.findAllNamed("EmailText")[0]->setActive(true);
        // The button is off as soon as the object is active, before any answer has come.
        EXPECT_FALSE(m->object().getComponent<Button>()->interactable);
        EXPECT_EQ(m->EmailNum->text, "客服邮箱：") << "the scene text until the answer comes";
        r.e.frame(0.02);
        // Wrapped in std::string to compare the characters. Two const char* would compare
        // addresses.
        if (std::string(answer) == "-1") {
            EXPECT_FALSE(m->object().activeSelf());
            EXPECT_EQ(m->EmailNum->text, "客服邮箱：");
        } else {
            EXPECT_TRUE(m->object().activeSelf());
            EXPECT_EQ(m->EmailNum->text, "客服邮箱：kefu@example.org");
        }
    }
}

TEST(PublisherGame, OneLiveADSSSurvivesLoadsAndASceneDoubleRemovesItself) {
    Engine e{contentConfig()};
    installSimModules(e);
    ASSERT_TRUE(e.loadProject());  // the game's build list
    ASSERT_TRUE(e.startScene("Home"));
    // Taken before the second one exists, so this is the one that must stay.
    ADSS& kept = ADSS::instance(e);
    int rewards = 0;
    kept.rewardCallback = [&] { ++rewards; };
    // A scene that carries its own ADSS while one is live.
    SceneObject& own = e.createObject("ADSS");
    // The second ADSS is activated only once it is complete. It knows at activation that it is a
    // double, but it is gone only after the next frame, hence the frame before the count.
    own.setActive(false);
    ADSS* twin = own.addComponent<ADSS>();
    own.setActive(true);
    EXPECT_TRUE(twin->isDouble());
    EXPECT_EQ(&ADSS::instance(e), &kept);
    e.frame(0.02);
    EXPECT_EQ(e.findObjectsOfType<ADSS>().size(), 1u);

    // The load is requested here and takes place in the next frame, so the scene name is checked
    // after it.
    e.loadScene("policy");
    e.frame(0.02);
    ASSERT_EQ(e.activeSceneName(), "policy");
    EXPECT_EQ(&ADSS::instance(e), &kept) << "kept across the load";
    // The message is addressed to the object name "ADSS". That it reaches the callback set before
    // the load shows that the kept object still answers to the name.
    e.module<PublisherBridge>()->post("ADSS", "RVCallBack");
    e.frame(0.02);
    EXPECT_EQ(rewards, 1) << "the reward answer runs the callback once";
}

TEST(PublisherGame, AfterAVideoFromAnAdvertButtonTheRewardChangesNothing) {
    Rig r;
    r.standIn->setMessage("ShowAD_JL", "ADSS", "RVCallBack");
    auto* ad = r.e.createObject("Ads").addComponent<ShowAD>();
    ad->Show_JL();
    // Show_JL must have set a callback. Without one, the delivery below would show nothing about
    // what the callback does.
    ASSERT_TRUE(ADSS::instance(r.e).rewardCallback);
    r.e.frame(0.02);  // RVCallBack delivered: the callback does nothing
    // No pending answers means that the reward message was delivered. The single recorded request
    // then shows that the callback asked the platform for nothing more.
    EXPECT_EQ(r.e.module<PublisherBridge>()->pendingAnswers(), 0u);
    EXPECT_EQ(r.take(), Calls{"ShowAD_JL"});
}

TEST(PublisherGame, TheStartScreenOpensTheConsentScreenAndAgreeGoesToTheMenu) {
    Engine e{contentConfig()};
    installSimModules(e);
    ASSERT_TRUE(e.loadProject());  // the game's build list
    ASSERT_TRUE(e.startScene("0"));
    // 95 frames are 1.9 s, just short of the 2 s wait, and the 10 below bring it to 2.1 s. The
    // margins keep rounding in the summed frame times from deciding the result.
    for (int i = 0; i < 95; ++i) e.frame(0.02);
    EXPECT_EQ(e.activeSceneName(), "0") << "not before 2 s";
    for (int i = 0; i < 10; ++i) e.frame(0.02);
    ASSERT_EQ(e.activeSceneName(), "policy");
    SceneObject* t = e.find("TovraStart");
    ASSERT_TRUE(t);
    t->getComponent<TovraStart>()->Refuse();
    e.frame(0.02);
    EXPECT_EQ(e.activeSceneName(), "policy") << "refusing keeps the consent screen";
    t->getComponent<TovraStart>()->Agree();
    e.frame(0.02);
    // The index is checked along with the name, so a change in the order of the build list shows
    // up here.
    EXPECT_EQ(e.activeSceneIndex(), 2);
    EXPECT_EQ(e.activeSceneName(), "Menu");
    // Neither answer is stored: the next launch asks again.
    EXPECT_FALSE(e.settings().hasKey(keys::GDPRoption));
}

TEST(PublisherGame, HomeStartGameLoadsTheSceneAfterTheStoredLevel) {
    Engine e{contentConfig()};
    installSimModules(e);
    ASSERT_TRUE(e.loadProject());  // the game's build list
    ASSERT_TRUE(e.startScene("Home"));
    // The loaded scene depends on the stored level. This engine has stored none, so the start
    // button must lead to scene "1".
    e.find("HomeController")->getComponent<homeSrc>()->开始游戏();
    e.frame(0.02);
    EXPECT_EQ(e.activeSceneName(), "1") << "nothing stored under Level: scene 1";

    // The home scene is started afresh, because the first press has left it. Its controller object
    // carries ShowAD as well, whose home button must lead to "Home".
    ASSERT_TRUE(e.startScene("Home"));
    e.find("HomeController")->getComponent<ShowAD>()->首页();
    e.frame(0.02);
    EXPECT_EQ(e.activeSceneName(), "Home");
}

TEST(PublisherGame, TheStartScreenTurnsTimeAndSoundBackOn) {
    Engine e{contentConfig()};
    installSimModules(e);
    ASSERT_TRUE(e.loadProject());  // the game's build list
    // All three values are changed before the scene starts. No frame runs before the checks, so
    // the start screen has to reset them while startScene() is still running.
    e.setTimeScale(0);             // left paused by a game that ended mid-pause
    e.module<AudioModule>()->setMasterVolume(0.2f);
    e.module<AudioModule>()->setPaused(true);
    ASSERT_TRUE(e.startScene("0"));
    EXPECT_EQ(e.time().timeScale, 1.0f);
    EXPECT_EQ(e.module<AudioModule>()->masterVolume(), 1.0f);
    EXPECT_FALSE(e.module<AudioModule>()->paused());
}
