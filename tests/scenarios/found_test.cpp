// The found bot on the real house: he waits by the bedroom's bed, lets her see him slip under it,
// and she finds him there: she looks under the bed, the day ends under it and the next morning
// hands him the controls; twice with the same seed, the same house.
#include <gtest/gtest.h>

#include "bots/bots.h"
#include "enemy/EnemyAIVorla.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
    double lookedUnderBed = -1;  // when she bent to look under the bed
    bool flagsClear = false;     // no hiding flag left on her the next morning
};

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startHouse(seed);
    if (!e) return out;
    scenario::Bot bot(*e);
    auto* ai = e->find("VorlaParent")->getComponent<EnemyAIVorla>();
    bot.observer = [&] {
        if (out.lookedUnderBed < 0 && ai->vorlaLookUnderBed) out.lookedUnderBed = bot.elapsed();
    };
    scenario::playBot("found", bot, out.report);
    out.hash = e->stateHash();
    out.flagsClear = !ai->playerHidingUnderBed && !ai->hidingUnderBed1 && !ai->vorlaLookUnderBed;
    return out;
}

}  // namespace

TEST(FoundScenario, SheSeesHimSlipUnderTheBedFindsHimThereAndTheNextMorningFollows) {
    const Played a = play(1);
    const auto& r = a.report;
    ASSERT_TRUE(r.finished) << r.text();
    const double under = r.at("under the bed");
    ASSERT_GT(under, r.at("she sees him")) << r.text();
    EXPECT_EQ(r.count("caught by the bed"), 0) << "she did not grab him on the way in\n" << r.text();
    // She came to the bed and looked under it before the day ended there.
    ASSERT_GT(a.lookedUnderBed, under) << r.text();
    double black = -1;  // the screen going black after he hid (the morning began black too)
    for (const auto& m : r.milestones)
        if (m.what == "black" && m.at > under && black < 0) black = m.at;
    EXPECT_GT(black, a.lookedUnderBed) << r.text();
    EXPECT_GT(r.at("day 2"), black) << r.text();
    EXPECT_GT(r.at("the next morning"), r.at("day 2")) << r.text();
    EXPECT_TRUE(a.flagsClear);

    const Played b = play(1);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}
