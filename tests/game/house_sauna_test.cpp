// The sauna trap as the generated house builds it: the door opens out into the cellar hall, the
// bar hangs on its hooks over the outside of the door and drops across it by its clip, so a player
// in the cellar hall shuts her in; the door breaking open throws a dropped bar off, and leaves a
// bar on its hooks alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/MyHelper.h"
#include "doors/door_common.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/engine.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "game/test_content.h"
#include "player/CameraFollowExample.h"
#include "ui/VorlaGoneText.h"

using namespace eng;

namespace {

struct Sauna {
    Engine e{contentConfig()};
    SceneObject* bar = nullptr;
    SceneObject* door = nullptr;
    EnemyAIVorla* ai = nullptr;
    Sauna() {
        installSimModules(e);
        e.loadProject();
        if (!e.startScene("Scene")) return;
        e.findAllNamed("GameController").front()->setActive(false);  // no morning
        bar = e.find("bastuBom");
        door = e.find("bastuDoor");
        if (SceneObject* v = e.findAllNamed("VorlaParent").front()) ai = v->getComponent<EnemyAIVorla>();
        run(0.1f);
    }
    void run(float s) {
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) e.frame(0.02);
    }
    // The player switched on, his feet at `feet`, body and head turned so the door ray points at `at`.
    SceneObject* aim(Vec3 feet, Vec3 at) {
        e.findAllNamed("playerInBed").front()->setActive(false);
        SceneObject* player = e.findAllNamed("Player").front();
        if (!player->activeSelf()) {
            player->setActive(true);
            run(0.1f);
        }
        player->setPosition(feet + Vec3(0, 1.4f, 0));
        const Vec3 d = at - (feet + Vec3(0, 1.4f + 0.786f, 0));
        player->setEulerAngles({0, glm::degrees(std::atan2(d.x, d.z)), 0});
        e.find("Player/playerHead/Main Camera")->getComponent<CameraFollowExample>()->rotationx =
            glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z)));
        run(0.1f);
        return player;
    }
    std::string rayMeets() {
        SceneObject* ray = e.find("Player/playerHead/Main Camera/doorOpener");
        auto hit = e.module<PhysicsModule>()->raycast(ray->position(), ray->forward(), openDoors::kRayLength, -257);
        return hit ? doors::hitObject(*hit).name() : "";
    }
    void press() { e.find("Canvas/openDoorButton")->getComponent<Button>()->click(); }
};

}  // namespace

TEST(HouseSauna, TheDoorBreakingOpenThrowsOffTheDroppedBarOnly) {
    for (bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "bar down" : "bar on its hooks");
        Sauna s;
        ASSERT_TRUE(s.bar && s.door && s.ai);
        EXPECT_TRUE(s.bar->compareTag("bastubomUppe"));
        if (dropped) {
            MyHelper::PlayAnim(s.bar, "BastuBomNer");
            s.ai->bastuBomNere = true;
            s.run(1);
            EXPECT_NEAR(s.bar->localPosition().y, 0, 0.01f);
        }
        MyHelper::PlayAnim(s.door, "InnerdoorOpen");
        s.run(1.5f);
        if (dropped) {
            EXPECT_TRUE(s.bar->compareTag("Untagged"));
            EXPECT_FALSE(s.bar->getComponent<Body>()->isKinematic);
            EXPECT_FALSE(s.ai->bastuBomNere);
        } else {
            EXPECT_TRUE(s.bar->compareTag("bastubomUppe"));
            EXPECT_TRUE(s.bar->getComponent<Body>()->isKinematic);
        }
    }
}

// She is in the sauna with the door shut: from the cellar hall the player looks at the bar, drops
// it across the door, and turns the heater on with the lever beside the door.
TEST(HouseSauna, FromTheCellarHallThePlayerBarsTheDoorAndTurnsTheHeaterOn) {
    Sauna s;
    ASSERT_TRUE(s.bar && s.door && s.ai);
    ASSERT_TRUE(s.door->compareTag("innerdoorClosed"));
    s.ai->vorlaInBastu = true;
    const Vec3 feet{8.6f, -3.6f, 2.0f};
    s.aim(feet, s.bar->position());
    ASSERT_EQ(s.rayMeets(), "bastuBom") << "the bar, not the door behind it";
    s.press();
    s.run(1.2f);
    EXPECT_TRUE(s.bar->compareTag("bastubomNere"));
    EXPECT_TRUE(s.door->compareTag("bastudoorLocked"));
    EXPECT_TRUE(s.ai->bastuBomNere);
    EXPECT_NEAR(s.bar->position().y, -3.6f + 1.0f, 0.05f) << "across the door";

    s.aim(feet, s.e.find("bastuSpak")->position());
    ASSERT_EQ(s.rayMeets(), "bastuSpak");
    s.press();
    s.run(0.5f);
    EXPECT_TRUE(s.ai->bastuswitchOn);
    EXPECT_TRUE(s.e.find("bastuSpak")->compareTag("bastuspakOn"));
}

// The sauna door opens out: its leaf lies along the cellar hall's east wall south of the doorway,
// and she still walks in through the doorway and past the leaf to the hall's south end.
TEST(HouseSauna, TheOpenDoorLiesOutInTheHallAndLeavesTheWaysFree) {
    Sauna s;
    ASSERT_TRUE(s.door);
    MyHelper::PlayAnim(s.door, "InnerdoorOpen");
    s.run(1.5f);
    ASSERT_TRUE(s.door->compareTag("innerdoorOpen"));
    const Vec3 leaf = s.e.find("bastuDoor/panel")->position();
    EXPECT_LT(leaf.x, 9.5f) << "out in the cellar hall";
    EXPECT_NEAR(leaf.z, 1.26f, 0.1f) << "south of the doorway";
    NavModule& nav = *s.e.module<NavModule>();
    auto from = nav.samplePosition({8, -3.6f, 6}, 0.5f);
    ASSERT_TRUE(from.has_value());
    for (Vec3 to : {Vec3{8, -3.6f, 0.8f}, Vec3{9.2f, -3.6f, 0.65f}, Vec3{13, -3.6f, 2}}) {
        SCOPED_TRACE(to.x + to.z);
        auto b = nav.samplePosition(to, 0.3f);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(nav.findPath(*from, *b).status, NavPathStatus::Complete);
    }
}

// A vase let fall at the sauna's far end, heard at the foot of the cellar stairs: it lies through a
// wall 4 m from the storage room she comes down into, and 5 m from the cellar hall short of the
// doorway; she walks round by the cellar hall and right in before she counts as there and searches.
// Counting it reached 5 m off, she searched in the storage room.
TEST(HouseSauna, AVaseFallingAtTheFarEndBringsHerRightIn) {
    Sauna s;
    ASSERT_TRUE(s.ai);
    SceneObject& her = s.ai->object();
    her.setPosition({15.1f, -3.6f, 6.3f});
    if (auto* agent = her.getComponent<NavAgent>()) agent->warp(her.position());
    s.ai->setEnabled(true);
    s.run(0.5f);
    auto vase = s.e.prefab("newvas");
    ASSERT_TRUE(vase);
    ASSERT_NE(s.e.spawn(*vase, {15.5f, -2.0f, 2.0f}, Quat(1, 0, 0, 0)), nullptr);
    ASSERT_TRUE(s.e.find("VorlaParent") != nullptr);
    for (int i = 0; i < 1500 && !s.ai->startTimerSearch; ++i) s.e.frame(0.02);
    ASSERT_TRUE(s.ai->startTimerSearch) << "she never searched: at " << her.position().x << " " << her.position().z
                                        << " start " << s.ai->waypointStart << " stop " << s.ai->waypointStop << " d "
                                        << s.ai->distanceWaypoint << " target "
                                        << (s.ai->target ? s.ai->target->name() : "") << " hear "
                                        << s.ai->vorlaHearObject << " marker y "
                                        << (s.ai->target ? s.ai->target->position().y : 0.f) << " her y "
                                        << her.position().y;
    EXPECT_GT(her.position().x, 10.2f) << "she searches at " << her.position().x << " " << her.position().z;
    EXPECT_LT(her.position().z, 4.0f) << "at " << her.position().x << ", the noise at "
                                      << s.e.find("TempNavObjects(Clone)")->position().x << " "
                                      << s.e.find("TempNavObjects(Clone)")->position().z;
    s.run(1);
    EXPECT_TRUE(s.ai->vorlaInBastu);
}

// Her knock-out shows the gone text of the level for 5 s: each of the house's eight texts shows when
// called, and goes again.
TEST(HouseSauna, EachGoneTextShowsWhenCalledAndGoesAgain) {
    Sauna s;
    for (const char* name :
         {"vorlaGoneNormalText1", "vorlaGoneEasyText1", "vorlaGoneHardText1", "vorlaGoneExtremeText1",
          "vorlaGoneNormalShotText", "vorlaGoneEasyShotText", "vorlaGoneHardShotText", "vorlaGoneExtremeShotText"}) {
        SCOPED_TRACE(name);
        SceneObject* o = s.e.findAllNamed(name).front();
        ASSERT_NE(o, nullptr);
        auto* gone = o->getComponent<VorlaGoneText>();
        auto* text = o->getComponent<Text>();
        ASSERT_TRUE(gone && text);
        const auto shown = [&] { return o->activeInHierarchy() && text->enabled(); };
        EXPECT_FALSE(shown());
        gone->textOnOff = true;
        s.run(0.1f);
        EXPECT_TRUE(shown());
        s.run(5.1f);
        EXPECT_FALSE(shown());
    }
}
