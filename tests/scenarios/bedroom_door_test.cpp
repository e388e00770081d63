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

namespace {

struct Swept {
    bool inTheLeafsWay = false;
    bool buttonShown = false;
    std::string tagAfter;
    float pushedBy = -1;  // how far the swing moved him (horizontally)
    uint64_t hash = 0;
};

// He stands right at the shut door, in the way of its leaf, and opens it from there.
Swept openTheDoorStandingInItsWay() {
    Swept out;
    auto e = scenario::startHouse(7);
    if (!e) return out;
    scenario::Bot bot(*e);
    SceneObject* vorla = e->find("VorlaParent");
    auto* ai = vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr;
    if (!ai || !bot.runUntil([&] { return ai->enabled(); }, 30)) return out;
    SceneObject* door = e->find("door1");
    if (!door || !bot.walkTo({5.0f, 0, 9.0f}, 0.3f, 20) || !bot.face({6.5f, 0, 9.0f}, 2.0f, 5)) return out;
    // Up to the leaf itself: the door swings into the bedroom, across where he stands.
    bot.stick(0, 0.3f);
    bot.runUntil([&] { return bot.player()->position().x > 5.4f; }, 3);
    bot.stick(0, 0);
    bot.run(0.2);
    out.inTheLeafsWay = bot.player()->position().x > 5.4f;
    out.buttonShown = bot.runUntil([&] { return e->find("Canvas/openDoorButton") != nullptr; }, 2);
    const Vec3 before = bot.player()->position();
    if (out.buttonShown) bot.tap("Canvas/openDoorButton");
    bot.run(1.5);
    const Vec3 after = bot.player()->position();
    out.pushedBy = glm::length(Vec2(after.x - before.x, after.z - before.z));
    out.tagAfter = door->tag();
    out.hash = e->stateHash();
    return out;
}

}  // namespace

// A door swinging open passes through a player who stands in its way when it starts, as through
// one who walks into it while it moves: he is not shoved aside.
TEST(BedroomDoorScenario, TheDoorSwingsThroughAPlayerStandingInItsWay) {
    const Swept a = openTheDoorStandingInItsWay();
    ASSERT_TRUE(a.inTheLeafsWay);
    ASSERT_TRUE(a.buttonShown);
    EXPECT_EQ(a.tagAfter, "innerdoorOpen");
    EXPECT_LT(a.pushedBy, 0.05f);
    const Swept b = openTheDoorStandingInItsWay();
    EXPECT_EQ(a.hash, b.hash);
}
