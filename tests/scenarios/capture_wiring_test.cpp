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
