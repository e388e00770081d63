// The pilot bots on the real house: caught once, and caught every day until the run is lost.
// Each plays twice and must come out the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "core/settings_keys.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/settings_store.h"
#include "bots/bots.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
    int gameOverScene = -1;     // the stored rotation of the game-over sequences afterwards
    float viewOffBodyDeg = -1;  // the camera's forward against the body's, where the bot ended
    float viewTiltDeg = -1;     // the camera's up against the world's up
    bool hintShown = false;     // the day-2 hint "I have to get out of this house." where the bot ended
    bool hintGone = false;      // and three seconds later
};

float degreesBetween(const Vec3& a, const Vec3& b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

Played play(const std::string& name, uint64_t seed, const std::string& prefsFile = "") {
    Played out;
    auto e = scenario::startHouse(seed, prefsFile);
    if (!e) return out;
    scenario::Bot bot(*e);
    scenario::playBot(name, bot, out.report);
    out.hash = e->stateHash();
    out.gameOverScene = e->settings().getInt(keys::DiffGOsceneData, 0);
    SceneObject* body = e->find("Player");
    SceneObject* cam = e->find("Player/playerHead/Main Camera");
    if (body && cam) {
        out.viewOffBodyDeg = degreesBetween(cam->forward(), body->forward());
        out.viewTiltDeg = degreesBetween(cam->rotation() * Vec3(0, 1, 0), Vec3(0, 1, 0));
    }
    const char* hint = "Canvas/allTexts/haveToLeaveText";
    out.hintShown = bot.object(hint) != nullptr;
    bot.run(3.1);
    out.hintGone = bot.object(hint) == nullptr;
    return out;
}

// The milestone that follows `after` (at or later than its time), or −1.
double next(const scenario::BotReport& r, const std::string& what, double after) {
    for (const auto& m : r.milestones)
        if (m.what == what && m.at >= after) return m.at;
    return -1;
}

}  // namespace

TEST(BotScenario, CaughtTheScreenGoesBlackAndTheNextMorningBeginsOnTime) {
    const Played a = play("caught", 5);
    ASSERT_TRUE(a.report.finished) << a.report.text();
    const double control = a.report.at("control");
    const double caught = a.report.at("caught");
    ASSERT_GT(control, 0) << a.report.text();
    ASSERT_GT(caught, control) << a.report.text();
    // 0.2 s until the end of the day starts, 2 s before the fade, 0.8 s of fade to black.
    EXPECT_NEAR(next(a.report, "black", caught) - caught, 3.0, 0.1) << a.report.text();
    // 0.2 + 2 + 2 + 3 s: the next morning starts about 7.2 s after the grab.
    EXPECT_NEAR(next(a.report, "day 2", caught) - caught, 7.2, 0.1) << a.report.text();
    EXPECT_GT(next(a.report, "control", caught), caught) << "the next morning hands the controls back";
    // The morning's view is level and looks where the body faces, whatever the capture turned.
    EXPECT_LT(a.viewOffBodyDeg, 1.0f);
    EXPECT_LT(a.viewTiltDeg, 1.0f);
    // The second morning's hint shows as the controls come back and goes away by itself.
    EXPECT_TRUE(a.hintShown);
    EXPECT_TRUE(a.hintGone);

    const Played b = play("caught", 5);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash) << "the same run twice gives the same state";
}

TEST(BotScenario, CaughtEveryDayTheRunIsLostAfterTheFifthDay) {
    // Three lost runs in a row on one settings file: each plays the film the stored rotation
    // picks (the car first on a fresh install, then the guillotine, then she stands over him) and
    // ends in the menu, each film as long as its timeline.
    // Named by the process: several checkouts may run this test on one machine at once.
    const std::string prefs = ::testing::TempDir() + "days_bot_settings_" + std::to_string(getpid()) + ".json";
    std::remove(prefs.c_str());
    struct Run {
        const char* film;
        double menuAfterLost;  // the film's length, from the last morning running out
        int storedAfter;
    };
    const Run runs[] = {{"car", 30.5, 1}, {"guillotine", 22.5, 2}, {"over", 25.9, 0}};
    Played first;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.film);
        const Played a = play("days", 2, prefs);
        if (run.storedAfter == 1) first = a;
        ASSERT_TRUE(a.report.finished) << a.report.text();
        EXPECT_EQ(a.report.count("caught"), 5) << a.report.text();
        double last = 0;
        for (int day = 1; day <= 5; ++day) {
            const double morning = a.report.at("day " + std::to_string(day));
            ASSERT_GE(morning, last) << "day " << day << " began\n" << a.report.text();
            const double caught = next(a.report, "caught", morning);
            EXPECT_GT(caught, morning) << "caught on day " << day << "\n" << a.report.text();
            last = caught;
        }
        // Caught on the last day: the morning's count runs out and the game-over film takes the
        // run to the menu instead of a sixth day.
        const double lost = a.report.at("day 6");
        ASSERT_GT(lost, last) << a.report.text();
        EXPECT_EQ(a.report.count(std::string("film: ") + run.film), 1) << a.report.text();
        EXPECT_GT(a.report.at("game over"), lost) << a.report.text();
        EXPECT_NEAR(a.report.at("menu") - lost, run.menuAfterLost, 0.1) << a.report.text();
        EXPECT_EQ(a.report.count("control"), 5) << "no sixth morning\n" << a.report.text();
        EXPECT_EQ(a.gameOverScene, run.storedAfter) << "the next film is stored";
    }
    std::remove(prefs.c_str());

    const Played b = play("days", 2, prefs);
    std::remove(prefs.c_str());
    EXPECT_EQ(first.report.text(), b.report.text());
    EXPECT_EQ(first.hash, b.hash);
}

TEST(BotScenario, NoisyDropsAnItemSheComesToTheNoiseAndSearches) {
    struct Watched {
        scenario::BotReport report;
        double heard = -1, searchedAt = -1;
        float searchedFromMarker = 1e9f;
        uint64_t hash = 0;
    };
    const auto run = [] {
        Watched w;
        auto e = scenario::startHouse(1);
        if (!e) return w;
        scenario::Bot bot(*e);
        auto* ai = e->find("VorlaParent")->getComponent<EnemyAIVorla>();
        bot.observer = [&] {
            if (w.heard < 0 && ai->vorlaHearObject) w.heard = bot.elapsed();
            SceneObject* marker = e->find("TempNavObjects(Clone)");
            if (w.searchedAt < 0 && marker && (ai->startTimerSearch || ai->VorlaSearching)) {
                w.searchedAt = bot.elapsed();
                w.searchedFromMarker = glm::distance(marker->position(), e->find("VorlaParent")->position());
            }
        };
        scenario::playBot("noisy", bot, w.report);
        w.hash = e->stateHash();
        return w;
    };
    const Watched a = run();
    ASSERT_TRUE(a.report.finished) << a.report.text();
    // The noise is a held item he drops: it leaves the hand and its copy lands on the floor.
    std::string tag;
    for (const auto& m : a.report.milestones)
        if (m.what.rfind("dropped ", 0) == 0) tag = m.what.substr(8);
    ASSERT_FALSE(tag.empty()) << a.report.text();
    EXPECT_GT(a.report.at("dropped " + tag), a.report.at("held " + tag)) << a.report.text();
    const double landed = a.report.at("on the floor " + tag);
    ASSERT_GT(landed, 0) << a.report.text();
    EXPECT_EQ(a.report.count("knocked over"), 0) << "no furniture shoved";
    EXPECT_NEAR(a.heard, landed, 2.0) << "the item hitting the floor is heard at once";
    EXPECT_GT(a.searchedAt, a.heard) << "she came to the noise and searched there";
    EXPECT_LT(a.searchedFromMarker, 5.0f);
    EXPECT_LT(a.report.at("hidden"), a.searchedAt + 8) << "he was behind the shut door before her search ended";

    const Watched b = run();
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}

// Once she is down in the cellar, out through the living-room window (the open button offers the
// jump by it), round the house and into the well: the fall down its shaft kills, and the next morning begins.
TEST(BotScenario, WellOutThroughTheWindowAndDownTheWellTheFallKills) {
    struct Watched {
        scenario::BotReport report;
        double fallDeath = -1;
        uint64_t hash = 0;
        float viewOffBodyDeg = -1, viewTiltDeg = -1;  // the next morning's view against the body
    };
    const auto run = [] {
        Watched w;
        auto e = scenario::startHouse(4);
        if (!e) return w;
        scenario::Bot bot(*e);
        auto* ai = e->find("VorlaParent")->getComponent<EnemyAIVorla>();
        bot.observer = [&] {
            if (w.fallDeath < 0 && ai->playerFallDeath) w.fallDeath = bot.elapsed();
        };
        scenario::playBot("well", bot, w.report);
        w.hash = e->stateHash();
        SceneObject* body = e->find("Player");
        SceneObject* cam = e->find("Player/playerHead/Main Camera");
        if (body && cam) {
            w.viewOffBodyDeg = degreesBetween(cam->forward(), body->forward());
            w.viewTiltDeg = degreesBetween(cam->rotation() * Vec3(0, 1, 0), Vec3(0, 1, 0));
        }
        return w;
    };
    const Watched a = run();
    ASSERT_TRUE(a.report.finished) << a.report.text();
    const double window = a.report.at("at the window"), outside = a.report.at("outside");
    ASSERT_GT(window, 0) << a.report.text();
    // The jump takes 2.1 s from the press to the player standing outside.
    EXPECT_NEAR(outside - window, 2.4, 0.3) << a.report.text();
    const double fell = a.report.at("fell");
    ASSERT_GT(fell, outside) << a.report.text();
    EXPECT_GT(a.fallDeath, fell) << "the landing at the bottom is a deadly fall\n" << a.report.text();
    EXPECT_LT(a.fallDeath, fell + 1.5) << a.report.text();
    EXPECT_GT(next(a.report, "day 2", a.fallDeath), a.fallDeath) << a.report.text();
    // The death clip rolled the view over; the morning's view is level and straight again.
    EXPECT_LT(a.viewOffBodyDeg, 1.0f);
    EXPECT_LT(a.viewTiltDeg, 1.0f);

    const Watched b = run();
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}

TEST(BotScenario, UnknownBotIsRefused) {
    auto e = scenario::startHouse(1);
    ASSERT_TRUE(e);
    scenario::Bot bot(*e);
    scenario::BotReport report;
    EXPECT_FALSE(scenario::playBot("nobody", bot, report));
    EXPECT_TRUE(report.milestones.empty());
}
