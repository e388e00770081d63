// The sauna bot on the real house on Normal, twice with the same seed: it calls her into the sauna
// with a dropped item, shuts her in, bars the door and turns the heater on; the heat knocks her
// out, she falls, the gone text shows, and after Normal's wait she comes back at a start point
// and walks again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "bots/bots.h"
#include "core/settings_keys.h"
#include "engine/settings_store.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
};

constexpr int kNormal = 0;

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startAt("Scene", seed, [](Engine& en) { en.settings().setInt(keys::DiffData, kNormal); });
    if (!e) return out;
    scenario::Bot b(*e);
    scenario::playBot("sauna", b, out.report);
    out.hash = e->stateHash();
    if (std::getenv("BOT_TRACE")) std::cerr << out.report.text();
    return out;
}

// The milestone whose name starts with `what`, or −1.
double startingWith(const scenario::BotReport& r, const std::string& what) {
    for (const auto& m : r.milestones)
        if (m.what.rfind(what, 0) == 0) return m.at;
    return -1;
}

}  // namespace

TEST(SaunaScenario, SheIsShutInTheHeatedSaunaFallsAndComesBackAfterNormalsWait) {
    const Played a = play(1);
    const scenario::BotReport& r = a.report;
    ASSERT_TRUE(r.finished) << r.text();
    // In this order: the noise, he hides, she goes in, the door, the bar, the heater.
    const char* order[] = {"noise in the sauna", "behind the door", "she is in the sauna",
                           "door shut",          "bar down",        "heater on",
                           "she fell",           "gone text"};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_GT(r.at(order[i]), r.at(order[i - 1])) << order[i] << "\n" << r.text();
    // 15 s of heat with the bar down, then the ragdoll 3 s later.
    EXPECT_NEAR(r.at("she fell") - r.at("heater on"), 18.0, 0.5) << r.text();
    // Normal: the ragdoll fades from 10 s to 15 s, then she stays away 30 s more.
    const double back = startingWith(r, "she is back at VorlaStartPos");
    EXPECT_NEAR(back - r.at("she fell"), 45.0, 0.5) << r.text();
    EXPECT_GT(r.at("she walks again"), back) << r.text();
    EXPECT_EQ(r.count("caught"), 0) << r.text();

    const Played b = play(1);
    EXPECT_EQ(r.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}
