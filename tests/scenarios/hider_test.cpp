// The hider bot on the real house: hears her coming, hides under the bedroom's bed, then in the
// crypt's coffin, each time through the hide button; twice with the same seed, the same house.
#include <gtest/gtest.h>

#include "bots/bots.h"
#include "enemy/EnemyAIVorla.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
    bool flagsClear = false;  // no hiding flag left on her once he is out
};

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startHouse(seed);
    if (!e) return out;
    scenario::Bot bot(*e);
    scenario::playBot("hider", bot, out.report);
    out.hash = e->stateHash();
    if (SceneObject* v = e->find("VorlaParent"))
        if (auto* ai = v->getComponent<EnemyAIVorla>())
            out.flagsClear =
                !ai->playerHidingUnderBed && !ai->hidingUnderBed1 && !ai->playerHidingInCoffin && !ai->hidingInCoffin4;
    return out;
}

}  // namespace

TEST(HiderScenario, HidesUnderTheBedThenInTheCoffinAndComesOutTheSame) {
    const Played a = play(3);
    ASSERT_TRUE(a.report.finished) << a.report.text();
    const double under = a.report.at("under the bed");
    ASSERT_GT(under, a.report.at("heard her coming")) << a.report.text();
    const double passed = a.report.at("she passed the bed"), found = a.report.at("found under the bed");
    ASSERT_TRUE(passed > under || found > under) << a.report.text();
    if (found > 0)
        EXPECT_GT(a.report.at("day 2"), found) << "the next morning follows " << a.report.text();
    else
        EXPECT_GT(a.report.at("out from under the bed"), passed) << a.report.text();
    EXPECT_GT(a.report.at("in the coffin"), under) << a.report.text();
    if (a.report.at("found in the coffin") < 0) {
        EXPECT_GT(a.report.at("out of the coffin"), a.report.at("in the coffin")) << a.report.text();
        EXPECT_TRUE(a.flagsClear);
    }

    const Played b = play(3);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}
