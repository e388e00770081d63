// The doors and fixtures of the generated house, worked the way the game works them: the player's
// open button from where a player would stand, and the clip names the enemy, the day cycle and the
// item use play on them. Each case loads its own house, so one case's door never leaks into the next.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "car/carFrontSensor.h"
#include "core/MyHelper.h"
#include "doors/doorControllers.h"
#include "doors/door_common.h"
#include "doors/oldDoors.h"
#include "doors/openDoors.h"
#include "doors/prisonDoor.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/engine.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "game/test_content.h"
#include "items/PickUp.h"
#include "items/camLampBlink.h"
#include "player/CameraFollowExample.h"

using namespace eng;

namespace {

// The house with the player standing in it and nobody else about: the day cycle is kept from
// starting (no morning, no enemy), the bed rig is put away and the player switched on.
struct House {
    Engine e{contentConfig()};
    SceneObject* player = nullptr;

    House() {
        installSimModules(e);
        e.loadProject();
        if (!e.startScene("Scene")) return;
        e.findAllNamed("GameController").front()->setActive(false);
        e.findAllNamed("playerInBed").front()->setActive(false);
        player = e.findAllNamed("Player").front();
        player->setActive(true);
        seconds(0.1f);
    }
    SceneObject* get(const char* name) {
        auto all = e.findAllNamed(name);
        return all.size() == 1 ? all.front() : nullptr;
    }
    template <class T>
    T* on(const char* name) {
        SceneObject* o = get(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) e.frame(0.02f);
    }
    // Puts the player's feet at `feet` and turns body and head so the door ray points at `at`.
    void aim(Vec3 feet, Vec3 at) {
        player->setPosition(feet + Vec3(0, 1.4f, 0));
        const Vec3 eye = feet + Vec3(0, 1.4f + 0.786f, 0);
        const Vec3 d = at - eye;
        const float yaw = glm::degrees(std::atan2(d.x, d.z));
        const float down = glm::degrees(std::atan2(-d.y, std::hypot(d.x, d.z)));
        player->setEulerAngles({0, yaw, 0});
        on<CameraFollowExample>("Player/playerHead/Main Camera")->rotationx = -down;
        seconds(0.1f);
    }
    // What the door ray meets now, as the doors see it.
    std::string rayMeets() {
        SceneObject* ray = get("Player/playerHead/Main Camera/doorOpener");
        auto hit = e.module<PhysicsModule>()->raycast(ray->position(), ray->forward(), openDoors::kRayLength, -257);
        return hit ? doors::hitObject(*hit).name() : "";
    }
    bool buttonShown() {
        SceneObject* b = get("Canvas/openDoorButton");
        return b && b->activeSelf();
    }
    void press() { get("Canvas/openDoorButton")->getComponent<Button>()->click(); }
};

}  // namespace

// Looking at each fixture from where a player stands shows the open button; a press does what the
// fixture's tag asks for.
TEST(HouseDoors, TheOpenButtonWorksEachFixture) {
    struct Row {
        const char* what;
        Vec3 feet, at;
        const char* meets;  // the object the ray should rest on
        std::function<void(House&)> before;
        std::function<void(House&)> after;  // checked `wait` seconds after the press
        float wait = 2.2f;
    };
    const Vec3 garage{22.5f, 0.02f, 0};
    const Row rows[] = {
        {"boot lid without the car key",
         garage + Vec3(0, 0, 3.4f),
         {22.5f, 0.88f, 2.25f},
         "baklucka",
         nullptr,
         [](House& h) {
             EXPECT_EQ(h.get("baklucka")->tag(), "bakluckaLocked");
             EXPECT_TRUE(h.get("Canvas/allTexts/needCarkeyText")->activeSelf());
         }},
        {"boot lid with the car key",
         garage + Vec3(0, 0, 3.4f),
         {22.5f, 0.88f, 2.25f},
         "baklucka",
         [](House& h) { h.on<PickUp>("Player")->havecarKey = true; },
         [](House& h) {
             EXPECT_EQ(h.get("baklucka")->tag(), "bakluckaOpen");
             EXPECT_GT(h.get("baklucka/panel")->position().y, 1.1f) << "the lid stands up";
             EXPECT_FALSE(h.get("Canvas/allTexts/needCarkeyText")->activeSelf());
         }},
        {"bonnet",
         garage + Vec3(0, 0, -2.6f),
         {22.5f, 0.88f, -1.2f},
         "motorhuv",
         nullptr,
         [](House& h) {
             EXPECT_EQ(h.get("motorhuv")->tag(), "motorhuvOpen");
             EXPECT_GT(h.get("motorhuv/MotorhuvCar")->position().y, 1.3f);
         }},
        {"garage port, padlock still on",
         garage + Vec3(0, 0, -2.6f),
         {22.5f, 2.0f, -3.92f},
         "garagePortLatch",
         nullptr,
         [](House& h) {
             EXPECT_NE(h.get("garagePortLatch"), nullptr);
             EXPECT_NEAR(h.get("garagePort")->localPosition().y, 0, 0.01f);
             EXPECT_TRUE(h.get("Canvas/allTexts/garageportLockedText")->activeSelf());
             EXPECT_FALSE(h.on<carFrontSensor>("carSensorFront")->garagedoorOpen);
         }},
        {"garage port, padlock off",
         garage + Vec3(0, 0, -2.6f),
         {22.5f, 2.0f, -3.92f},
         "garagePortLatch",
         [](House& h) { h.on<openDoors>("Player")->garageportLock = true; },
         [](House& h) {
             EXPECT_EQ(h.get("garagePortLatch"), nullptr) << "the latch goes";
             EXPECT_NEAR(h.get("garagePort")->localPosition().y, 2.8f, 0.05f) << "the port rolled up";
             EXPECT_TRUE(h.on<carFrontSensor>("carSensorFront")->garagedoorOpen);
         }},
        {"cell door, shut",
         {4.3f, -3.6f, 3},
         {6, -1.6f, 3},
         "prisonDoor",
         [](House& h) {
             MyHelper::PlayAnim(h.get("prisonDoor"), "prisondoorClose");
             h.seconds(1.2f);
         },
         [](House& h) {
             EXPECT_TRUE(h.on<prisonDoorOpenClose>("prisonDoor")->doorLocked) << "rattled";
             EXPECT_EQ(h.get("prisonDoor")->tag(), "prisondoorlocked");
         }},
        {"back door, locked",
         {3, 0, 10.6f},
         {3, 1.8f, 12},
         "backDoor",
         nullptr,
         [](House& h) {
             EXPECT_TRUE(h.on<OpenCloseBackdoor>("backDoor")->doorLocked) << "its own rattle";
             EXPECT_EQ(h.get("backDoor")->tag(), "innerdoorLocked");
         },
         0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        House h;
        ASSERT_NE(h.player, nullptr);
        if (row.before) row.before(h);
        h.aim(row.feet, row.at);
        ASSERT_EQ(h.rayMeets(), row.meets) << "aimed at it";
        EXPECT_TRUE(h.buttonShown());
        h.press();
        h.seconds(row.wait);
        row.after(h);
    }
}

// The names each actor plays on these doors, and the tags the doors go through.
TEST(HouseDoors, EachDoorFollowsTheNamesItsActorsPlay) {
    struct Step {
        const char* play;  // played at the start of the step (null: nothing)
        float after;       // seconds later
        const char* tag;
    };
    struct Row {
        const char* door;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        // The enemy opens the locked back door; it shuts itself through "InnerdoorClose" and locks.
        {"backDoor",
         {{"InnerdoorLocked", 0.5f, "innerdoorLocked"},
          {"InnerdoorOpen", 0.1f, "Untagged"},
          {nullptr, 1.0f, "innerdoorOpen"},
          {nullptr, 3.0f, "Untagged"},
          {nullptr, 1.1f, "innerdoorLocked"}}},
        // The player shuts the open back door with the inner doors' name.
        {"backDoor",
         {{"InnerdoorOpen", 1.1f, "innerdoorOpen"},
          {"InnerdoorClose", 0.1f, "Untagged"},
          {nullptr, 1.0f, "innerdoorLocked"}}},
        {"oldDoor",
         {{"InnerdoorOpen", 1.9f, "Untagged"},
          {nullptr, 0.2f, "doorOpen"},
          {"InnerdoorClose", 1.9f, "Untagged"},
          {nullptr, 0.2f, "doorClosed"}}},
        {"oldDoorLeft",
         {{"InnerdoorLeftOpen", 1.9f, "Untagged"},
          {nullptr, 0.2f, "doorLeftOpen"},
          {"InnerdoorLeftClose", 2.1f, "doorLeftClosed"}}},
        {"motorhuv", {{"motorhuvOpen", 1.1f, "motorhuvOpen"}, {"motorhuvClose", 1.1f, "motorhuvClosed"}}},
        {"baklucka", {{"bakluckaOpen", 1.1f, "bakluckaOpen"}, {"bakluckaClose", 1.1f, "bakluckaClosed"}}},
        // The cell door starts open; the camera shuts it, the enemy opens it again.
        {"prisonDoor",
         {{nullptr, 0, "Untagged"},
          {"prisondoorClose", 0.9f, "Untagged"},
          {nullptr, 0.2f, "prisondoorlocked"},
          {"prisondoorOpen", 1.1f, "Untagged"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.door);
        House h;
        SceneObject* door = h.get(row.door);
        ASSERT_NE(door, nullptr);
        float t = 0;
        for (const Step& s : row.steps) {
            if (s.play) MyHelper::PlayAnim(door, s.play);
            h.seconds(s.after);
            t += s.after;
            EXPECT_EQ(door->tag(), s.tag) << "at " << t << " s";
        }
    }
}

// The old doors never open the doorway to the enemy: shut, their own obstacles cut it; open, the
// stop object between them does.
TEST(HouseDoors, TheOldDoorwayIsNeverOnTheEnemysMesh) {
    House h;
    NavObstacle* stop = h.get("oldDoorStop")->getComponent<NavObstacle>();
    auto doorwayWalkable = [&] { return h.e.module<NavModule>()->samplePosition({12, 0, 6}, 0.3f).has_value(); };
    EXPECT_FALSE(doorwayWalkable());
    EXPECT_FALSE(stop->carve);
    MyHelper::PlayAnim(h.get("oldDoor"), "InnerdoorOpen");
    MyHelper::PlayAnim(h.get("oldDoorLeft"), "InnerdoorLeftOpen");
    h.seconds(2.2f);
    EXPECT_TRUE(stop->carve);
    EXPECT_FALSE(doorwayWalkable());
    MyHelper::PlayAnim(h.get("oldDoor"), "InnerdoorClose");
    MyHelper::PlayAnim(h.get("oldDoorLeft"), "InnerdoorLeftClose");
    h.seconds(2.2f);
    EXPECT_FALSE(stop->carve);
    EXPECT_FALSE(doorwayWalkable());
}

// The shut garage port keeps her from planning out through it; once its latch has gone the drive
// is on her mesh.
TEST(HouseDoors, TheGaragePortOpensTheWayToTheDrive) {
    House h;
    NavModule& nav = *h.e.module<NavModule>();
    auto throughThePort = [&] {
        auto a = nav.samplePosition({22.5f, 0, -2.6f}, 1);
        auto b = nav.samplePosition({22.5f, 0, -5.5f}, 1);
        if (!a || !b) return false;
        const NavPath p = nav.findPath(*a, *b);
        if (p.status != NavPathStatus::Complete) return false;
        float length = 0;
        for (size_t i = 1; i < p.corners.size(); ++i) length += glm::distance(p.corners[i - 1], p.corners[i]);
        return length < 5;  // straight out, not round by the side door and the yard
    };
    EXPECT_FALSE(throughThePort());
    h.on<openDoors>("Player")->garageportLock = true;
    h.aim({22.5f, 0.02f, -2.6f}, {22.5f, 2.0f, -3.92f});
    h.press();
    h.seconds(2.2f);
    EXPECT_TRUE(throughThePort());
}

// The back door stands open while the enemy comes in by it: its leaf, swung into the kitchen, must
// leave her a way from the doorway to the kitchen floor, with the kitchen door shut or open.
TEST(HouseDoors, TheOpenBackDoorLeavesAWayIntoTheKitchen) {
    for (bool kitchenDoorOpen : {false, true}) {
        SCOPED_TRACE(kitchenDoorOpen ? "kitchen door open" : "kitchen door shut");
        House h;
        NavModule& nav = *h.e.module<NavModule>();
        MyHelper::PlayAnim(h.get("backDoor"), "InnerdoorOpen");
        if (kitchenDoorOpen) MyHelper::PlayAnim(h.get("door4"), "InnerdoorOpen");
        h.seconds(1.1f);
        ASSERT_EQ(h.get("backDoor")->tag(), "innerdoorOpen");
        auto doorway = nav.samplePosition({3.05f, 0, 12.1f}, 0.5f);
        ASSERT_TRUE(doorway.has_value());
        for (glm::vec3 to : {glm::vec3{3.0f, 0, 7.0f}, glm::vec3{1.5f, 0, 7.5f}, glm::vec3{5.0f, 0, 11.0f}}) {
            SCOPED_TRACE(to.x);
            auto b = nav.samplePosition(to, 0.5f);
            ASSERT_TRUE(b.has_value());
            EXPECT_EQ(nav.findPath(*doorway, *b).status, NavPathStatus::Complete);
        }
    }
}

// The cell: the player inside counts as hiding; each pin, once pulled, drops and goes; with both
// out the door falls out of its frame and goes, and the camera stops beeping.
TEST(HouseDoors, TheCellHidesThePlayerAndItsPinsFreeTheDoor) {
    House h;
    EnemyAIVorla* ai = h.on<EnemyAIVorla>("VorlaParent");
    h.player->setPosition({3, -3.6f + 1.4f, 3});
    h.seconds(0.1f);
    EXPECT_TRUE(ai->playerHiding);
    h.player->setPosition({8, -3.6f + 1.4f, 6});
    h.seconds(0.1f);
    EXPECT_FALSE(ai->playerHiding);

    SceneObject* door = h.get("prisonDoor");
    MyHelper::PlayAnim(door, "prisondoorClose");
    h.seconds(1.2f);
    ASSERT_EQ(door->tag(), "prisondoorlocked");
    EXPECT_TRUE(h.get("prisonDoorTrigger")->activeSelf());
    EXPECT_EQ(h.get("Sprint1")->tag(), "sprint1");
    Ref<SceneObject> pin = h.get("Sprint1");
    const float pinY = pin->position().y;
    // What the item use does to a pin: its clip, the pin's flag on the door.
    MyHelper::PlayAnim(pin.get(), "sprintAnim");
    h.on<prisonDoorOpenClose>("prisonDoor")->sprint1Bort = true;
    h.seconds(1.1f);
    EXPECT_GT(pin->position().y, pinY + 0.2f) << "pulled up out of the hinge";
    EXPECT_FALSE(pin->getComponent<Body>()->isKinematic);
    h.seconds(0.6f);
    EXPECT_LT(pin->position().y, pinY) << "drops";
    h.seconds(5);
    EXPECT_FALSE(pin) << "and goes";
    EXPECT_FALSE(h.on<prisonDoorOpenClose>("prisonDoor")->doorFree) << "one pin holds the door";

    h.on<prisonDoorOpenClose>("prisonDoor")->sprint2Bort = true;
    Ref<SceneObject> leaf = door;
    const float doorY = door->position().y;
    h.seconds(2.6f);
    EXPECT_FALSE(door->getComponent<Body>()->isKinematic);
    EXPECT_EQ(door->tag(), "Untagged");
    EXPECT_TRUE(h.on<camLampBlink>("Kameralampa")->soundOff);
    EXPECT_FALSE(h.get("cameraSee")->activeSelf());
    h.seconds(1);
    EXPECT_LT(door->position().y, doorY - 0.05f) << "it falls";
    h.seconds(15);
    EXPECT_FALSE(leaf);
}
