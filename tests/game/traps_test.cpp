// The traps: what springs a bear trap and what follows, getting out of one with the remove button,
// the blood overlays' fading, the guillotine and the blast, on a small world built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/EnemyEye.h"
#include "engine/anim_clip.h"
#include "engine/animation_module.h"
#include "engine/clip_player.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "player/FPSControllerNEW.h"
#include "player/playerCrawl.h"
#include "player/playerInBeartrap.h"
#include "run/endDay.h"
#include "run/playerCaught.h"
#include "traps/BearTrap.h"
#include "traps/deadlyTraps.h"
#include "traps/removeTrap.h"

using namespace eng;

namespace {

// The step of every frame run by the rig. The time tolerances in the tests below are a few of
// these steps wide.
constexpr double kDt = 0.02;
using K = InputEvent::Kind;

// The small world the tests share: a floor, the enemy and her eye, the overlays, the player with
// his controls, the remove button with its ray, and one armed trap at the origin. The engine owns
// all the objects and the raw pointers only point into it.
struct TrapRig {
    Engine e;
    EnemyAIVorla* ai = nullptr;
    EnemyEye* eye = nullptr;
    playerInBeartrap* overlays = nullptr;
    Image* stuck = nullptr;
    Image* hit = nullptr;
    Image* bitten = nullptr;
    SceneObject* player = nullptr;
    SceneObject* head = nullptr;
    CharacterCapsule* capsule = nullptr;
    FPSControllerNEW* move = nullptr;
    openDoors* doors = nullptr;
    playerCrawl* crawl = nullptr;
    SceneObject* joystick = nullptr;
    SceneObject* crouchButton = nullptr;
    SceneObject* bedButtons = nullptr;
    seeBearTrap* see = nullptr;
    removeBeartrap* remove = nullptr;
    Image* button = nullptr;
    Image* bar = nullptr;
    PrefabRef marker;
    // A Ref rather than a raw pointer, because tests ask whether the trap still exists: it reads
    // as false once the trap has been destroyed.
    Ref<BearTrap> trap;

    // Overlays start inactive and fully transparent, so a visible one in a test was shown by the
    // code under test.
    static Image* overlay(Engine& e, SceneObject& canvas, const char* name) {
        SceneObject& o = e.createObject(name, &canvas);
        o.addComponent<UiRect>();
        auto* img = o.addComponent<Image>();
        img->color.a = 0;
        o.setActive(false);
        return img;
    }

    TrapRig() {
        installSimModules(e);
        SceneObject& floor = e.createObject("Golv");
        floor.setTag("golv");
        floor.setPosition({0, -0.5f, 0});
        // The box is 1 thick and centred at -0.5, which puts the top of the floor at y = 0.
        floor.addComponent<BoxCollider>()->size = {20, 1, 20};
        // The enemy and her eye.
        SceneObject& v = e.createObject("VorlaParent");
        v.setPosition({8, 0, 8});
        ai = v.addComponent<EnemyAIVorla>();
        // With the enemy and her eye disabled, her own behaviour can't change the flags and ranges
        // that a trap sets, and the tests can read them as the trap left them.
        ai->setEnabled(false);
        SceneObject& eyeObj = e.createObject("VorlaEye", &v);
        eye = eyeObj.addComponent<EnemyEye>();
        eye->setEnabled(false);
        // A starting range unlike the 200 a catch sets, so that both the change and its absence
        // can be seen.
        eye->seeRange = 30;
        // The overlays on the game controller.
        SceneObject& canvas = e.createObject("Canvas");
        canvas.addComponent<Canvas>();
        stuck = overlay(e, canvas, "bloodScreenStuck");
        hit = overlay(e, canvas, "bloodScreenHit");
        bitten = overlay(e, canvas, "bloodScreenBiten");
        SceneObject& gc = e.createObject("GameController");
        overlays = gc.addComponent<playerInBeartrap>();
        overlays->bloodScreen = stuck;
        overlays->bloodScreenTexture = &stuck->object();
        overlays->bloodScreenHit = hit;
        overlays->bloodScreenHitTexture = &hit->object();
        overlays->bloodScreenBiten = bitten;
        overlays->bloodScreenBitenTexture = &bitten->object();
        // The player, a few metres from the trap.
        player = &e.createObject("Player");
        player->setTag("Player");
        // Half of the 2.76 capsule height, so his feet are on the floor. At 4 m he is well outside
        // the trap's volume, and nothing catches him until a test asks for it.
        player->setPosition({0, 1.38f, 4});
        capsule = player->addComponent<CharacterCapsule>();
        capsule->radius = 0.4f;
        capsule->setHeight(2.76f);
        move = player->addComponent<FPSControllerNEW>();
        move->setEnabled(false);  // only its speeds are read here
        // Sets the walking speeds 5, 4 and 5, which controlsBack() later takes as the sign that he
        // is free.
        move->standingSpeeds();
        doors = player->addComponent<openDoors>();
        doors->setEnabled(false);
        head = &e.createObject("playerHead", player);
        head->setLocalPosition({0, 0.4f, 0});
        e.createObject("Main Camera", head);
        // The controls the trap takes away.
        joystick = &e.createObject("joystick", &canvas);
        crouchButton = &e.createObject("crouchButton", &canvas);
        crawl = crouchButton->addComponent<playerCrawl>();
        // Starts as true so that a catch has something to clear.
        crawl->PlayerHukarSig = true;
        bedButtons = &e.createObject("allBedButtons", &canvas);
        // The remove ray looks straight down at the trap; the button sits bottom middle.
        SceneObject& ray = e.createObject("seeTrapRay");
        ray.setPositionAndRotation({0, 2.5f, 0}, quatFromEuler(Vec3(90, 0, 0)));
        SceneObject& buttonObj = e.createObject("trapButton", &canvas);
        auto* rect = buttonObj.addComponent<UiRect>();
        // Both anchors are the bottom middle of the canvas, so the position and size below are
        // plain offsets. The button reaches 70 to each side of its centre: the touch tests count
        // 30 as on it and 400 as off it.
        rect->anchorMin = rect->anchorMax = {0.5f, 0};
        rect->anchoredPosition = {0, 160};
        rect->sizeDelta = {140, 140};
        button = buttonObj.addComponent<Image>();
        // Starts hidden, so an enabled button means that the ray has found a trap that holds the
        // player.
        button->setEnabled(false);
        SceneObject& barObj = e.createObject("removeBar", &canvas);
        barObj.addComponent<UiRect>();
        bar = barObj.addComponent<Image>();
        see = ray.addComponent<seeBearTrap>();
        see->button = button;
        see->removeBar = bar;
        see->SeeRay = &ray;
        see->player = player;
        see->joystick = joystick;
        see->crawlButton = crouchButton;
        see->allBedButtons = bedButtons;
        remove = buttonObj.addComponent<removeBeartrap>();
        remove->removeBar = bar;
        remove->rayHolder = &ray;
        // The noise marker's template.
        SceneObject& tmpl = e.createObject("TempNavObjects");
        tmpl.setPosition({50, 0, 50});
        // The template keeps its bare name. Markers are counted by the name with "(Clone)", so the
        // template itself is never counted.
        marker = std::make_shared<Prefab>(Prefab{"TempNavObjects", &tmpl});
        trap = makeTrap();
        // Gives the components their first frames before a test touches anything.
        frames(2);
    }

    // Builds an armed trap with two boxes: a thin solid one that rests on the floor, and a larger
    // trigger volume that notices what comes near. The rig keeps the first trap in its trap
    // member; a test that wants more calls this again and holds the result itself.
    BearTrap* makeTrap(Vec3 at = {0, 0.1f, 0}) {
        SceneObject& t = e.createObject("BearTrap(Clone)");
        t.setPosition(at);
        t.addComponent<Body>()->mass = 3;
        t.addComponent<BoxCollider>()->size = {0.5f, 0.06f, 0.5f};
        auto* volume = t.addComponent<BoxCollider>();
        volume->size = {0.9f, 0.6f, 0.9f};
        volume->isTrigger = true;
        t.addComponent<ClipPlayer>()->playAutomatically = false;
        auto* bt = t.addComponent<BearTrap>();
        bt->spawnObject = marker;
        // The lifetime in seconds of a trap that nothing springs; the tests overwrite it where
        // they need a short one.
        bt->timer = 120;
        return bt;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(kDt);
    }
    // Rounds to the nearest frame, so a quotient just below a whole number doesn't lose a frame.
    void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }
    Input& in() { return *e.module<Input>(); }
    Vec2 buttonCentre() { return button->object().getComponent<UiRect>()->screenRect().center(); }
    // Only queues the event; the button notices it in a later frame. A finger stays down until its
    // own TouchUp, so a hold needs one event and the frames that follow, and the lift must use the
    // same finger number.
    void touch(K kind, Vec2 at, int finger = 1) { in().feed({kind, finger, "", at.x, at.y}); }
    // Counts markers with exactly this name. One that has been renamed with "Old" at the end is no
    // longer included.
    int markers() { return static_cast<int>(e.findAllNamed("TempNavObjects(Clone)").size()); }
    /// An object of this tag touching the trap's volume.
    Collider& thing(const std::string& tag) {
        SceneObject& o = e.createObject("thing " + tag);
        o.setTag(tag);
        // Far from the trap, so physics never reports a contact. The tests hand the returned
        // collider to onTriggerEnter themselves.
        o.setPosition({30, 5, 30});
        return *o.addComponent<BoxCollider>();
    }
    // Reports the player's capsule to the trap directly, without moving him there, so the catch
    // happens at a known moment.
    void catchPlayer() { trap->onTriggerEnter(*capsule); }
    // True only when everything a catch takes away is back: the three control objects are active
    // and the speeds are at their standing values.
    bool controlsBack() const {
        return joystick->activeSelf() && crouchButton->activeSelf() && bedButtons->activeSelf() &&
               move->forwardSpeed == 5 && move->backwardSpeed == 4 && move->sidestepSpeed == 5;
    }
};

// --- what springs a trap ------------------------------------------------------------------------

TEST(BearTrap, WhatSpringsItAndWhatFollows) {
    enum class By { Player, PlayerInHole, Item, Shot, Floor, Her };
    struct Row {
        const char* what;
        By by;
        bool snapped;
        bool caught;
        float lifetime;  // the timer just after (the template's 120 when nothing sprang it)
        int markers;
    };
    // Whatever springs the trap calls her with one marker; only the lifetime differs. An item
    // leaves 20 s, a shot or a crawling player 10 s, and a trap that holds him keeps its 120. The
    // floor and she herself must leave it armed.
    const Row rows[] = {
        {"the player walks in: caught, held, she is called", By::Player, true, true, 120, 1},
        {"crawling through a hole over it: springs without him", By::PlayerInHole, true, false, 10, 1},
        {"a dropped item: springs, calls her, goes 20 s later", By::Item, true, false, 20, 1},
        {"a shot: springs at its next frame", By::Shot, true, false, 10, 1},
        {"landing on the floor: nothing springs", By::Floor, false, false, 120, 0},
        {"she walks over it: nothing", By::Her, false, false, 120, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TrapRig rig;
        rig.ai->playerInHole = r.by == By::PlayerInHole;
        // She starts in the middle of a search with 5 s on its timer, so the test can see that a
        // snap ends the search and resets the timer, and that the other cases leave both alone.
        rig.ai->VorlaSearching = rig.ai->startTimerSearch = true;
        rig.ai->timerSearch = 5;
        switch (r.by) {
            case By::Player:
            case By::PlayerInHole: rig.catchPlayer(); break;
            case By::Item: rig.trap->onTriggerEnter(rig.thing("vas")); break;
            case By::Shot: rig.trap->shot(); break;
            case By::Floor: rig.trap->onTriggerEnter(rig.thing("golv")); break;
            case By::Her: rig.trap->onTriggerEnter(rig.thing("vorla")); break;
        }
        // A shot only takes effect in the next frame. The frame also lets a running lifetime lose
        // 0.02 s, which the 0.1 tolerance below covers.
        rig.frames(1);
        EXPECT_EQ(rig.trap->beartrapOn, r.snapped);
        EXPECT_EQ(rig.trap->playerStuck, r.caught);
        EXPECT_NEAR(rig.trap->timer, r.lifetime, 0.1f);
        EXPECT_EQ(rig.markers(), r.markers);
        EXPECT_EQ(rig.ai->vorlaHearObject, r.snapped);
        EXPECT_EQ(rig.ai->VorlaSearching, !r.snapped);
        EXPECT_FLOAT_EQ(rig.ai->timerSearch, r.snapped ? 0 : 5);
        // A sprung trap no longer moves with physics, while an armed one still does.
        EXPECT_EQ(rig.trap->getComponent<Body>()->isKinematic, r.snapped);
        // The tag sets a trap that holds the player apart from one that merely snapped.
        EXPECT_EQ(rig.trap->object().tag(), r.caught ? "BearTrapActivated" : "Untagged");
        // Held: he cannot move, crouch or hide; he stands a little lower, upright; she sees him
        // from anywhere; the stuck overlay shows.
        EXPECT_EQ(rig.move->forwardSpeed, r.caught ? 0 : 5);
        EXPECT_EQ(rig.joystick->activeSelf(), !r.caught);
        EXPECT_EQ(rig.crouchButton->activeSelf(), !r.caught);
        EXPECT_EQ(rig.bedButtons->activeSelf(), !r.caught);
        // Held, he is 0.45 shorter, and his head is set to a fixed height whatever it was before.
        EXPECT_FLOAT_EQ(rig.capsule->height, r.caught ? 2.31f : 2.76f);
        EXPECT_EQ(rig.head->localPosition(), r.caught ? Vec3(0, 0.786f, 0) : Vec3(0, 0.4f, 0));
        EXPECT_EQ(rig.crawl->PlayerHukarSig, !r.caught);
        EXPECT_FLOAT_EQ(rig.eye->seeRange, r.caught ? 200 : 30);
        EXPECT_EQ(rig.stuck->object().activeSelf(), r.caught);
    }
}

TEST(BearTrap, ItNeverCatchesTwiceAndOnlyAHeldTrapOutlivesItsLifetime) {
    {
        TrapRig rig;  // sprung by an item: the player walking in later is not caught
        rig.trap->onTriggerEnter(rig.thing("hammer"));
        // No frame passes between the two, so the item's snap must disarm the trap at once and not
        // at the next frame.
        rig.catchPlayer();
        EXPECT_FALSE(rig.trap->playerStuck);
        EXPECT_EQ(rig.move->forwardSpeed, 5);
        // 19.9 s and then 0.2 s more bracket the 20 s lifetime: still there just before it, gone
        // just after.
        rig.seconds(19.9);
        EXPECT_TRUE(rig.trap);
        rig.seconds(0.2);
        EXPECT_FALSE(rig.trap) << "gone 20 s after the item sprang it";
    }
    {
        TrapRig rig;  // armed, nothing sprang it: gone when its lifetime runs out
        rig.trap->timer = 1;
        rig.seconds(1.1);
        EXPECT_FALSE(rig.trap);
    }
    {
        TrapRig rig;  // holding the player: never goes on its own
        rig.trap->timer = 1;
        rig.catchPlayer();
        // A free trap with 1 s left would be long gone after 30 s. Here the timer must stand at 1,
        // and the single marker shows that a held trap doesn't keep calling her.
        rig.seconds(30);
        ASSERT_TRUE(rig.trap);
        EXPECT_FLOAT_EQ(rig.trap->timer, 1);
        EXPECT_EQ(rig.markers(), 1);
    }
}

// Follows the marker's names over three snaps. The first makes a current marker. The second
// renames it with "Old" and makes a new current one. A snap that finds an old marker and no
// current one removes the old and makes none.
TEST(BearTrap, ASecondSnapMakesTheCurrentMarkerOldAndAThirdRemovesTheOld) {
    TrapRig rig;
    rig.trap->shot();
    rig.frames(1);
    EXPECT_EQ(rig.markers(), 1);
    BearTrap* second = rig.makeTrap({5, 0.1f, 0});
    // Lets the new trap have a first frame of its own before it is shot.
    rig.frames(1);
    second->shot();
    rig.frames(1);
    EXPECT_EQ(rig.markers(), 1);
    EXPECT_EQ(rig.e.findAllNamed("TempNavObjects(Clone)Old").size(), 1u);
    BearTrap* third = rig.makeTrap({-5, 0.1f, 0});
    rig.frames(1);
    EXPECT_EQ(rig.markers(), 1);
    // Renaming the current marker hides it from the search by name, so the third snap finds only
    // the old one.
    rig.e.find("TempNavObjects(Clone)")->setName("somewhere else");
    third->shot();
    rig.frames(1);
    EXPECT_EQ(rig.e.findAllNamed("TempNavObjects(Clone)Old").size(), 0u) << "the old one goes, none appears";
    EXPECT_EQ(rig.markers(), 0);
}

TEST(BearTrap, TheNightmareTrapBreathesUntilItSnaps) {
    TrapRig rig;
    // Registers an empty looping clip of 1 s under the name the trap plays, so the test needs no
    // content on disk.
    auto clip = [&](const char* name) {
        auto c = std::make_shared<AnimationClip>();
        c->name = name;
        c->length = 1;
        c->wrap = WrapMode::Loop;
        rig.e.module<AnimationModule>()->addClip(c);
    };
    clip("Beartrap");
    clip("BeartrapLive");
    // This is the trap's clip player; the person is rig.player.
    auto* player = rig.trap->getComponent<ClipPlayer>();
    player->clips = {"Beartrap", "BeartrapLive"};
    rig.trap->object().addComponent<organicBeartrap>();
    // 1.9 s and then 0.2 s more bracket the start of the breathing at about 2 s.
    rig.seconds(1.9);
    EXPECT_FALSE(player->isPlaying("BeartrapLive"));
    rig.seconds(0.2);
    EXPECT_TRUE(player->isPlaying("BeartrapLive"));
    // The snap has to stop the breathing clip and start the other one, not play both.
    rig.trap->onTriggerEnter(rig.thing("book"));
    rig.frames(1);
    EXPECT_FALSE(player->isPlaying("BeartrapLive"));
    EXPECT_TRUE(player->isPlaying("Beartrap"));
}

// --- getting out ----------------------------------------------------------------------------------

// Frames from the first held frame until the trap is gone, following a timeline of holds (+) and
// releases (−) in seconds; −1 if it never went.
struct Step {
    bool hold;
    double seconds;
};

TEST(RemoveTrap, HoldingTheButtonFreesHimAfterTwoSecondsOfFill) {
    struct Row {
        const char* what;
        std::vector<Step> steps;
        double freedAfterLast;  // seconds into the last step, −1: still held at its end
        float barAtEnd;
    };
    // In the last row 1 s of holding fills 0.5 and 0.26 s of rest drains it to 0.24. The missing
    // 0.76 takes 1.52 s at 0.5 a second, and with a frame for the trap to go that gives about
    // 1.54. In the second row 1.9 s of holding stop at 0.95. A freed player's bar is back at 0.
    const Row rows[] = {
        {"a 2 s hold", {{true, 2.1}}, 2.0, 0},
        {"1.9 s is not enough", {{true, 1.9}}, -1, 0.95f},
        // The bar fills at 0.5 a second and drains at 1: a second's hold is gone after half a second's rest.
        {"hold 1 s, release 0.5 s, hold again", {{true, 1}, {false, 0.5}, {true, 2.1}}, 2.0, 0},
        {"hold 1 s, release 0.25 s, hold again", {{true, 1}, {false, 0.26}, {true, 1.7}}, 1.54, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TrapRig rig;
        rig.catchPlayer();
        // The trap must hold him before the ray can find it and show the button. Both are
        // asserted, since a touch on a hidden button would test nothing.
        rig.frames(2);
        ASSERT_TRUE(rig.button->enabled()) << "the ray sees the trap that holds him";
        ASSERT_TRUE(rig.remove->seeTrap);
        double freedAt = -1;
        for (size_t i = 0; i < r.steps.size(); ++i) {
            const Step& s = r.steps[i];
            // One event starts each step and its effect lasts through the step's frames, because
            // the finger stays where it was last reported.
            rig.touch(s.hold ? K::TouchDown : K::TouchUp, rig.buttonCentre());
            const int n = static_cast<int>(s.seconds / kDt + 0.5);
            for (int f = 0; f < n; ++f) {
                rig.frames(1);
                // Only the last step records the moment. A trap that went too early would be noted
                // at that step's first frame, 0.02, and fail the comparison below.
                if (!rig.trap && freedAt < 0 && i + 1 == r.steps.size()) freedAt = (f + 1) * kDt;
            }
        }
        if (r.freedAfterLast < 0) {
            EXPECT_TRUE(rig.trap);
            EXPECT_FALSE(rig.controlsBack());
        } else {
            // One frame for the button to tell the ray, one for the trap to go.
            EXPECT_NEAR(freedAt, r.freedAfterLast, 0.05);
            EXPECT_TRUE(rig.controlsBack());
            EXPECT_FLOAT_EQ(rig.capsule->height, 2.76f);
            // With the trap gone the ray has nothing to show, so the button hides again.
            EXPECT_FALSE(rig.button->enabled());
        }
        EXPECT_NEAR(rig.bar->fillAmount(), r.barAtEnd, 0.03f);
    }
}

// What counts is where the finger is now, not where it went down: sliding off stops the removal
// although the finger is still down, and sliding on from outside starts it.
TEST(RemoveTrap, TheButtonCountsOnlyWhileAFingerIsDownOnItThisFrame) {
    struct Row {
        const char* what;
        Vec2 down, then;  // offsets from the button's centre
        K how;            // what the finger does after its first frames on the button
        bool pressedAfter;
    };
    const Row rows[] = {
        {"held still on it", {0, 0}, {0, 0}, K::TouchMove, true},
        {"moving about on it", {0, 0}, {30, -20}, K::TouchMove, true},
        {"slid off it, still down", {0, 0}, {400, 0}, K::TouchMove, false},
        {"lifted on it", {0, 0}, {0, 0}, K::TouchUp, false},
        {"slid off and lifted outside", {0, 0}, {400, 0}, K::TouchUp, false},
        {"down outside, slid onto it", {400, 0}, {0, 0}, K::TouchMove, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TrapRig rig;
        rig.catchPlayer();
        rig.frames(2);
        const Vec2 c = rig.buttonCentre();
        rig.touch(K::TouchDown, c + r.down);
        // Half a second on the button fills the bar to about 0.25, enough that it can still be
        // seen draining at the end of the row.
        rig.seconds(0.5);
        // A finger that lifts outside has to slide there first. The extra frame lets the button
        // see it leave before the lift arrives.
        if (r.how == K::TouchUp && r.then != Vec2(0, 0)) {
            rig.touch(K::TouchMove, c + r.then);
            rig.frames(1);
        }
        rig.touch(r.how, c + r.then);
        // Two frames, because the button first updates its own PressButton and then passes it on
        // to the ray's destroyTrap.
        rig.frames(2);
        const float bar = rig.bar->fillAmount();
        EXPECT_EQ(rig.remove->PressButton, r.pressedAfter);
        EXPECT_EQ(rig.see->destroyTrap, r.pressedAfter);
        // Compares two readings 0.2 s apart, so the direction of the bar is tested and not its
        // level. The small tolerance lets a bar that is already empty stay at 0.
        rig.seconds(0.2);
        if (r.pressedAfter)
            EXPECT_GT(rig.bar->fillAmount(), bar);
        else
            EXPECT_LT(rig.bar->fillAmount(), bar + 1e-6f) << "the bar drains once the finger is off";
    }
}

TEST(RemoveTrap, ARemovalDoesNotGiveTheControlsBackDuringACapture) {
    enum class Capture { HerGrab, CaughtSequence };
    for (Capture c : {Capture::HerGrab, Capture::CaughtSequence}) {
        SCOPED_TRACE(c == Capture::HerGrab ? "her grab has begun" : "the caught sequence holds him");
        TrapRig rig;
        rig.catchPlayer();
        rig.frames(2);
        rig.touch(K::TouchDown, rig.buttonCentre());
        // The bar stands at about 0.75, so another half second would free him if no capture had
        // begun.
        rig.seconds(1.5);
        // The two stages of a capture are known from different places: the grab from a flag on the
        // enemy, the caught sequence from one on the player's door component. Either alone must
        // block the removal.
        if (c == Capture::HerGrab)
            rig.ai->playerGetCaught = true;
        else
            rig.doors->playerTaken = true;
        // The finger stays down through these 2 s, four times what the bar still needed.
        rig.seconds(2);
        EXPECT_TRUE(rig.trap) << "the trap stays until the morning clears it";
        EXPECT_FALSE(rig.joystick->activeSelf());
        EXPECT_EQ(rig.move->forwardSpeed, 0);
    }
}

// A held trap may go without the button, by the day's clearing. Its removal must still undo the
// catch, or he would start the next day with the lowered capsule.
TEST(RemoveTrap, TheMorningLetsAPlayerCaughtWhileHeldStandUpright) {
    TrapRig rig;
    rig.head->setLocalPosition({0, 0.016f, 0});  // he was crouching when he walked in
    rig.catchPlayer();
    rig.frames(1);
    ASSERT_FLOAT_EQ(rig.capsule->height, 2.31f);
    // The head now has neither its crouching nor its held height. The 0.786 expected below must
    // therefore be set outright; an offset added to either of them wouldn't give it.
    rig.head->setLocalPosition({0, 0.3f, 0});  // a capture clip moved the head meanwhile
    // A working list that the caller provides to the clearing function.
    std::vector<Ref<SceneObject>> scratch;
    dayend::destroyBeartraps(rig.e, scratch);  // the end of the day's clearing of the traps
    rig.frames(1);
    EXPECT_FALSE(rig.trap);
    EXPECT_FLOAT_EQ(rig.capsule->height, 2.76f);
    EXPECT_EQ(rig.head->localPosition(), Vec3(0, 0.786f, 0));
}

// --- the overlays ---------------------------------------------------------------------------------

TEST(BloodOverlays, EachShowsAtFullStrengthAndFadesOutAfterItsWait) {
    // The three overlays follow the same course, so a row names its parts by pointers to members:
    // the method that shows it, its image in the rig and the flag that is set while it fades. The
    // hit overlay comes 0.8 s late; each of them begins to fade 3 s after it appears.
    struct Row {
        const char* what;
        void (playerInBeartrap::*show)();
        Image* TrapRig::*image;
        bool playerInBeartrap::*fading;
        double shownAt;   // the overlay's object comes on
        double fadingAt;  // its fade begins
    };
    const Row rows[] = {
        {"stuck", &playerInBeartrap::playerStuck, &TrapRig::stuck, &playerInBeartrap::bloodON, 0, 3},
        {"hit", &playerInBeartrap::playerHit, &TrapRig::hit, &playerInBeartrap::bloodHitON, 0.8, 3.8},
        {"bitten", &playerInBeartrap::playerBiten, &TrapRig::bitten, &playerInBeartrap::bloodBitenON, 0, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TrapRig rig;
        Image* img = rig.*r.image;
        // The second round uses the same rig, so the overlay starts with the low alpha its first
        // fade left behind. Showing it again has to restore full strength.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first" : "again, after the first faded");
            (rig.overlays->*r.show)();
            double t = 0;
            double on = -1, fading = -1, off = -1;
            // The 8 s limit ends the loop if an overlay never goes. The slowest should be gone
            // before 5.8 s, 3.8 s of waiting and at most 2 s of fading.
            while (t < 8 && off < 0) {
                rig.frames(1);
                t += kDt;
                if (on < 0 && img->object().activeSelf()) {
                    on = t;
                    // Showing makes it fully visible, whatever an earlier fade left.
                    EXPECT_FLOAT_EQ(img->drawColor().a, 1);
                }
                // Read in the same frame as the image, so all three times are frame ends. The
                // first possible one is 0.02, which is why the expectations below add one step.
                if (fading < 0 && rig.overlays->*r.fading) fading = t;
                if (on >= 0 && off < 0 && !img->object().activeSelf()) off = t;
            }
            EXPECT_NEAR(on, r.shownAt + kDt, 0.03);
            EXPECT_NEAR(fading, r.fadingAt + kDt, 0.03);
            // Renewed each frame from where it is, the fade to 0 over 0.8 s falls below 0.1 in about 1.8 s.
            EXPECT_GT(off - fading, 1.6);
            EXPECT_LT(off - fading, 2.0);
            // The flag must be clear at the end, or the next showing would begin to fade at once.
            EXPECT_FALSE(rig.overlays->*r.fading);
        }
    }
}

// --- the guillotine -------------------------------------------------------------------------------

TEST(Guillotine, TheBladeSplitsAPlacedMelonCallsHerAndFreesTheLeverAgain) {
    enum class Markers { None, Current, Old };
    struct Row {
        const char* what;
        bool melonPlaced;
        Markers before;
        int currentAfter, oldAfter, oldAfterHalfASecond;
    };
    // The rows try the marker rules on the guillotine. With no marker it makes one. A current
    // marker turns old, a new one appears beside it, and the old one is gone half a second later.
    // An old marker alone is removed straight away and nothing takes its place.
    const Row rows[] = {
        {"melon placed, no marker: split, a new marker", true, Markers::None, 1, 0, 0},
        {"no melon, a current marker: it goes old and half a second later away", false, Markers::Current, 1, 1, 0},
        {"an old marker only: it goes at once, none appears", false, Markers::Old, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TrapRig rig;
        SceneObject& spak = rig.e.createObject("giljotinSpak");
        // The tag is what makes the lever usable: the chop replaces it with "Untagged" and it is
        // given back later.
        spak.setTag("giljotinspak");
        SceneObject& melon = rig.e.createObject("giljotinMelon");
        SceneObject& split = rig.e.createObject("deladMelon");
        SceneObject& key = rig.e.createObject("keyShow");
        split.setActive(false);
        key.setActive(false);
        SceneObject& foot = rig.e.createObject("giljotinTrigger");
        foot.setPosition({20, 0.5f, 20});
        auto* g = foot.addComponent<giljotinTrigger>();
        g->spak = &spak;
        g->melon = &melon;
        g->deladMelon = &split;
        g->keyShow = &key;
        g->meloninPlace = r.melonPlaced;
        g->spawnObject = rig.marker;
        // Made by hand under the names the trigger looks for, as if an earlier noise had left
        // them.
        if (r.before == Markers::Current) rig.e.createObject("TempNavObjects(Clone)");
        if (r.before == Markers::Old) rig.e.createObject("TempNavObjects(Clone)Old");
        rig.frames(1);
        // A collider that isn't the blade comes first, and the lever's tag must survive it.
        g->onTriggerEnter(rig.thing("Untagged"));
        EXPECT_EQ(spak.tag(), "giljotinspak") << "only the blade counts";
        // Set after the wrong collider has been tried, so the 0 found below can only come from the
        // blade.
        rig.ai->timerSearch = 5;
        g->onTriggerEnter(rig.thing("giljotinklinga"));
        EXPECT_EQ(spak.tag(), "Untagged");
        // With a melon in place the whole one disappears, and the split one and the key appear.
        // Without it the three stay as they were, though the chop still makes its noise.
        EXPECT_EQ(melon.activeSelf(), !r.melonPlaced);
        EXPECT_EQ(split.activeSelf(), r.melonPlaced);
        EXPECT_EQ(key.activeSelf(), r.melonPlaced);
        // Cleared in every case, so a later chop without a new melon splits nothing.
        EXPECT_FALSE(g->meloninPlace);
        EXPECT_TRUE(rig.ai->vorlaHearObject);
        EXPECT_FLOAT_EQ(rig.ai->timerSearch, 0);
        rig.frames(1);
        EXPECT_EQ(rig.markers(), r.currentAfter);
        EXPECT_EQ(rig.e.findAllNamed("TempNavObjects(Clone)Old").size(), size_t(r.oldAfter));
        // With the frame before it, 0.52 s have passed since the chop, just over the old marker's
        // half second.
        rig.seconds(0.5);
        EXPECT_EQ(rig.e.findAllNamed("TempNavObjects(Clone)Old").size(), size_t(r.oldAfterHalfASecond));
        // Now 1.52 s after the chop and the lever is still locked. The 0.2 s that follow lead to
        // 1.72 s, so the two checks bracket 1.6 s.
        rig.seconds(1.0);
        EXPECT_EQ(spak.tag(), "Untagged");
        rig.seconds(0.2);
        EXPECT_EQ(spak.tag(), "giljotinspak") << "the lever can be pulled again 1.6 s after the chop";
    }
}

// --- the blast ------------------------------------------------------------------------------------

TEST(Explosion, TheBlastHitsOnceAndOnlyInItsFirstSecond) {
    struct Row {
        const char* what;
        const char* first;  // tag of what enters first
        double at;          // seconds after the blast
        const char* second;
        bool herHit, playerKilled;
    };
    // Her hit uses up the blast, so a player who enters after her is spared. Something without
    // either tag doesn't, and the player behind it is still killed. At 1.1 s the first second is
    // over and nobody is hit.
    const Row rows[] = {
        {"she is in the blast", "vorla", 0.5, "", true, false},
        {"the player is in the blast", "Player", 0.5, "", false, true},
        {"the player comes after the first second", "Player", 1.1, "", false, false},
        {"she was hit, then the player comes", "vorla", 0.3, "Player", true, false},
        {"something else first, then the player", "vas", 0.3, "Player", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TrapRig rig;
        // Both start as true because a hit on her clears them; the rows without a hit check that
        // they are left alone.
        rig.ai->spiderIsDead = rig.ai->playerHaveTeddy = true;
        auto* caught = rig.player->addComponent<playerCaught>();
        // Disabled so that only the flag set by the blast is tested, without the capture's own
        // updates running.
        caught->setEnabled(false);
        SceneObject& blast = rig.e.createObject("explosion");
        blast.addComponent<explodeTrigger>();
        // Gives the trigger its first frame before the row's waiting time is counted.
        rig.frames(1);
        rig.seconds(r.at);
        // Brings in a collider for the given tag: a new box on the enemy's object, the player's
        // own capsule, or an unrelated thing. An empty tag stands for nobody and does nothing.
        auto enter = [&](const std::string& tag) {
            if (tag.empty()) return;
            Collider& c = tag == "vorla"    ? *rig.ai->object().addComponent<BoxCollider>()
                          : tag == "Player" ? static_cast<Collider&>(*rig.capsule)
                                            : rig.thing(tag);
            rig.ai->object().setTag("vorla");
            blast.getComponent<explodeTrigger>()->onTriggerEnter(c);
        };
        enter(r.first);
        // Follows without a frame between, so a blast that is used up must refuse the second
        // collider at once.
        enter(r.second);
        rig.frames(1);
        EXPECT_EQ(rig.ai->hitByGun, r.herHit);
        EXPECT_EQ(rig.ai->spiderIsDead, !r.herHit);
        EXPECT_EQ(rig.ai->playerHaveTeddy, !r.herHit);
        EXPECT_EQ(caught->explodingPlayer, r.playerKilled);
        EXPECT_EQ(rig.stuck->object().activeSelf(), r.playerKilled) << "the stuck overlay comes with the blast";
    }
}

}  // namespace
