// The first morning, then the player opens the bedroom door the way a player does: walks up to
// it, looks at it, taps the open button when it shows, and walks out onto the landing.
#include <gtest/gtest.h>

#include "enemy/EnemyAIVorla.h"
#include "bots/bot.h"

using namespace eng;

namespace {

struct Outcome {
    bool controlHandedBack = false;
    bool atTheDoor = false;
    bool facingIt = false;
    bool buttonShown = false;
    std::string tagBefore, tagAfter;
    bool onTheLanding = false;
    float playerX = 0;
    uint64_t hash = 0;
};

Outcome leaveTheBedroom() {
    Outcome out;
    auto e = scenario::startHouse(7);
    if (!e) return out;
    scenario::Bot bot(*e);
    // Control comes back when the stick has faded in and the enemy is switched on.
    SceneObject* vorla = e->find("VorlaParent");
    auto* ai = vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr;
    out.controlHandedBack = ai && bot.runUntil([&] { return ai->enabled(); }, 30);
    SceneObject* door = e->find("door1");
    if (!door) return out;
    out.tagBefore = door->tag();
    // The doorway of the bedroom is in its east wall (x = 6) around z = 9.
    out.atTheDoor = bot.walkTo({5.0f, 0, 9.0f}, 0.3f, 20);
    out.facingIt = bot.face({6.5f, 0, 9.0f}, 2.0f, 5);
    out.buttonShown = bot.runUntil([&] { return e->find("Canvas/openDoorButton") != nullptr; }, 2);
    if (out.buttonShown) bot.tap("Canvas/openDoorButton");
    bot.run(1.5);  // the leaf swings and settles
    out.tagAfter = door->tag();
    out.onTheLanding = bot.walkTo({7.5f, 0, 9.0f}, 0.4f, 10);
    if (SceneObject* p = bot.player()) out.playerX = p->position().x;
    out.hash = e->stateHash();
    return out;
}

}  // namespace

TEST(BedroomDoorScenario, ThePlayerOpensTheBedroomDoorAndWalksOntoTheLanding) {
    const Outcome a = leaveTheBedroom();
    ASSERT_TRUE(a.controlHandedBack);
    EXPECT_TRUE(a.atTheDoor);
    EXPECT_TRUE(a.facingIt);
    EXPECT_TRUE(a.buttonShown) << "looking at the shut door shows the open button";
    EXPECT_EQ(a.tagBefore, "innerdoorClosed");
    EXPECT_EQ(a.tagAfter, "innerdoorOpen");
    EXPECT_TRUE(a.onTheLanding);
    EXPECT_GT(a.playerX, 6.6f) << "through the doorway, out of the bedroom";
    const Outcome b = leaveTheBedroom();
    EXPECT_EQ(a.hash, b.hash) << "the same run twice gives the same state";
}
