// The capture chain as wired in the real house: a grab ends the day and the next morning puts the
// player back in bed. (The grab flag is set directly here; the bots that get caught come later.)
#include <gtest/gtest.h>

#include "enemy/EnemyAIVorla.h"
#include "run/playerCaught.h"
#include "run/startNewDay.h"
#include "engine/camera.h"
#include "bots/bot.h"

using namespace eng;

TEST(CaptureWiring, AGrabInTheHouseEndsTheDayAndTheNextMorningBegins) {
    auto e = scenario::startHouse(3);
    ASSERT_TRUE(e);
    scenario::Bot bot(*e);
    bot.run(22);  // the first morning hands back control
    SceneObject* player = e->find("Player");
    ASSERT_NE(player, nullptr);
    auto* day = e->find("GameController")->getComponent<startNewDay>();
    ASSERT_EQ(day->daysCounter, 1);
    player->getComponent<playerCaught>()->vorlaTakePlayer = true;
    bot.run(1);
    bot.run(9);  // 2 s + 2 s + 3 s of the end of day, then the next morning starts
    EXPECT_EQ(day->daysCounter, 2) << "the next morning began";
    EXPECT_EQ(e->find("Player"), nullptr) << "the player lies in bed again";
    SceneObject* bedCam = e->find("playerInBedView/animationHolder/playerInBedCam");
    ASSERT_NE(bedCam, nullptr);
    EXPECT_TRUE(bedCam->getComponent<Camera>()->enabled()) << "the bed view shows while the player is off";
    bot.run(20);  // the morning hands control back again
    ASSERT_NE(e->find("Player"), nullptr);
    EXPECT_FALSE(bedCam->getComponent<Camera>()->enabled()) << "and gives way to the player's view";
}

// Found under a bed: she followed him there, stands at the bed and looks under it; the day ends
// under the bed and the next morning gives him the controls back. (He hides through the button;
// where she stands and her having seen him slip in are set directly.)
TEST(CaptureWiring, FoundUnderABedTheDayEndsAndTheNextMorningBegins) {
    auto e = scenario::startHouse(3);
    ASSERT_TRUE(e);
    scenario::Bot bot(*e);
    bot.run(22);
    auto* day = e->find("GameController")->getComponent<startNewDay>();
    ASSERT_EQ(day->daysCounter, 1);
    ASSERT_TRUE(bot.walkTo(e->find("bedTrigger1")->position(), 0.4f, 10));
    bot.stick(0, 0);
    bot.run(0.2);
    ASSERT_TRUE(bot.tap("Canvas/allBedButtons/bedButton1"));
    ASSERT_EQ(e->find("Player"), nullptr) << "under the bed";
    SceneObject* vorla = e->find("VorlaParent");
    auto* ai = vorla->getComponent<EnemyAIVorla>();
    ASSERT_TRUE(ai->hidingUnderBed1);
    // in the bedroom, out of reach of a grab (a grab is the other capture)
    vorla->setPosition({5.3f, 3.6f, 7.5f});
    ai->seePlayer = true;  // as her eye leaves it when he slips in under her eyes
    ASSERT_TRUE(bot.runUntil([&] { return ai->vorlaLookUnderBed; }, 15)) << "she looks under the bed";
    ASSERT_TRUE(bot.runUntil([&] { return day->daysCounter == 2; }, 15)) << "the next morning began";
    EXPECT_FALSE(ai->playerHidingUnderBed);
    EXPECT_FALSE(ai->hidingUnderBed1);
    ASSERT_TRUE(bot.runUntil([&] { return bot.inControl(); }, 30)) << "and hands the controls back";
    EXPECT_EQ(e->find("Canvas/allBedButtons/bedButton1"), nullptr) << "no bed button left on screen";
}
