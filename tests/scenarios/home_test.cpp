// The publisher's home screen and its coins panel, played through its buttons on the real "Home"
// scene with a fixed calendar: the seven-day sign-in, the prize wheel, the stamina shop and the
// refill, and what is stored across restarts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>

#include "bots/bot.h"
#include "bots/bots.h"
#include "engine/clock.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "publisher/AdMore.h"

using namespace eng;

namespace {

constexpr int64_t kDay = 24LL * 3600 * 1000;
// 2026-03-05 12:00 UTC, and the zone the clock is in (minutes east of UTC).
constexpr int64_t kMarch5 = 1772712000000LL;
constexpr int kZone = 60;

struct Home {
    std::unique_ptr<Engine> e;
    std::unique_ptr<scenario::Bot> bot;
    AdMore* panel = nullptr;
    int stored(const char* k) const { return e->settings().getInt(k, 0); }
    bool shown(const std::string& path) const { return bot->object("AdMore/" + path) != nullptr; }
    bool tap(const std::string& path) { return shown(path) && bot->tap("AdMore/" + path); }
};

// Starts "Home" on the settings file `prefs` with the clock at `utcMillis`; `before` writes stored
// values first (a player's earlier runs).
Home visit(const std::string& prefs, int64_t utcMillis, const std::function<void(SettingsStore&)>& before = {}) {
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    cfg.prefsFile = prefs;
    Home h;
    h.e = std::make_unique<Engine>(cfg);
    installSimModules(*h.e);
    h.e->clock().setFixed(utcMillis, kZone);
    if (before) before(h.e->settings());
    if (!h.e->loadProject() || !h.e->startScene("Home")) return h;
    h.bot = std::make_unique<scenario::Bot>(*h.e);
    h.bot->run(0.2);
    h.panel = h.e->findObjectOfType<AdMore>();
    return h;
}

std::string tempPrefs(const char* name) {
    const auto p = std::filesystem::temp_directory_path() /
                   (std::string("fivedays-home-") + name + "-" +
                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
    std::filesystem::remove(p);
    return p.string();
}

// The day whose glow shows (1..7), or 0.
int glowingDay(const Home& h) {
    for (int d = 1; d <= 7; ++d)
        if (h.shown("签到/主签到/Day" + std::to_string(d) + "/guang")) return d;
    return 0;
}

bool claim(Home& h, int day, bool doubled) {
    return h.tap("签到/主签到/Day" + std::to_string(day) + "/guang") &&
           h.tap(std::string("签到/领取/") + (doubled ? "双倍领取" : "单倍领取"));
}

}  // namespace

TEST(HomeCoins, SignInWeekOverVisits) {
    const std::string prefs = tempPrefs("week");
    struct Visit {
        const char* what;
        int64_t at;
        int glow;        // the day offered (0: none)
        int claimTimes;  // 0: no claim, 1 single, 2 double
        int coinsAfter, weekAfter;
    };
    const Visit visits[] = {
        {"first start", kMarch5, 1, 2, 10, 1},
        {"same day again", kMarch5 + 3600000, 0, 0, 10, 1},
        {"next day", kMarch5 + kDay, 2, 1, 20, 2},
        {"a week later", kMarch5 + 8 * kDay, 3, 1, 35, 3},
        {"the 5th of next month is the same day", kMarch5 + 31 * kDay, 4, 1, 55, 4},
        {"any later day: the next slot", kMarch5 + 34 * kDay, 5, 2, 105, 5},
        {"day 6", kMarch5 + 62 * kDay, 6, 1, 135, 6},
        {"day 7", kMarch5 + 63 * kDay, 7, 2, 205, 7},
        {"after the seventh: day 1 again", kMarch5 + 64 * kDay, 1, 1, 210, 1},
    };
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.what);
        Home h = visit(prefs, v.at);
        ASSERT_TRUE(h.panel);
        EXPECT_TRUE(h.shown("签到"));  // opens by itself on the first start of a run
        EXPECT_EQ(glowingDay(h), v.glow);
        if (v.claimTimes) {
            ASSERT_TRUE(claim(h, v.glow, v.claimTimes == 2));
            EXPECT_TRUE(h.shown("签到/签到成功"));
            EXPECT_FALSE(h.shown("签到/领取"));
            EXPECT_EQ(glowingDay(h), 0);
            EXPECT_TRUE(h.shown("签到/主签到/Day" + std::to_string(v.glow) + "/ylq"));
        }
        EXPECT_EQ(h.stored("Coin"), v.coinsAfter);
        EXPECT_EQ(h.stored("WEEK"), v.weekAfter);
        h.e->settings().flush();
    }
    std::filesystem::remove(prefs);
}

TEST(HomeCoins, FirstStartStaminaRefillAndShop) {
    const std::string prefs = tempPrefs("stamina");
    const int64_t t0 = kMarch5;
    {
        Home h = visit(prefs, t0);
        EXPECT_EQ(h.stored("TiLi"), 10);  // the first start's stamina
        EXPECT_EQ(h.stored("TiLiFirst"), 1);
        EXPECT_FALSE(h.e->settings().hasKey("beforeTime"));  // full: the refill leaves the time alone
        EXPECT_TRUE(h.panel->judgeHaveTiLi());
        EXPECT_EQ(h.stored("TiLi"), 9);
    }
    struct Case {
        const char* what;
        int tiLi;
        std::string before;
        int64_t now;
        int tiLiAfter;
        bool timeStored;
    };
    const int64_t local = t0 + kZone * 60000LL;  // what the refill counts in
    const Case cases[] = {
        {"five minutes: two points, the rest dropped", 3, std::to_string(local - 5 * 60000), t0, 5, true},
        {"not a full period", 3, std::to_string(local - 119000), t0, 3, false},
        {"fills up to ten at once", 2, std::to_string(local - 3600000), t0, 10, true},
        {"full: nothing moves", 10, std::to_string(local - 3600000), t0, 10, false},
        {"above ten from the shop stays", 14, std::to_string(local - 3600000), t0, 14, false},
        {"a stored time that is no number reads as 0", 4, "yesterday", t0, 10, true},
        {"a time after now gives nothing", 4, std::to_string(local + kDay), t0, 4, false},
        {"the lowest time does not overflow", 4, std::to_string(std::numeric_limits<int64_t>::min()), t0, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Home h = visit(prefs, c.now, [&](SettingsStore& s) {
            s.setInt("TiLi", c.tiLi);
            s.setString("beforeTime", c.before);
        });
        EXPECT_EQ(h.stored("TiLi"), c.tiLiAfter);
        EXPECT_EQ(h.e->settings().getString("beforeTime") == std::to_string(local), c.timeStored);
    }
    EXPECT_EQ(AdMore::periodsBetween(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()),
              static_cast<int64_t>(std::numeric_limits<uint64_t>::max() / 120000));

    // The shop: with 9 coins a point cannot be bought; with 10 it can.
    for (int coins : {9, 10}) {
        SCOPED_TRACE(coins);
        Home h = visit(prefs, t0, [&](SettingsStore& s) {
            s.setInt("Coin", coins);
            s.setInt("TiLi", 3);
        });
        ASSERT_TRUE(h.tap("签到/关闭"));
        ASSERT_TRUE(h.tap("主页/体力按钮"));
        ASSERT_TRUE(h.tap("体力/面板/金币体力"));
        EXPECT_EQ(h.shown("金币不足"), coins < 10);
        EXPECT_EQ(h.shown("体力/获得体力"), coins >= 10);
        EXPECT_EQ(h.stored("Coin"), coins < 10 ? 9 : 0);
        EXPECT_EQ(h.stored("TiLi"), coins < 10 ? 3 : 4);
        if (coins < 10) {
            ASSERT_TRUE(h.tap("金币不足/金币激励"));  // free coins
            EXPECT_EQ(h.stored("Coin"), 19);
        }
    }
    std::filesystem::remove(prefs);
}

TEST(HomeCoins, StoredIndicesOutOfRange) {
    const std::string prefs = tempPrefs("indices");
    Home h = visit(prefs, kMarch5, [](SettingsStore& s) { s.setInt("WEEK", 9); });
    EXPECT_EQ(glowingDay(h), 1);  // a week past its end starts again
    EXPECT_EQ(h.stored("WEEK"), 0);
    // The prize dialog's buttons before any spin: no prize, nothing paid.
    h.e->findObjectOfType<AdMore>()->InveteFun();
    SceneObject* single = h.e->find("AdMore")->findChild("抽奖/领取/单倍领取");
    ASSERT_TRUE(single);
    single->getComponent<Button>()->click();
    EXPECT_EQ(h.stored("Coin"), 0);
    std::filesystem::remove(prefs);
}

TEST(HomeCoins, WheelStopsOnEverySectorFromAnyStart) {
    const std::string prefs = tempPrefs("wheel");
    Home h = visit(prefs, kMarch5);
    ASSERT_TRUE(h.panel);
    ASSERT_TRUE(h.tap("签到/关闭"));
    ASSERT_TRUE(h.tap("主页/抽奖按钮"));
    SceneObject* wheel = h.e->find("AdMore/抽奖/主抽奖/wheelVideo");
    ASSERT_TRUE(wheel);
    for (int sector = 0; sector < 8; ++sector)
        for (float start : {0.0f, 100.0f, 350.0f}) {
            SCOPED_TRACE(testing::Message() << "sector " << sector << " from " << start);
            wheel->setLocalEulerAngles(Vec3(0, 0, start));
            h.panel->spinTo(sector);
            ASSERT_TRUE(h.bot->runUntil([&] { return !h.panel->isMoving; }, 40)) << "the wheel never stopped";
            EXPECT_GT(h.panel->curTime, 8.0f);
            float z = std::fmod(wheel->localEulerAngles().z + 720.0f, 360.0f);
            EXPECT_LE(AdMore::angleGap(z, 45.0f * sector), 22.5f) << "stopped at " << z;
            h.bot->run(2.1);
            EXPECT_TRUE(h.shown("抽奖/领取"));  // the prize dialog, 2 s after the stop
            const int coins = h.stored("Coin");
            ASSERT_TRUE(h.tap("抽奖/领取/单倍领取"));
            EXPECT_EQ(h.stored("Coin") - coins, h.panel->抽奖金币[static_cast<size_t>(sector)]);
            ASSERT_TRUE(h.tap("抽奖/领取成功"));  // the message closes when tapped
        }
    // Stop tests across 0/360.
    EXPECT_FLOAT_EQ(AdMore::angleGap(350, 0), 10);
    EXPECT_FLOAT_EQ(AdMore::angleGap(0, 350), 10);
    EXPECT_FLOAT_EQ(AdMore::angleGap(10, 190), 180);
    // The draw's table: every draw 0..100 wins its sector, the 15 coins 45 times in 101.
    int fifteen = 0;
    for (int v = 0; v <= 100; ++v) fifteen += AdMore::sectorFor(v) == 7;
    EXPECT_EQ(fifteen, 45);
    std::filesystem::remove(prefs);
}

TEST(HomeCoins, HomeBotTwiceTheSameAndTheValuesSurviveARestart) {
    auto play = [](const std::string& prefs, uint64_t& hash) {
        Home h = visit(prefs, kMarch5);
        scenario::BotReport report;
        EXPECT_TRUE(scenario::playBot("home", *h.bot, report));
        EXPECT_TRUE(report.finished) << report.text();
        EXPECT_GE(report.at("signed in"), 0) << report.text();
        EXPECT_GE(report.at("prize taken"), 0) << report.text();
        EXPECT_GE(report.at("bought stamina"), 0) << report.text();
        hash = h.e->stateHash();
        h.e->settings().flush();
        return std::make_pair(h.stored("Coin"), h.stored("TiLi"));
    };
    uint64_t h1 = 0, h2 = 0;
    const std::string a = tempPrefs("bot-a"), b = tempPrefs("bot-b");
    const auto first = play(a, h1);
    play(b, h2);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(first.second, 11);  // ten from the first start, one bought
    // After a restart on the same day the coins and stamina are there; nothing to claim.
    Home again = visit(a, kMarch5 + 60000);
    EXPECT_EQ(again.stored("Coin"), first.first);
    EXPECT_EQ(again.panel->体力Txt->text, std::to_string(first.second));
    EXPECT_EQ(again.panel->金币Txt->text, std::to_string(first.first));
    EXPECT_EQ(glowingDay(again), 0);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}
