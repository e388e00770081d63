// The hider bot waits for her to be well away before he goes down to the crypt. On seed 8, once he
// is out from under the bed, she steps out of the back door on her rounds: that step outside is a
// few metres from the hall, and a creaking board on his way down calls her straight back in. He
// waits till she is well out in the yard (or up in the attic), reaches the coffin and comes out the
// same way twice.
#include <gtest/gtest.h>

#include "bots/bots.h"

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
};

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startHouse(seed);
    if (!e) return out;
    scenario::Bot bot(*e);
    scenario::playBot("hider", bot, out.report);
    out.hash = e->stateHash();
    return out;
}

}  // namespace

TEST(HiderScenario, SheStepsOutOfTheBackDoorHeWaitsTillSheIsWellAway) {
    const Played a = play(8);
    ASSERT_TRUE(a.report.finished) << a.report.text();
    const double away = a.report.at("she is far away"), coffin = a.report.at("in the coffin");
    ASSERT_GT(away, a.report.at("out from under the bed")) << a.report.text();
    EXPECT_GT(coffin, away) << a.report.text();
    const double nextDay = a.report.at("day 2");
    EXPECT_TRUE(nextDay < 0 || nextDay > coffin) << "not caught on the way down\n" << a.report.text();

    const Played b = play(8);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}
