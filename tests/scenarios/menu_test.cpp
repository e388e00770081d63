// The way in, played on the real menu and house through taps: what each menu action stores (and
// the locks extreme puts on fog and extra locks), the drop-downs' order and their stored values,
// the sensitivity slider both ways, the privacy answers, the paused game and the ways out of it,
// and the menu bot from the game's own start.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/input.h"
#include "engine/key_bindings.h"
#include "engine/publisher.h"
#include "engine/render.h"
#include "engine/settings_store.h"
#include "engine/ui.h"
#include "bots/bots.h"

using namespace eng;

namespace {

const std::string kMenu = "Canvas/allButtons/Menu";
const std::string kPage = "Canvas/allButtons/difficultyMenu";
const std::string kOptions = "Canvas/OptionButtons";
const std::string kSettings = "Canvas/OptionsMenu";

using Stored = std::map<std::string, int>;

struct MenuRun {
    std::unique_ptr<Engine> e;
    std::unique_ptr<scenario::Bot> bot;
    explicit MenuRun(const Stored& stored = {}) {
        e = scenario::startAt("Menu", 1, [&](Engine& en) {
            for (const auto& [k, v] : stored) en.settings().setInt(k, v);
        });
        if (e) bot = std::make_unique<scenario::Bot>(*e);
    }
    int get(const char* key) const { return e->settings().getInt(key, 0); }
    bool has(const char* key) const { return e->settings().hasKey(key); }
    bool shows(const std::string& path) const { return bot->object(path) != nullptr; }
    /// Waits for the play picture to take a touch (its side buttons show), then taps it.
    bool toDifficultyPage() {
        if (!bot->runUntil([&] { return shows(kMenu + "/helpButton"); }, 5)) return false;
        bot->tap(kMenu + "/playButton");
        bot->frame();  // the page's components start
        return shows(kPage);
    }
    bool pickDifficulty(int entry) {
        static const char* names[] = {"Extreme", "Hard", "Normal", "Easy", "Practice"};
        bot->tap(kPage + "/difficultyDropdown");
        return bot->tap("Canvas/Dropdown List/Item " + std::to_string(entry) + ": " + names[entry]);
    }
    bool toOptionPage() {
        bot->tap(kPage + "/playGame");
        bot->run(0.04);
        return shows(kOptions);
    }
    /// The options button opens the settings panel when the finger is lifted.
    bool toSettings() {
        if (!bot->runUntil([&] { return shows(kMenu + "/helpButton"); }, 5)) return false;
        bot->tap(kMenu + "/optionButton");
        bot->run(0.04);
        return shows(kSettings);
    }
    Dropdown* dropdown(const std::string& path) const {
        SceneObject* o = e->find(path);
        return o ? o->getComponent<Dropdown>() : nullptr;
    }
};

}  // namespace

// Each difficulty entry stores its level and whether it is extreme; on extreme the fog and
// extra-lock toggles show on and locked, and a tap on them stores nothing. On the other levels
// the taps switch them on and off again and store 1 and 0.
TEST(MenuScenario, DifficultyAndTogglesStoreTheirKeysWithExtremesLocks) {
    struct Row {
        int entry;
        int diffData;
        int fogOnExtreme;
        bool locked;
    };
    for (const Row r :
         {Row{0, 3, 1, true}, Row{1, 2, 0, false}, Row{2, 0, 0, false}, Row{3, 1, 0, false}, Row{4, 4, 0, false}}) {
        SCOPED_TRACE(r.entry);
        // Another level was chosen before, extreme or not the other way round.
        const int before = r.fogOnExtreme ? 0 : 3;
        MenuRun m({{keys::DiffData, before}, {keys::fogOnExtreme, before == 3 ? 1 : 0}});
        ASSERT_TRUE(m.e);
        ASSERT_TRUE(m.toDifficultyPage());
        ASSERT_TRUE(m.pickDifficulty(r.entry));
        EXPECT_EQ(m.get(keys::DiffData), r.diffData);
        EXPECT_EQ(m.get(keys::fogOnExtreme), r.fogOnExtreme);
        ASSERT_TRUE(m.toOptionPage());
        for (const char* t : {"fogToggle", "locksToggle"}) {
            EXPECT_EQ(m.shows(kOptions + "/" + t + "/Checkmark"), r.locked) << t << " before a tap";
            m.bot->tap(kOptions + "/" + t);
        }
        m.bot->run(0.1);
        EXPECT_EQ(m.get(keys::fogOnOff), r.locked ? 0 : 1);
        EXPECT_EQ(m.get(keys::twoLocksOnOff), r.locked ? 0 : 1);
        EXPECT_TRUE(m.shows(kOptions + "/fogToggle/Checkmark"));
        EXPECT_TRUE(m.shows(kOptions + "/locksToggle/Checkmark"));
        for (const char* t : {"fogToggle", "locksToggle"}) m.bot->tap(kOptions + "/" + t);
        m.bot->run(0.1);
        EXPECT_EQ(m.get(keys::fogOnOff), 0);
        EXPECT_EQ(m.get(keys::twoLocksOnOff), 0);
        EXPECT_EQ(m.shows(kOptions + "/fogToggle/Checkmark"), r.locked) << "extreme keeps it on";
        // The caption names the level.
        static const char* captions[] = {"diffNormalText", "diffEasyText", "diffHardText", "diffExtremeText",
                                         "diffPractiseText"};
        for (int level = 0; level < 5; ++level)
            EXPECT_EQ(m.shows(kOptions + "/captions/" + captions[level]), level == r.diffData) << captions[level];
    }
}

// While extreme is stored, switching fog off still stores 0 (the stored 1 of an earlier choice
// goes), and the toggle shows on again from the forced state, not from the key.
TEST(MenuScenario, OnExtremeFogCanStillBeStoredOff) {
    MenuRun m({{keys::DiffData, 3}, {keys::fogOnExtreme, 1}, {keys::fogOnOff, 1}});
    ASSERT_TRUE(m.toDifficultyPage());
    ASSERT_TRUE(m.toOptionPage());
    auto* fog = m.e->find(kOptions + "/fogToggle")->getComponent<Toggle>();
    EXPECT_TRUE(fog->isOn());
    EXPECT_FALSE(fog->interactable);
    fog->setIsOn(false);  // as code may; a user's tap is refused while locked
    EXPECT_EQ(m.get(keys::fogOnOff), 0);
    m.bot->run(0.1);
    EXPECT_TRUE(fog->isOn()) << "the caption's check forces it on again";
    EXPECT_EQ(m.get(keys::fogOnOff), 0);
}

// The difficulty drop-down lists extreme, hard, normal, easy, practice and opens on the stored
// level; the quality drop-down opens on the stored quality (levels 0 and 1 stored swapped). A
// stored value outside the list shows the default entry and the stored value is left alone.
TEST(MenuScenario, DropDownsOpenOnTheStoredValueAndLeaveUnknownOnesAlone) {
    {
        MenuRun m;
        ASSERT_TRUE(m.toDifficultyPage());
        EXPECT_EQ(m.dropdown(kPage + "/difficultyDropdown")->options,
                  (std::vector<std::string>{"Extreme", "Hard", "Normal", "Easy", "Practice"}));
    }
    struct Row {
        int stored;
        int entry;
    };
    for (const Row r : {Row{0, 2}, Row{1, 3}, Row{2, 1}, Row{3, 0}, Row{4, 4}, Row{5, 2}, Row{-1, 2}, Row{9, 2}}) {
        SCOPED_TRACE(r.stored);
        MenuRun m({{keys::DiffData, r.stored}});
        ASSERT_TRUE(m.toDifficultyPage());
        EXPECT_EQ(m.dropdown(kPage + "/difficultyDropdown")->value(), r.entry);
        EXPECT_EQ(m.get(keys::DiffData), r.stored);
    }
    for (const Row r : {Row{0, 1}, Row{1, 0}, Row{2, 2}, Row{3, 1}, Row{-4, 1}}) {
        SCOPED_TRACE(r.stored);
        MenuRun m({{keys::graphSettings, r.stored}});
        ASSERT_TRUE(m.toSettings());
        EXPECT_EQ(m.dropdown(kSettings + "/qualityDropdown")->value(), r.entry);
        EXPECT_EQ(m.get(keys::graphSettings), r.stored);
        EXPECT_EQ(m.shows(kSettings + "/varningTextMedium"), r.stored == 0);
        EXPECT_EQ(m.shows(kSettings + "/varningTextHigh"), r.stored == 2);
    }
    // Choosing a quality stores it swapped.
    for (const Row r : {Row{1, 0}, Row{0, 1}, Row{2, 2}}) {
        MenuRun m({{keys::graphSettings, r.entry == 2 ? 0 : 2}});  // another level before
        ASSERT_TRUE(m.toSettings());
        m.bot->tap(kSettings + "/qualityDropdown");
        static const char* names[] = {"Low", "Medium", "High"};
        m.bot->tap("Canvas/Dropdown List/Item " + std::to_string(r.entry) + ": " + names[r.entry]);
        EXPECT_EQ(m.get(keys::graphSettings), r.stored) << names[r.entry];
        EXPECT_EQ(m.e->module<RenderModule>()->qualityLevel(), r.entry) << names[r.entry];
    }
}

// The sensitivity slider shows the stored value / 300 and stores its value × 300, truncated;
// the holder of the look sensitivity gets that + 1.
TEST(MenuScenario, SensitivitySliderAndStoredValueBothWays) {
    for (const auto& [stored, shown] : {std::pair{150, 0.5f}, std::pair{0, 0.0f}, std::pair{300, 1.0f}}) {
        MenuRun m({{keys::slideData, stored}});
        ASSERT_TRUE(m.toSettings());
        auto* slider = m.e->find(kSettings + "/sensitivitySlider")->getComponent<Slider>();
        EXPECT_FLOAT_EQ(slider->value(), shown) << stored;
        EXPECT_EQ(m.get(keys::slideData), stored);
    }
    MenuRun m;
    ASSERT_TRUE(m.toSettings());
    SceneObject* s = m.e->find(kSettings + "/sensitivitySlider");
    const UiBox box = s->getComponent<UiRect>()->screenRect();
    Input& in = *m.e->module<Input>();
    const Vec2 at{box.min.x + box.size().x * 0.25f, box.center().y};
    in.feed({InputEvent::Kind::TouchDown, 9, "", at.x, at.y});
    m.bot->frame();
    in.feed({InputEvent::Kind::TouchUp, 9, "", at.x, at.y});
    m.bot->frame();
    EXPECT_EQ(m.get(keys::slideData), 75);
    EXPECT_FLOAT_EQ(m.e->find("savedValue")->getComponent<saveSensitivityData>()->sliderValue, 76.0f);
}

// Accept and reject both close the privacy dialog, bring the menu back and store the answer 1.
// The menu's settings reach the same controls page: its rows show the stored keys.
TEST(MenuScenario, TheMenuSettingsOpenTheControlsPage) {
    MenuRun m;
    ASSERT_TRUE(m.toSettings());
    m.bot->tap(kSettings + "/controlsButton");
    ASSERT_TRUE(m.shows(kSettings + "/controlsPage"));
    EXPECT_EQ(m.e->find(kSettings + "/controlsPage/rowAction/Label")->getComponent<Text>()->text,
              "E  /  pad a  -  open, pick up, use");
    m.bot->tap(kSettings + "/controlsPage/backButton");
    EXPECT_FALSE(m.shows(kSettings + "/controlsPage"));
    EXPECT_TRUE(m.shows(kSettings));
}

TEST(MenuScenario, BothPrivacyAnswersStoreThatItWasAnswered) {
    for (const char* answer : {"accept", "reject"}) {
        MenuRun m;
        ASSERT_TRUE(m.bot->runUntil([&] { return m.shows(kMenu + "/quitButton/privacyButton"); }, 5));
        m.bot->tap(kMenu + "/quitButton/privacyButton");
        ASSERT_TRUE(m.shows("Canvas/GDPRmenu"));
        EXPECT_FALSE(m.shows(kMenu));
        m.bot->tap(std::string("Canvas/GDPRmenu/") + answer);
        EXPECT_FALSE(m.shows("Canvas/GDPRmenu")) << answer;
        EXPECT_TRUE(m.shows(kMenu)) << answer;
        EXPECT_EQ(m.get(keys::GDPRoption), 1) << answer;
    }
}

// A finger lifted on the play picture before it has faded in does nothing; once it shows (just
// under half opacity) the side buttons are there and a tap opens the difficulty page. Back on
// the menu page, the picture fades in again.
TEST(MenuScenario, ThePlayPictureTakesATouchOnlyOnceFadedIn) {
    MenuRun m;
    m.bot->run(0.1);
    m.bot->tap(kMenu + "/playButton");
    EXPECT_FALSE(m.shows(kPage));
    EXPECT_FALSE(m.shows(kMenu + "/helpButton"));
    auto* img = m.e->find(kMenu + "/playButton")->getComponent<Image>();
    m.bot->run(1);
    EXPECT_GT(img->color.a, 0.45f);
    EXPECT_LT(img->color.a, 0.5f);
    ASSERT_TRUE(m.toDifficultyPage());
    EXPECT_FLOAT_EQ(img->color.a, 0);
    m.bot->tap(kPage + "/backButton");
    EXPECT_TRUE(m.shows(kMenu));
    EXPECT_FALSE(m.shows(kPage));
    m.bot->run(1);
    EXPECT_GT(img->color.a, 0.45f) << "faded in again";
}

namespace {
struct HouseRun {
    std::unique_ptr<Engine> e = scenario::startHouse(3);
    scenario::Bot bot{*e};
    bool pause() {
        if (!bot.runUntil([&] { return bot.object("Canvas/optionButton") != nullptr; }, 40)) return false;
        bot.tap("Canvas/optionButton");
        return bot.object("Canvas/optionMenu") != nullptr;
    }
};
}  // namespace

// The options button stops time: game time, the enemy and the day stand still while real time
// and the panel's buttons go on; resume runs time at 1 and gives back the controls it hid.
TEST(MenuScenario, PauseStopsGameTimeAndResumeRunsItAgain) {
    HouseRun h;
    ASSERT_TRUE(h.pause());
    EXPECT_EQ(h.e->time().timeScale, 0.0f);
    EXPECT_FALSE(h.bot.object("Canvas/joystick"));
    EXPECT_FALSE(h.bot.object("Canvas/optionButton"));
    const double game = h.e->time().time, real = h.e->time().unscaledTime;
    const Vec3 her = h.e->find("VorlaParent")->position();
    for (int i = 0; i < 100; ++i) h.bot.frame();
    EXPECT_EQ(h.e->time().time, game);
    EXPECT_GT(h.e->time().unscaledTime, real + 1.9);
    EXPECT_EQ(h.e->find("VorlaParent")->position(), her);
    h.bot.tap("Canvas/optionMenu/closeButton");
    EXPECT_EQ(h.e->time().timeScale, 1.0f);
    EXPECT_FALSE(h.bot.object("Canvas/optionMenu"));
    EXPECT_TRUE(h.bot.object("Canvas/joystick"));
    EXPECT_TRUE(h.bot.object("Canvas/optionButton"));
    h.bot.run(0.5);
    EXPECT_GT(h.e->time().time, game);
}

// The keys press the same buttons: Esc (the "Pause" control) opens the options, the controls
// page lists the stored keys (a remapped one too), a click on a row and a key remap it (stored),
// Escape while it waits keeps the key, Esc backs out of the page, then resumes.
TEST(MenuScenario, PauseKeyAndTheControlsPage) {
    HouseRun h;
    KeyBindings keys;
    keys.remap("Action", "G");
    keys.store(h.e->settings());
    Input& in = *h.e->module<Input>();
    const auto press = [&](const std::string& name) {
        in.feed({InputEvent::Kind::ButtonDown, 0, name, 0, 0});
        h.bot.frame();
        in.feed({InputEvent::Kind::ButtonUp, 0, name, 0, 0});
        h.bot.run(0.1);
    };
    const std::string page = "Canvas/optionMenu/controlsPage";
    const auto row = [&](const char* control) {
        return h.e->find(page + "/row" + control + "/Label")->getComponent<Text>()->text;
    };
    ASSERT_TRUE(h.bot.runUntil([&] { return h.bot.object("Canvas/optionButton") != nullptr; }, 40));
    press("Pause");
    ASSERT_TRUE(h.bot.object("Canvas/optionMenu"));
    EXPECT_EQ(h.e->time().timeScale, 0.0f);
    h.bot.tap("Canvas/optionMenu/controlsButton");
    ASSERT_TRUE(h.bot.object(page));
    EXPECT_EQ(row("Action"), "G  /  pad a  -  open, pick up, use");
    EXPECT_EQ(row("Pause").rfind("Escape  /  pad start", 0), 0u) << row("Pause");

    h.bot.tap(page + "/rowCrouch");
    EXPECT_NE(row("Crouch").find("press a key"), std::string::npos) << row("Crouch");
    press("Key:Left Ctrl");
    EXPECT_EQ(row("Crouch").rfind("Left Ctrl  /", 0), 0u) << row("Crouch");
    KeyBindings stored;
    stored.load(h.e->settings());
    EXPECT_EQ(stored.keyOf("Crouch"), "Left Ctrl");
    EXPECT_EQ(stored.keyOf("Action"), "G");
    h.bot.tap(page + "/rowHide");
    press("Key:Escape");  // keeps the key (and the page stays: the Escape key names no control here)
    stored.load(h.e->settings());
    EXPECT_EQ(stored.keyOf("Hide"), "Space");

    press("Pause");
    EXPECT_FALSE(h.bot.object(page)) << "Esc backs out of the page first";
    EXPECT_TRUE(h.bot.object("Canvas/optionMenu"));
    press("Pause");
    EXPECT_FALSE(h.bot.object("Canvas/optionMenu"));
    EXPECT_EQ(h.e->time().timeScale, 1.0f);
}

// The window losing the focus pauses as the options button does, with all sound held; getting
// it back gives the sound back and leaves the game in the options panel until resumed.
TEST(MenuScenario, FocusLossPausesAndSoundWaitsForTheFocus) {
    HouseRun h;
    Input& in = *h.e->module<Input>();
    AudioModule& audio = *h.e->module<AudioModule>();
    const auto press = [&](const char* name) {
        in.feed({InputEvent::Kind::ButtonDown, 0, name, 0, 0});
        in.feed({InputEvent::Kind::ButtonUp, 0, name, 0, 0});
        h.bot.run(0.1);
    };
    ASSERT_TRUE(h.bot.runUntil([&] { return h.bot.object("Canvas/optionButton") != nullptr; }, 40));
    press(KeyBindings::kFocusLost);
    EXPECT_TRUE(h.bot.object("Canvas/optionMenu"));
    EXPECT_EQ(h.e->time().timeScale, 0.0f);
    EXPECT_TRUE(audio.paused());
    press(KeyBindings::kFocusLost);  // lost again while paused: stays paused, nothing toggles
    EXPECT_TRUE(h.bot.object("Canvas/optionMenu"));
    press(KeyBindings::kFocusGained);
    EXPECT_FALSE(audio.paused());
    EXPECT_TRUE(h.bot.object("Canvas/optionMenu"));
    EXPECT_EQ(h.e->time().timeScale, 0.0f);
    h.bot.tap("Canvas/optionMenu/closeButton");
    EXPECT_EQ(h.e->time().timeScale, 1.0f);
}

// Leaving the paused game, by the home button or the main-menu button, lands in the menu with
// time running; the main-menu button also forgets the teddy.
TEST(MenuScenario, LeavingThePausedGameLandsInTheMenuWithTimeRunning) {
    for (const char* button : {"homeButton", "menuButton"}) {
        SCOPED_TRACE(button);
        HouseRun h;
        h.e->settings().setInt(keys::teddyInPlace, 1);
        ASSERT_TRUE(h.pause());
        h.bot.tap(std::string("Canvas/optionMenu/") + button);
        h.bot.run(0.1);
        EXPECT_EQ(h.e->activeSceneName(), "Menu");
        EXPECT_EQ(h.e->time().timeScale, 1.0f);
        EXPECT_EQ(h.e->settings().getInt(keys::teddyInPlace, 0), std::string(button) == "menuButton" ? 0 : 1);
    }
}

// The menu bot from the game's own start: the consent screen (the policy read, agreed), the menu,
// a difficulty, fog, the house, a pause and a walk; twice the same, and the stored settings are
// what it chose.
TEST(MenuScenario, MenuBotFromAPlainStartTwiceTheSame) {
    struct Row {
        const char* difficulty;
        int diffData;
        int fogOnExtreme;
        int fogOnOff;
    };
    for (const Row r : {Row{"Hard", 2, 0, 1}, Row{"Extreme", 3, 1, 0}}) {
        SCOPED_TRACE(r.difficulty);
        uint64_t hashes[2] = {0, 0};
        for (uint64_t& hash : hashes) {
            auto e = scenario::startGame(7);
            ASSERT_TRUE(e);
            scenario::Bot bot(*e);
            scenario::BotReport report;
            ASSERT_TRUE(scenario::playBot(std::string("menu:") + r.difficulty, bot, report));
            ASSERT_TRUE(report.finished) << report.text();
            for (const char* m : {"consent screen", "read the policy", "agreed", "menu", "play ready", "fog on",
                                  "house", "control", "paused", "time stopped", "resumed", "time runs", "walked"})
                EXPECT_GE(report.at(m), 0) << m << "\n" << report.text();
            EXPECT_LE(report.at("agreed"), report.at("menu"));
            EXPECT_LT(report.at("menu"), report.at("house"));
            // The privacy page was asked for before the consent was given.
            const auto calls = e->module<PublisherBridge>()->standIn()->methods();
            EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + std::min<size_t>(2, calls.size())),
                      (std::vector<std::string>{"SetPolicy", "Policy"}));
            EXPECT_EQ(e->settings().getInt(keys::DiffData, -1), r.diffData);
            EXPECT_EQ(e->settings().getInt(keys::fogOnExtreme, -1), r.fogOnExtreme);
            EXPECT_EQ(e->settings().getInt(keys::fogOnOff, 0), r.fogOnOff);
            hash = e->stateHash();
        }
        EXPECT_EQ(hashes[0], hashes[1]);
    }
}

// Music (stored inverted) and nightmare mode follow their toggles both ways; the music holder
// stops and plays with the toggle, the nightmare warning shows with its mode.
TEST(MenuScenario, MusicAndNightmareTogglesStoreAndShowTheirState) {
    MenuRun m;
    ASSERT_TRUE(m.toSettings());
    auto* music = m.e->find("musicHolder")->getComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    m.bot->tap(kSettings + "/musicToggle");
    EXPECT_EQ(m.get(keys::musikOnOff), 1);
    EXPECT_FALSE(music->isPlaying());
    m.bot->tap(kSettings + "/musicToggle");
    EXPECT_EQ(m.get(keys::musikOnOff), 0);
    EXPECT_TRUE(music->isPlaying());

    MenuRun n;
    ASSERT_TRUE(n.toDifficultyPage());
    ASSERT_TRUE(n.toOptionPage());
    n.bot->tap(kOptions + "/nightmareToggle");
    EXPECT_EQ(n.get(keys::NightMareOnOff), 1);
    EXPECT_TRUE(n.shows(kOptions + "/extraScaryText"));
    n.bot->tap(kOptions + "/nightmareToggle");
    EXPECT_EQ(n.get(keys::NightMareOnOff), 0);
    EXPECT_FALSE(n.shows(kOptions + "/extraScaryText"));
}
