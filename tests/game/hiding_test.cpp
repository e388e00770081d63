// The hiding places in the generated house: each hide button shows while the player stands in
// its volume, takes him into the hidden view and out again at its stand-up point, and no button
// outlives the player's leaving its volume. The crawl hole hides him while he is inside.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "enemy/EnemyAIVorla.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "player/hidingPlaces.h"
#include "test_content.h"

using namespace eng;

namespace {

struct House {
    Engine e{contentConfig()};
    SceneObject* player = nullptr;
    EnemyAIVorla* ai = nullptr;

    House() {
        installSimModules(e);
        EXPECT_TRUE(e.loadProject() && e.startScene("Scene"));
        e.frame(0.02f);
        // the morning hands over from the bed rig to the player
        get("playerInBed")->setActive(false);
        player = get("Player");
        player->setActive(true);
        get("Canvas/joystick")->setActive(true);
        get("Canvas/crouchButton")->setActive(true);
        ai = get("VorlaParent")->getComponent<EnemyAIVorla>();
        e.frame(0.02f);
    }
    SceneObject* get(const std::string& name) {
        SceneObject* o = e.find(name);
        if (!o) {
            auto all = e.findAllNamed(name);
            o = all.empty() ? nullptr : all.front();
        }
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02f);
    }
    void standAt(const std::string& marker) {
        player->setPosition(get(marker)->position());
        frames(5);
    }
};

struct Place {
    const char* button;  // under Canvas/allBedButtons
    const char* volume;
    const char* view;
    const char* stand;
    bool EnemyAIVorla::*placeFlag;
    bool EnemyAIVorla::*spotFlag;
    float standYaw;
};

const Place kPlaces[] = {
    {"bedButton1", "bedTrigger1", "bedCam1Holder", "bedStandPos1", &EnemyAIVorla::playerHidingUnderBed,
     &EnemyAIVorla::hidingUnderBed1, 90},
    {"bedButton2", "bedTrigger2", "bedCam2Holder", "bedStandPos2", &EnemyAIVorla::playerHidingUnderBed,
     &EnemyAIVorla::hidingUnderBed2, 0},
    {"bedButton3", "bedTrigger3", "bedCam3Holder", "bedStandPos3", &EnemyAIVorla::playerHidingUnderBed,
     &EnemyAIVorla::hidingUnderBed3, -90},
    {"CoffinButton1", "coffinTrigger4", "coffinHead1", "PlayerCoffinPos", &EnemyAIVorla::playerHidingInCoffin,
     &EnemyAIVorla::hidingInCoffin4, 0},
    {"CoffinButton2", "coffinTriggerBY", "coffinHead2", "PlayerCoffinBYPos",
     &EnemyAIVorla::playerHidingInCoffinBackyard, &EnemyAIVorla::hidingInCoffinBY, 0},
    {"CarButton", "carTrigger", "carHead", "PlayerCarPos", &EnemyAIVorla::playerHidingInCar, &EnemyAIVorla::hidingInCar,
     0},
};

float turnBetween(const Quat& a, const Quat& b) {
    const float d = std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    return 2 * std::acos(std::min(1.0f, d)) * 57.2958f;
}

}  // namespace

TEST(HidingPlaces, EachButtonShowsInItsVolumeHidesThePlayerAndStandsHimUpInsideIt) {
    House h;
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.button);
        SceneObject* button = h.get(std::string("Canvas/allBedButtons/") + p.button);
        auto* image = button->getComponent<Image>();
        h.standAt(p.volume);
        ASSERT_TRUE(button->activeSelf()) << "shown while he stands in the volume";

        button->getComponent<Button>()->click();
        h.frames(3);
        EXPECT_FALSE(h.player->activeSelf());
        EXPECT_TRUE(h.get(p.view)->activeSelf());
        EXPECT_TRUE(h.ai->*p.placeFlag);
        EXPECT_TRUE(h.ai->*p.spotFlag);
        EXPECT_FALSE(h.get("Canvas/joystick")->activeSelf());
        EXPECT_FALSE(h.get("Canvas/crouchButton")->activeSelf());
        EXPECT_EQ(image->sprite, "unhide");
        EXPECT_TRUE(button->activeSelf()) << "stays while he hides, though no event comes from him";

        button->getComponent<Button>()->click();
        h.frames(5);
        EXPECT_TRUE(h.player->activeSelf());
        EXPECT_FALSE(h.get(p.view)->activeSelf());
        const Vec3 at = h.player->position(), want = h.get(p.stand)->position();
        EXPECT_LT(std::hypot(at.x - want.x, at.z - want.z), 0.05f);
        EXPECT_LT(turnBetween(h.player->localRotation(), quatFromEuler({0, p.standYaw, 0})), 1.0f);
        EXPECT_FALSE(h.ai->*p.placeFlag);
        EXPECT_FALSE(h.ai->*p.spotFlag);
        EXPECT_TRUE(h.get("Canvas/joystick")->activeSelf());
        EXPECT_TRUE(h.get("Canvas/crouchButton")->activeSelf());
        EXPECT_EQ(image->sprite, "hide");
        EXPECT_TRUE(button->activeSelf()) << "he stands up inside the volume, so the button stays";

        h.standAt("PlayerStartPos");
        EXPECT_FALSE(button->activeSelf()) << "gone once he walks away";
    }
}

// The player is switched off inside a volume (no leave comes) and switched on elsewhere: the
// button must not stay behind and take him into that bed from across the house.
TEST(HidingPlaces, AButtonGoesWhenThePlayerIsSwitchedOffInItsVolumeAndComesBackElsewhere) {
    House h;
    SceneObject* button = h.get("Canvas/allBedButtons/bedButton2");
    h.standAt("bedTrigger2");
    ASSERT_TRUE(button->activeSelf());
    h.player->setActive(false);
    h.frames(3);
    h.player->setPosition(h.get("PlayerStartPos")->position());
    h.player->setActive(true);
    h.frames(3);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(h.ai->hidingUnderBed2);
}

TEST(HidingPlaces, TheCrawlHoleHidesThePlayerWhileHeIsInside) {
    House h;
    h.standAt("crawlHoleTrigger");
    h.ai->seePlayer = true;
    h.frames(2);
    EXPECT_TRUE(h.ai->playerInHole);
    EXPECT_TRUE(h.ai->playerHiding);
    EXPECT_FALSE(h.ai->seePlayer) << "cleared every step while he is inside";
    EXPECT_FALSE(h.get("Canvas/crouchButton")->activeSelf());
    h.standAt("PlayerStartPos");
    EXPECT_FALSE(h.ai->playerInHole);
    EXPECT_FALSE(h.ai->playerHiding);
    EXPECT_TRUE(h.get("Canvas/crouchButton")->activeSelf());
}

// The crawl hole is a nook under a low board: a crouching player fits under it, a standing one
// cannot stand up there, and it opens onto the cellar hall.
TEST(HidingPlaces, TheCrawlHoleTakesACrouchingPlayerAndNotAStandingOne) {
    House h;
    auto* cap = h.player->getComponent<CharacterCapsule>();
    ASSERT_NE(cap, nullptr);
    h.get("Canvas/crouchButton")->getComponent<Button>()->click();  // crouch in the hall
    h.frames(2);
    const Vec3 hall = h.get("crawlHoleTrigger")->position() + Vec3(1.6f, 0, 0);
    h.player->setPosition({hall.x, h.get("crawlHoleTrigger")->position().y + 0.1f, hall.z});
    h.frames(2);
    for (int i = 0; i < 60; ++i) {  // walk west into the nook, as far as it goes
        cap->move(Vec3(-0.05f, -0.05f, 0));
        h.frames(1);
    }
    EXPECT_TRUE(h.ai->playerInHole) << "he crawled in";
    // Under the board, not held at its edge by the step he takes.
    EXPECT_LT(h.player->position().x, h.get("crawlHoleCeiling")->position().x) << "he got in under the board";
    EXPECT_FALSE(cap->canStandUp(2.76f)) << "too low to stand";
}

// The small volumes on a bare floor: the duct, a hiding corner, a low ceiling and the car's
// surroundings, each entered and left by a player capsule.
TEST(HidingPlaces, TheDuctTheHidingCornerAndTheLowCeilingFollowThePlayerInAndOut) {
    Engine e;
    installSimModules(e);
    SceneObject& vorla = e.createObject("VorlaParent");
    auto* ai = vorla.addComponent<EnemyAIVorla>();
    ai->setEnabled(false);
    SceneObject& eyes = e.createObject("VorlaEye", &vorla);
    SceneObject& crouch = e.createObject("crouchButton");
    SceneObject& forward = e.createObject("forwardButton");
    SceneObject& back = e.createObject("backButton");
    SceneObject& start = e.createObject("startButton");
    SceneObject& p = e.createObject("Player");
    p.setTag("Player");
    p.setPosition({-20, 1.4f, 0});
    auto* cap = p.addComponent<CharacterCapsule>();
    cap->radius = 0.4f;
    cap->height = 1.8f;
    cap->refresh();
    const auto volumeAt = [&](const char* name, float x) -> SceneObject& {
        SceneObject& o = e.createObject(name);
        o.setPosition({x, 1, 0});
        auto* c = o.addComponent<BoxCollider>();
        c->size = {2, 2, 2};
        c->setTrigger(true);
        c->refresh();
        return o;
    };
    auto* duct = volumeAt("duct", 0).addComponent<crawlVentilTrumma>();
    duct->vorla = &vorla;
    duct->vorlaEyes = &eyes;
    duct->crouchButton = &crouch;
    volumeAt("corner", 10).addComponent<hideTrigger>()->vorla = &vorla;
    volumeAt("lowCeiling", 20).addComponent<hideCrouchButton>()->crouchButton = &crouch;
    auto* car = volumeAt("aroundTheCar", 30).addComponent<inactivateButtons>();
    car->forwardButton = &forward;
    car->backButton = &back;
    car->startButton = &start;
    const auto at = [&](float x) {
        p.setPosition({x, 1.4f, 0});
        for (int i = 0; i < 3; ++i) e.frame(0.02f);
    };
    e.frame(0.02f);

    ai->seePlayer = true;
    at(0);
    EXPECT_TRUE(ai->playerInHole && ai->playerHiding) << "in the duct";
    EXPECT_FALSE(ai->seePlayer);
    EXPECT_FALSE(eyes.activeSelf());
    EXPECT_FALSE(crouch.activeSelf());
    at(-20);
    EXPECT_FALSE(ai->playerInHole || ai->playerHiding) << "out of the duct";
    EXPECT_TRUE(eyes.activeSelf());
    EXPECT_TRUE(crouch.activeSelf());

    at(10);
    EXPECT_TRUE(ai->playerInHole && ai->playerHiding) << "in the corner";
    at(-20);
    EXPECT_FALSE(ai->playerInHole || ai->playerHiding) << "out of the corner";

    at(20);
    EXPECT_FALSE(crouch.activeSelf()) << "under the low ceiling";
    at(-20);
    EXPECT_TRUE(crouch.activeSelf());

    at(30);
    EXPECT_FALSE(forward.activeSelf() || back.activeSelf() || start.activeSelf()) << "beside the car";
}

// The attic's ventilation duct: a crouching player crawls in from its open west end and is hidden
// there with her eyes shut and the crouch button off (a standing one does not fit under its
// board); crawling out gives all of it back.
TEST(HidingPlaces, TheAtticDuctTakesACrouchingPlayerHidesHimAndShutsHerEyes) {
    House h;
    auto* cap = h.player->getComponent<CharacterCapsule>();
    ASSERT_NE(cap, nullptr);
    SceneObject* duct = h.get("crawlVentilTrumma");
    SceneObject* eyes = h.get("VorlaParent/VorlaEye");
    SceneObject* crouch = h.get("Canvas/crouchButton");
    ASSERT_TRUE(duct && eyes && crouch);
    ASSERT_NE(duct->getComponent<crawlVentilTrumma>(), nullptr);
    const Vec3 inside = duct->position();
    const auto crawl = [&](float dx, int steps, const std::function<bool()>& until) {
        for (int i = 0; i < steps && !until(); ++i) {
            cap->move(Vec3(dx, -0.05f, 0));
            h.frames(1);
        }
    };
    // Standing, at the mouth: the board stops him.
    h.player->setPosition({inside.x - 2.3f, inside.y + 0.6f, inside.z});
    h.frames(3);
    crawl(0.05f, 80, [&] { return h.ai->playerInHole; });
    EXPECT_FALSE(h.ai->playerInHole) << "too low to walk in upright";

    crouch->getComponent<Button>()->click();
    h.frames(2);
    h.player->setPosition({inside.x - 2.3f, inside.y + 0.1f, inside.z});  // down on the floor
    h.frames(2);
    h.ai->seePlayer = true;
    crawl(0.05f, 80, [&] { return h.ai->playerInHole; });
    ASSERT_TRUE(h.ai->playerInHole) << "he crawled in";
    EXPECT_TRUE(h.ai->playerHiding);
    EXPECT_FALSE(h.ai->seePlayer);
    EXPECT_FALSE(eyes->activeSelf()) << "her eyes are off while he is in the duct";
    EXPECT_FALSE(crouch->activeSelf());
    EXPECT_FALSE(cap->canStandUp(2.76f));

    crawl(-0.05f, 120, [&] { return !h.ai->playerInHole; });
    EXPECT_FALSE(h.ai->playerInHole) << "he crawled out";
    EXPECT_FALSE(h.ai->playerHiding);
    EXPECT_TRUE(eyes->activeSelf());
    EXPECT_TRUE(crouch->activeSelf());
}
