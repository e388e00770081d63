// The nightmare bot on the real house: nightmare mode switched on in the menu, the bedroom's rat
// bites him (the blood shows, the bite's noise leaves her a marker), the mannequin on the landing
// turns after him and is gone about half a minute later; twice with the same seed, the same house.
#include <gtest/gtest.h>

#include "bots/bots.h"
#include "core/settings_keys.h"
#include "engine/settings_store.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
    int nightmare = 0;  // the stored nightmare switch after the menu
};

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startAt("Menu", seed);
    if (!e) return out;
    scenario::Bot bot(*e);
    scenario::playBot("nightmare", bot, out.report);
    out.hash = e->stateHash();
    out.nightmare = e->settings().getInt(keys::NightMareOnOff, 0);
    return out;
}

}  // namespace

TEST(NightmareScenario, BittenByTheRatWhichCallsHerAndLookedAtByTheMannequin) {
    const Played a = play(1);
    ASSERT_TRUE(a.report.finished) << a.report.text();
    EXPECT_EQ(a.nightmare, 1);
    const double bitten = a.report.at("bitten"), called = a.report.at("she is called");
    const double looked = a.report.at("the mannequin looks at him"), gone = a.report.at("the mannequin is gone");
    EXPECT_GT(bitten, a.report.at("awake")) << a.report.text();
    // The noise object drops from over the rat to the floor: her marker follows within a second.
    EXPECT_GE(called, bitten) << a.report.text();
    EXPECT_LT(called, bitten + 1) << a.report.text();
    EXPECT_GT(looked, 0) << a.report.text();
    // Gone 35 s after the first contact; he sees it turn a moment after he steps into its volume.
    EXPECT_NEAR(gone - looked, 35, 1.5) << a.report.text();

    const Played b = play(1);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}
