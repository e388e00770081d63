// The first morning on the real house, then the player walks across the bedroom on the stick.
#include <gtest/gtest.h>

#include "enemy/EnemyAIVorla.h"
#include "bots/bot.h"

using namespace eng;

namespace {

struct Outcome {
    double controlAt = -1;  // seconds until the enemy is switched on (control handed back)
    double playerAt = -1;   // seconds until the player object is active
    bool reachedDoor = false;
    uint64_t hash = 0;
};

Outcome playMorning() {
    Outcome out;
    auto e = scenario::startHouse(7);
    if (!e) return out;
    scenario::Bot bot(*e);
    SceneObject* vorla = e->find("VorlaParent");
    auto* ai = vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr;
    double t = 0;
    while (t < 30 && (out.controlAt < 0)) {
        bot.frame();
        t += scenario::Bot::kDt;
        SceneObject* p = e->find("Player");  // active objects only: found once it is switched on
        if (out.playerAt < 0 && p) out.playerAt = t;
        if (out.controlAt < 0 && ai && ai->enabled()) out.controlAt = t;
    }
    // From the bed side to the bedroom door.
    out.reachedDoor = bot.walkTo({5.4f, 0, 8.35f}, 0.5f, 20);
    out.hash = e->stateHash();
    return out;
}

}  // namespace

TEST(MorningScenario, WakesHandsBackControlAndWalksToTheDoor) {
    const Outcome a = playMorning();
    // 5 s black, the day image fades in (1 s) and stays 2 s, fades out (1 s), 11 s waking up,
    // then the player is out of bed and the stick fades in (1 s) before control is handed back.
    EXPECT_NEAR(a.playerAt, 20.0, 0.3);
    EXPECT_NEAR(a.controlAt, 21.0, 0.3);
    EXPECT_TRUE(a.reachedDoor);
    const Outcome b = playMorning();
    EXPECT_EQ(a.hash, b.hash) << "the same run twice gives the same state";
}
