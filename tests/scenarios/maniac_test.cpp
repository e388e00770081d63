// The maniac bot on the real house, a nightmare night: past the woodshed's bats the maniac runs
// at him, he shuts himself in the two-door wardrobe, it loses him there without opening it, and he
// comes out once it has gone; twice with the same seed, the same house.
#include <gtest/gtest.h>

#include "bots/bots.h"
#include "enemy/AIfollow.h"
#include "engine/navigation.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
    bool ranAtHim = false;  // the maniac at its chase speed after the bats
};

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startAt(scenario::botStartScene("maniac"), seed);
    if (!e) return out;
    scenario::Bot bot(*e);
    bot.observer = [&] {
        SceneObject* m = e->find("Maniac");
        auto* ai = m ? m->getComponent<AIfollow>() : nullptr;
        auto* agent = m ? m->getComponent<NavAgent>() : nullptr;
        if (ai && agent && ai->FollowPlayer && agent->speed == AIfollow::kChaseSpeed) out.ranAtHim = true;
    };
    scenario::playBot("maniac", bot, out.report);
    out.hash = e->stateHash();
    return out;
}

}  // namespace

TEST(ManiacScenario, BatsSetItOnHimHeHidesInTheWardrobeAndItLosesHim) {
    const Played a = play(2);
    const auto& r = a.report;
    ASSERT_TRUE(r.finished) << r.text();
    EXPECT_GT(r.at("bats"), r.at("at the woodshed")) << r.text();
    EXPECT_GE(r.at("chased"), r.at("bats")) << r.text();
    EXPECT_GT(r.at("in the wardrobe"), r.at("chased")) << r.text();
    EXPECT_GT(r.at("lost"), r.at("in the wardrobe")) << r.text();
    // Shut in, he is forgotten within the four seconds the wardrobe leaves it.
    EXPECT_LE(r.at("lost") - r.at("in the wardrobe"), AIfollow::kHidingKnowledgeSeconds + 0.5) << r.text();
    EXPECT_GT(r.at("out of the wardrobe"), r.at("it went")) << r.text();
    EXPECT_TRUE(a.ranAtHim);

    const Played b = play(2);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}
