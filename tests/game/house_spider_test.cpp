// The attic spider in the generated house: its zone, the way out and the back-off point, the bite,
// the plate, the shot and the hatch, each from a fresh house with no morning running, the player
// put where the case needs him. The spider's solid food box is what its own volumes hear.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemy/EnemyAIVorla.h"
#include "enemy/spiderControll.h"
#include "enemy/spider_parts.h"
#include "enemy/vorlaRestart.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "game/test_content.h"
#include "items/PickUp.h"
#include "run/playerCaught.h"

using namespace eng;

namespace {

// The height the attic cases build on: putPlayer sets the player's origin at 7.2 + 1.4 = 8.6, and
// the hatch case expects a local height below 7.2 + 1.0 = 8.2.
constexpr float kAttic = 7.2f;

// Each instance starts its own engine and scene, so nothing carries over between cases. The
// constructor returns early when the scene does not start, which leaves the pointers null, so a
// test has to check ok() before it uses them.
struct Attic {
    Engine e{contentConfig()};
    SceneObject* player = nullptr;
    SceneObject* spiderObj = nullptr;
    spiderControll* spider = nullptr;
    EnemyAIVorla* ai = nullptr;
    vorlaRestart* back = nullptr;
    Attic() {
        installSimModules(e);
        e.loadProject();
        if (!e.startScene("Scene")) return;
        SceneObject* gc = e.findAllNamed("GameController").front();
        // Fetched before the object is switched off. The tests only set and read its fields
        // afterwards.
        back = gc->getComponent<vorlaRestart>();
        gc->setActive(false);  // no morning: the test places the player
        player = e.findAllNamed("Player").front();
        if (SceneObject* v = e.findAllNamed("VorlaParent").front()) ai = v->getComponent<EnemyAIVorla>();
        spiderObj = e.find("Spider");
        if (spiderObj) spider = spiderObj->getComponent<spiderControll>();
        // He is placed before he is switched on, so he is never active at the spot the scene gave
        // him. The 0.2 s after that are 10 frames to settle.
        putPlayer(3, 6);  // the attic's west part, out of the spider's way
        player->setActive(true);
        run(0.2f);
    }
    bool ok() const { return player && spider && ai && back; }
    void putPlayer(float x, float z) const { player->setPosition({x, kAttic + 1.4f, z}); }
    void run(float s) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient a hair under a whole number
        // does not lose one: run(0.02f) is 1 frame, run(6.5f) is 325.
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) e.frame(0.02);
    }
    /// Runs until `done` holds or `s` seconds passed; false when it never held.
    bool runUntil(float s, const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds costs no time. The
        // test after the loop catches a condition that the last frame made true.
        for (int i = 0; i < static_cast<int>(s / 0.02f); ++i) {
            if (done()) return true;
            e.frame(0.02);
        }
        return done();
    }
    // Looks at the object's own switch, not its parents'. A name that is not found answers false,
    // the same as an object switched off.
    bool active(const char* name) const {
        auto all = e.findAllNamed(name);
        return !all.empty() && all.front()->activeSelf();
    }
    // An object of that name has to exist, since the first match is read directly.
    Vec3 at(const char* name) const { return e.findAllNamed(name).front()->position(); }
    float spiderTo(const Vec3& p) const {
        Vec3 d = spiderObj->position() - p;
        // Height is dropped, so callers may pass a point with y 0 although the attic lies at 7.2.
        d.y = 0;
        return glm::length(d);
    }
};

}  // namespace

// One case per way into and out of the spider's day. Each starts from the spider at home.
TEST(HouseSpider, StatesAndVolumes) {
    // An ASSERT that fails inside play only leaves that lambda; the loop below still goes on to
    // the next case.
    struct Case {
        const char* name;
        std::function<void(Attic&)> play;
    };
    const std::vector<Case> cases = {
        {"enter: the starting zone sets it hunting and a larger zone takes its place",
         [](Attic& a) {
             EXPECT_TRUE(a.spider->spiderInNest);
             // Measured while the spider is still at home, so the last check can demand that it
             // came more than 1 unit closer within the 0.5 s.
             const float before = a.spiderTo({12, 0, 6.5f});
             a.putPlayer(12, 6.5f);
             a.run(0.5f);
             EXPECT_TRUE(a.spider->huntPlayer);
             EXPECT_FALSE(a.spider->spiderInNest);
             EXPECT_TRUE(a.spider->soundSeePlayed);
             EXPECT_FALSE(a.active("spiderTrigger1"));
             EXPECT_TRUE(a.active("spiderTrigger2"));
             EXPECT_TRUE(a.active("spiderBite"));
             EXPECT_FALSE(a.active("spiderFoodBox"));
             EXPECT_LT(a.spiderTo({12, 0, 6.5f}), before - 1.0f) << "it runs at him";
         }},
        {"leave, back off, home: out of the large zone it backs off, waits 7 s and goes home",
         [](Attic& a) {
             a.putPlayer(12, 6.5f);
             a.run(0.3f);
             a.putPlayer(8, 2);  // the way out
             // A single frame: leaving the zone has to end the hunt at once.
             a.run(0.02f);
             EXPECT_FALSE(a.spider->huntPlayer);
             EXPECT_TRUE(a.spider->spiderResetNow);
             EXPECT_TRUE(a.active("spiderBackOfPoint"));
             ASSERT_TRUE(a.runUntil(5, [&] { return a.spider->spiderBackoff; })) << "never reached the point";
             EXPECT_FALSE(a.spider->spiderResetNow);
             EXPECT_FALSE(a.active("spiderBackOfPoint"));
             EXPECT_LT(a.spiderTo(a.at("spiderBackOfPoint")), 1.5f);
             // Stops half a second short of the 7 s wait, so the spider must still be standing
             // there. The 5 s limit below covers the remaining 0.5 s and the way home.
             a.run(6.5f);
             EXPECT_FALSE(a.spider->spiderRunToNest) << "it waits 7 s at the point";
             ASSERT_TRUE(a.runUntil(5, [&] { return a.spider->spiderInNest; })) << "never got home";
             EXPECT_FALSE(a.spider->spiderRunToNest);
             EXPECT_TRUE(a.active("spiderTrigger1"));
             EXPECT_FALSE(a.active("spiderTrigger2"));
         }},
        {"bite: it reaches him, the day ends as a capture; no second bite; put back 8 s later",
         [](Attic& a) {
             a.putPlayer(12, 7);
             ASSERT_TRUE(a.runUntil(4, [&] { return a.spider->SpiderBitePlayer; })) << "never bit";
             EXPECT_FALSE(a.spider->huntPlayer);
             EXPECT_TRUE(a.player->getComponent<playerCaught>()->spiderBitePlayer);
             EXPECT_TRUE(a.ai->playerGetCaught);
             EXPECT_TRUE(a.ai->playerFallDeath);
             EXPECT_EQ(a.spiderObj->getComponent<Animator>()->currentStateName(), "attack");
             a.run(1.2f);
             EXPECT_LT(a.spiderTo(a.at("Player/spiderBitePos")), 0.3f) << "in front of him";
             // Out of the zone and in again: the bite blocks the zone until it is put back.
             a.putPlayer(8, 2);
             a.run(0.2f);
             a.putPlayer(12, 7);
             a.run(0.2f);
             EXPECT_FALSE(a.spider->huntPlayer);
             // He goes back west before the reset, so the starting zone, once it is on again, does
             // not find him inside and start a new hunt.
             a.putPlayer(3, 6);
             // With the 1.2 s and the two 0.2 s runs above, this comes to 8.6 s after the bite,
             // just past the 8 s reset.
             a.run(7);
             EXPECT_FALSE(a.spider->SpiderBitePlayer);
             EXPECT_TRUE(a.spider->spiderInNest);
             EXPECT_LT(a.spiderTo(a.at("SpiderStartPos")), 0.01f);
             EXPECT_TRUE(a.active("spiderTrigger1"));
         }},
        {"food: meat on the plate lures it there, it eats 10 s and goes home",
         [](Attic& a) {
             // Set by hand to test the spider alone; the way from the hand to the plate has its
             // own test below.
             a.spider->foodTime = true;  // what the plate does with the meat on it
             ASSERT_TRUE(a.runUntil(3, [&] { return a.spider->spiderStartEat; })) << "never reached the plate";
             EXPECT_FALSE(a.spider->foodTime);
             EXPECT_LT(a.spiderTo(a.at("spiderFoodTrigger")), 1.5f);
             // 9.8 s is just inside the 10 s meal, and the 0.3 s that follow bring it to 10.1 s,
             // just past the end.
             a.run(9.8f);
             EXPECT_TRUE(a.spider->spiderStartEat);
             a.run(0.3f);
             EXPECT_FALSE(a.spider->spiderStartEat);
             EXPECT_TRUE(a.spider->spiderRunToNest);
             ASSERT_TRUE(a.runUntil(5, [&] { return a.spider->spiderInNest; })) << "never got home";
         }},
        {"shot: it dies, she hunts him, and it is gone a while later",
         [](Attic& a) {
             a.spider->spiderIsDead();
             EXPECT_TRUE(a.spider->spiderDead);
             EXPECT_TRUE(a.ai->playerHaveTeddy);
             EXPECT_TRUE(a.ai->spiderIsDead);
             EXPECT_FALSE(a.active("playerLeaveSpider"));
             // The length comes from the spider's own timer, read before any frame has run since
             // the shot, with 10 frames to spare.
             a.run(a.spider->spiderDeadTimer + 0.2f);
             EXPECT_FALSE(a.spiderObj->activeSelf());
             EXPECT_FALSE(a.active("spiderTrigger1"));
         }},
        {"shot while she lies knocked out: no alarm",
         [](Attic& a) {
             // Has to be set before the call: the alarm flags are checked right after it, with no
             // frame in between.
             a.ai->ragdollSpawn = true;
             a.spider->spiderIsDead();
             EXPECT_FALSE(a.ai->playerHaveTeddy);
             EXPECT_FALSE(a.ai->spiderIsDead);
         }},
        {"hatch with it at home: shut away for good",
         [](Attic& a) {
             auto* hatch = a.e.find("spiderLuckaButton")->getComponent<shootSpiderButton>();
             hatch->shotByGun();
             EXPECT_TRUE(hatch->buttonShot);
             // No frame has run since the shot, so all of these must go off within the call
             // itself.
             for (const char* n : {"spiderTrigger1", "spiderTrigger2", "playerLeaveSpider", "spiderFoodTrigger",
                                   "spiderNestTrigger", "spiderLuckaButton"})
                 EXPECT_FALSE(a.active(n)) << n;
             EXPECT_FALSE(a.spiderObj->activeSelf());
             a.run(0.6f);
             EXPECT_LT(a.e.find("spiderLucka")->localPosition().y, kAttic + 1.0f) << "the hatch dropped";
         }},
        {"hatch with it out: its nest and start move to the markers before the hatch and it hunts",
         [](Attic& a) {
             a.putPlayer(12, 6.5f);
             a.run(0.2f);
             // He leaves the zone again so that the hunt is over, as in the leave case, while the
             // spider is still out. The hunt expected below then comes from the hatch.
             a.putPlayer(8, 2);
             a.run(0.2f);
             ASSERT_FALSE(a.spider->spiderInNest);
             auto* hatch = a.e.find("spiderLuckaButton")->getComponent<shootSpiderButton>();
             hatch->closeSpiderlucka();
             EXPECT_TRUE(hatch->buttonShot);
             EXPECT_TRUE(a.spider->huntPlayer);
             EXPECT_FALSE(a.active("spiderTrigger1"));
             EXPECT_FALSE(a.active("spiderTrigger2"));
             EXPECT_TRUE(a.spiderObj->activeSelf());
             EXPECT_LT(glm::length(a.at("spiderNestTrigger") - a.at("spiderNestClosedPos")), 1e-3f);
             EXPECT_LT(glm::length(a.at("SpiderStartPos") - a.at("spiderStartClosedPos")), 1e-3f);
         }},
        {"her capture: it stands still",
         [](Attic& a) {
             a.putPlayer(12, 6.5f);
             a.run(0.2f);
             a.spider->vorlaCaughtPlayer();
             // Taken after the call, so only movement in the following 25 frames counts. In the
             // first case a hunting spider covers more than 1 unit in the same time.
             const Vec3 p = a.spiderObj->position();
             a.run(0.5f);
             EXPECT_LT(glm::length(a.spiderObj->position() - p), 1e-4f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Attic a;
        // Unlike an ASSERT inside a case, this one ends the whole test, so no case plays on null
        // pointers.
        ASSERT_TRUE(a.ok());
        c.play(a);
    }
}

// A bite brings her back at once only while her return is pending. Set with no return pending
// the flag would lie in wait, and her next knock-out would end the moment its ragdoll fell.
TEST(HouseSpider, ABiteCutsHerReturnShortOnlyWhileOneIsPending) {
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "return pending" : "no return pending");
        Attic a;
        ASSERT_TRUE(a.ok());
        a.back->startTimer = pending;
        // The same count in both passes, so startTimer is the only difference between them. No
        // frame runs before the checks, so it cannot run out.
        a.back->timerCount = 60;
        a.spider->playerDead();
        EXPECT_TRUE(a.spider->SpiderBitePlayer);
        EXPECT_EQ(a.back->playerFallDead, pending);
    }
}

// The attic plate takes the meat from the hand: the spider goes to eat and its starting zone is
// off; without meat the plate only says it is empty.
TEST(HouseSpider, MeatOnThePlateSendsItToEat) {
    for (bool meat : {false, true}) {
        SCOPED_TRACE(meat ? "meat in the hand" : "empty hand");
        Attic a;
        ASSERT_TRUE(a.ok());
        auto* pu = a.player->getComponent<PickUp>();
        SceneObject* plate = a.e.find("spiderPlate");
        ASSERT_TRUE(pu && plate);
        pu->havemeat = meat;
        pu->pickUp = true;
        // The plate answers true with an empty hand as well: the press counts as handled even when
        // nothing is placed.
        EXPECT_TRUE(useSpiderPlate(*pu, plate->tag(), *plate));
        EXPECT_EQ(a.spider->foodTime, meat);
        EXPECT_EQ(a.active("meatOnPlate"), meat);
        EXPECT_EQ(a.active("spiderTrigger1"), !meat);
        // False in both passes: the meat was taken from the hand, or was never there.
        EXPECT_FALSE(pu->havemeat);
        // The pointer test makes a missing text count as not showing, which fails the empty-hand
        // pass instead of crashing it.
        EXPECT_EQ(pu->emptyPlateText && pu->emptyPlateText->activeSelf(), !meat);
    }
}
