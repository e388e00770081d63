// The publisher's screens played through their on-screen buttons: the start screen gives way to
// the consent screen, agreeing reaches the main menu; on the home screen the advert and start
// buttons call the platform and start the game at the splash "1", which goes on to the main menu.
// Each run twice, the same.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/settings_keys.h"
#include "engine/publisher.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "bots/bot.h"

using namespace eng;

namespace {

// The game as it ships: its own build list, started at `scene`.
std::unique_ptr<Engine> startAt(const std::string& scene) {
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    auto e = std::make_unique<Engine>(cfg);
    installSimModules(*e);
    if (!e->loadProject() || !e->startScene(scene)) return nullptr;
    return e;
}

struct Played {
    std::vector<std::string> steps;  // what the player saw, in order
    std::vector<std::string> calls;  // what the platform side was asked, in order
    uint64_t hash = 0;
    bool answerStored = true;
};

Played consent() {
    Played out;
    auto e = startAt("0");
    if (!e) return out;
    scenario::Bot bot(*e);
    auto scene = [&] { return e->activeSceneName(); };
    out.steps.push_back("start " + scene());
    if (bot.runUntil([&] { return scene() == "policy"; }, 5)) out.steps.push_back("consent screen");
    if (bot.tap("Canvas/Panel/PolicyButton")) out.steps.push_back("read the policy");
    // What the consent screen asked of the platform (the menu's own calls come after).
    out.calls = e->module<PublisherBridge>()->standIn()->methods();
    if (bot.tap("Canvas/Panel/AgreeButton")) out.steps.push_back("agreed");
    bot.run(0.1);
    out.steps.push_back("now " + scene() + " at index " + std::to_string(e->activeSceneIndex()));
    out.hash = e->stateHash();
    out.answerStored = e->settings().hasKey(keys::GDPRoption);
    return out;
}

Played home() {
    Played out;
    auto e = startAt("Home");
    if (!e) return out;
    scenario::Bot bot(*e);
    bot.run(0.1);  // the platform's answers to the buttons' registrations arrive
    // The coins panel's sign-in calendar opens over the screen on the first start; close it.
    if (bot.tap("AdMore/签到/关闭")) out.steps.push_back("closed the sign-in");
    for (const char* b : {"Canvas/StartButton", "Canvas/PolicyButton", "Canvas/MoreGameButton", "Canvas/ZhuXiaoButton",
                          "Canvas/EmailText"})
        out.steps.push_back(std::string(b) + (bot.object(b) ? " shown" : " hidden"));
    if (auto* t = bot.object("Canvas/EmailText/EmailNum")) out.steps.push_back(t->getComponent<Text>()->text);
    if (bot.tap("Canvas/EmailText")) out.steps.push_back("tapped the address");
    if (bot.tap("Canvas/VideoButton")) out.steps.push_back("watched a video");
    bot.run(0.1);
    out.calls = e->module<PublisherBridge>()->standIn()->methods();  // the home screen's calls
    if (bot.tap("Canvas/StartButton")) out.steps.push_back("start game");
    const double splashFrom = bot.elapsed();
    bot.run(0.1);
    out.steps.push_back("now " + e->activeSceneName());
    // The splash shows its logo sequence (3.4 s, 2 s, 0.05 s, 5 s), then the main menu.
    if (bot.runUntil([&] { return e->activeSceneName() == "Menu"; }, 12)) {
        char took[32];
        std::snprintf(took, sizeof took, "menu after %.1f s", bot.elapsed() - splashFrom);
        out.steps.push_back(took);
    }
    out.hash = e->stateHash();
    return out;
}

}  // namespace

TEST(PublisherScreens, TheStartScreenLeadsThroughTheConsentScreenToTheMainMenu) {
    const Played a = consent();
    const std::vector<std::string> steps = {"start 0", "consent screen", "read the policy", "agreed",
                                            "now Menu at index 2"};
    EXPECT_EQ(a.steps, steps);
    // The consent screen registers its privacy button; the press opens the policy page.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"SetPolicy", "Policy"}));
    EXPECT_FALSE(a.answerStored) << "the consent screen asks on every launch";

    const Played b = consent();
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.calls, b.calls);
    EXPECT_EQ(a.hash, b.hash);
}

TEST(PublisherScreens, HomeShowsWhatThePlatformAllowsAndStartGameGoesThroughTheSplashToTheMenu) {
    const Played a = home();
    const std::vector<std::string> steps = {"closed the sign-in",
                                            "Canvas/StartButton shown",
                                            "Canvas/PolicyButton shown",
                                            "Canvas/MoreGameButton hidden",
                                            "Canvas/ZhuXiaoButton shown",
                                            "Canvas/EmailText shown",
                                            "客服邮箱：kefu@fivedays-game.com",
                                            "tapped the address",
                                            "watched a video",
                                            "start game",
                                            "now 1",
                                            "menu after 10.5 s"};
    EXPECT_EQ(a.steps, steps);
    // The advert panel on opening, the four registrations, the video; the address is no button.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"ShowAD_Panel", "SetPolicy", "SetMoreGame", "SetZhuXiao", "SetEmail",
                                                 "ShowAD_JL"}));

    const Played b = home();
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.calls, b.calls);
    EXPECT_EQ(a.hash, b.hash);
}
