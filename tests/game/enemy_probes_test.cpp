// Her door probe (doors ahead of her by their tags, opened with the door's own clips) and her
// floor probe (stairs, floor and gravel under her), on the small house of enemy_rig.h.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "enemy_rig.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"

using namespace eng;
using enemy_rig::FixtureDoor;
using enemy_rig::Rig;

namespace {

// She stands at z = -10 facing +z with every waypoint straight ahead; a door 1.8 ahead of her
// probe's origin sits in her way.
Rig::Options straightAhead(int diff = 0) {
    // All sixteen waypoints share one point, so whichever waypoint is drawn her path stays the
    // same straight line along +z.
    Rig::Options o;
    o.settings[keys::DiffData] = diff;
    for (int k = 0; k < 16; ++k) o.waypoints.push_back({0, 0, 25});
    return o;
}
// Her doorRay sits 0.3 ahead of her root, at z = -9.7, which gives the 1.8 to the leaf's centre; y
// = 1.25 is half the leaf's 2.5 height, so the leaf stands on the floor at y = 0.
constexpr Vec3 kAhead{0, 1.25f, -7.9f};
constexpr Vec3 kBehind{0, 1.25f, -12.0f};

bool playing(SceneObject& door, const char* clip) { return MyHelper::IsPlaying(&door, clip); }

// She stands at her waypoints, facing a door that no controller opens: when she walks on she
// has nowhere to go, so the door stays in front of her probe.
Rig::Options atTheDoor() {
    // Every waypoint lies on her own starting spot, so even a freshly drawn target gives her no
    // path away from the door.
    Rig::Options o;
    o.vorlaAt = {0, 0, -10};
    for (int k = 0; k < 16; ++k) o.waypoints.push_back(o.vorlaAt);
    return o;
}
// Without a FixtureDoor the leaf keeps its tag and collider even when an open clip plays, so the
// probe goes on meeting the same door through every phase of the test.
SceneObject& shutDoor(Rig& rig, const char* tag) { return rig.door("Door", kAhead, tag); }

}  // namespace

TEST(EnemyDoorProbe, ClosedDoorsOpenAfterTwoSecondsOfStanding) {
    struct Row {
        const char* tag;
        const char* clip;
    };
    // Each closed tag must start its own clip; both doors carry the same set of clips, so a mix-up
    // would show as the expected clip not playing.
    for (const Row& row : {Row{"innerdoorClosed", "InnerdoorOpen"}, Row{"smalldoorClosed", "SmallDoorOpen"}}) {
        SCOPED_TRACE(row.tag);
        Rig rig(straightAhead());
        SceneObject& door = rig.door("Door", kAhead, row.tag);
        rig.run(1);
        EXPECT_TRUE(rig.ai->vorlaSeeDoor);
        EXPECT_FLOAT_EQ(rig.agent->speed, 0) << "she halts in front of it";
        // 1.9 s is 95 steps, so with the first step she has stood about 1.92 s, just short of the
        // 2 s limit.
        rig.seconds(1.9f);
        EXPECT_FALSE(playing(door, row.clip));
        EXPECT_EQ(rig.agent->velocity(), Vec3(0));
        EXPECT_TRUE(MyHelper::IsPlaying(rig.anim, "idle"));
        // Steps one at a time, for at most 0.2 s, and stops on the step the clip starts. That
        // tolerates rounding in the summed step times and lets the timer be read right after the
        // opening.
        for (int i = 0; i < 10 && !playing(door, row.clip); ++i) rig.run(1);
        ASSERT_TRUE(playing(door, row.clip)) << "opened at 2 s";
        EXPECT_FLOAT_EQ(rig.agent->speed, 1.2f) << "and walks on";
        // A timer that had merely run on would read about 2 here, so a value under 0.1 shows that
        // opening the door restarted it.
        EXPECT_LT(rig.ai->seeClosedDoorTimer, 0.1f);
    }
}

TEST(EnemyDoorProbe, LockedDoorIsRattledThenTriedThenGivenUp) {
    Rig rig(atTheDoor());
    SceneObject& door = shutDoor(rig, "innerdoorLocked");
    // The times below add up from this step: 0.5, 1.5, 3.9, 4.1, 9.9 and 10.1 s, each pair placed
    // on either side of a limit at 2, 4 or 10 s.
    rig.run(1);
    EXPECT_TRUE(rig.ai->vorlaSeeLockedDoor);
    rig.seconds(0.5f);
    EXPECT_TRUE(playing(door, "InnerdoorLocked")) << "the rattle";
    EXPECT_FLOAT_EQ(rig.agent->speed, 0);
    rig.seconds(1.0f);
    EXPECT_TRUE(playing(door, "InnerdoorLocked"));
    rig.seconds(2.4f);  // 3.9 s
    EXPECT_FALSE(playing(door, "InnerdoorOpen"));
    // The rattle clip lasts 1 s and does not loop, so one last started before 2 s has run out by 3
    // s, and silence here means no later restart.
    EXPECT_FALSE(playing(door, "InnerdoorLocked")) << "rattled only up to 2 s";
    rig.seconds(0.2f);  // 4.1 s
    EXPECT_TRUE(playing(door, "InnerdoorOpen")) << "tried from 4 s on";
    EXPECT_FLOAT_EQ(rig.agent->speed, 1.2f);
    // Set by hand so that giving up at 10 s has a heard noise to clear; otherwise the check below
    // would pass without proving anything.
    rig.ai->vorlaHearObject = true;
    rig.seconds(5.8f);  // 9.9 s
    EXPECT_TRUE(rig.ai->vorlaSeeLockedDoor);
    EXPECT_FALSE(rig.ai->stopSeeLockedDoor);
    rig.seconds(0.2f);
    EXPECT_FALSE(rig.ai->vorlaSeeLockedDoor);
    EXPECT_TRUE(rig.ai->stopSeeLockedDoor);
    EXPECT_FALSE(rig.ai->vorlaHearObject);
    // The drawn number maps two to one onto waypoints: 7 / 2 = 3.5 rounds up to Nav4, and 8 / 2 =
    // 4 gives Nav4 too. All waypoints share one place here, so only the name shows the new draw.
    EXPECT_EQ(rig.targetName(), "Nav" + std::to_string(static_cast<int>(std::ceil(rig.ai->number / 2))));
    // She ignores the locked door from now on ...
    rig.seconds(2);
    // The door is still shut, still tagged as locked and still in front of her, so the
    // stopSeeLockedDoor latch alone keeps the whole sequence from starting again.
    EXPECT_FALSE(rig.ai->vorlaSeeLockedDoor);
    EXPECT_TRUE(rig.ai->stopSeeLockedDoor);
    // ... until her way is clear.
    door.getComponent<BoxCollider>()->setEnabled(false);
    // With the collider off the probe no longer meets the leaf, and that is what releases the
    // latch; the tag was not touched.
    rig.run(2);
    EXPECT_FALSE(rig.ai->stopSeeLockedDoor);
}

TEST(EnemyDoorProbe, SaunaDoorHoldsHerThenSheWalksElsewhere) {
    Rig rig(atTheDoor());
    SceneObject& door = shutDoor(rig, "bastudoorLocked");
    rig.run(1);
    // This door shares the locked-door flag with the inner door above, but follows its own course:
    // no clip, and no lasting latch at the end.
    EXPECT_TRUE(rig.ai->vorlaSeeLockedDoor);
    rig.seconds(3.8f);
    EXPECT_FLOAT_EQ(rig.agent->speed, 0);
    rig.seconds(0.3f);
    EXPECT_FLOAT_EQ(rig.agent->speed, 1.2f) << "from 4 s she tries to walk on";
    rig.seconds(5.7f);  // 9.9 s
    EXPECT_GT(rig.ai->seeClosedDoorTimer, 9.8f);
    rig.ai->vorlaHearObject = true;
    rig.seconds(0.2f);
    EXPECT_LT(rig.ai->seeClosedDoorTimer, 0.2f) << "at 10 s she gave up and drew a new waypoint";
    EXPECT_FALSE(rig.ai->vorlaHearObject);
    EXPECT_FALSE(rig.ai->stopSeeLockedDoor) << "the sauna door is not given up for good";
    // The leaf owns all four clips, so none of them playing means she started none, not that the
    // door lacked them.
    for (const char* clip : {"InnerdoorOpen", "InnerdoorLocked", "SmallDoorOpen", "Garde1Open"})
        EXPECT_FALSE(playing(door, clip)) << clip;
}

TEST(EnemyDoorProbe, WardrobeOpensOnlyOnAHiddenPlayerSheHunts) {
    struct Row {
        const char* name;
        bool following, seesHim, hiding;
        bool opens;
    };
    const Row rows[] = {
        {"patrolling", false, false, true, false},
        {"hunting, sees him", true, true, true, false},
        {"hunting, lost him, he is not inside", true, false, false, false},
        {"hunting, lost him, he hides inside", true, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(straightAhead());
        SceneObject& door = rig.door("Wardrobe", kAhead, "garde1Closed");
        // Lets her start up first, so that the flags written next are not overwritten by her own
        // initial values.
        rig.run(1);
        rig.ai->vorlaIsFollow = rig.ai->huntPlayer = row.following;
        rig.ai->target = rig.nav[1];
        rig.ai->seePlayer = row.seesHim;
        rig.ai->playerHiding = row.hiding;
        // On the same line as the wardrobe, so that turning to hunt him keeps the door in front of
        // her probe.
        rig.playerObj->setPosition({0, 1.4f, 20});  // beyond the wardrobe
        rig.run(1);
        EXPECT_TRUE(rig.ai->vorlaSeeDoor);
        // Long enough to pass the 2 s pause at a door, yet well under the 6 s without sight after
        // which she would drop the hunt.
        rig.seconds(2.2f);
        EXPECT_EQ(playing(door, "Garde1Open"), row.opens);
        if (row.following) {
            // While she hunts, the give-up count runs exactly when she does not see him.
            EXPECT_EQ(rig.ai->seePlayerTimer, !row.seesHim);
        }
    }
}

TEST(EnemyDoorProbe, TeddyOrEngineKeepHerGoingUnlessSheSeesHim) {
    struct Row {
        const char* name;
        std::function<void(Rig&)> set;
        bool stops;
    };
    const Row rows[] = {
        {"nothing", [](Rig&) {}, true},
        {"teddy", [](Rig& r) { r.ai->playerHaveTeddy = true; }, false},
        {"engine", [](Rig& r) { r.ai->playerStartCar = true; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(straightAhead());
        rig.door("Door", kAhead, "innerdoorClosed");
        // Teddy and engine make the player her target. From his default corner he would pull her
        // aside, and the door would no longer be in her way.
        rig.playerObj->setPosition({0, 1.4f, 20});  // beyond the door
        row.set(rig);
        // 0.2 s is far below the 2 s after which she opens a door, so a speed above zero can't
        // come from an opened door.
        rig.run(10);
        EXPECT_TRUE(rig.ai->vorlaSeeDoor);
        if (row.stops) {
            EXPECT_FLOAT_EQ(rig.agent->speed, 0);
        } else {
            EXPECT_GT(rig.agent->speed, 0);
        }
    }
}

TEST(EnemyDoorProbe, OnPracticeNoDoorIsOpened) {
    Rig rig(straightAhead(4));
    SceneObject& door = rig.door("Door", kAhead, "innerdoorClosed");
    // Well past the 2 s pause, so on level 4 the closed door is not merely opened late but never
    // noticed at all.
    rig.seconds(5);
    EXPECT_FALSE(rig.ai->vorlaSeeDoor);
    EXPECT_FALSE(playing(door, "InnerdoorOpen"));
}

TEST(EnemyDoorProbe, SheOpensTheDoorsAheadAndWalksThroughNeverTheOneBehind) {
    Rig rig(straightAhead());
    // The controller is needed here: it takes the leaf's collider away after the swing, so she can
    // really walk through.
    SceneObject& ahead = rig.door("DoorAhead", kAhead, "innerdoorClosed", true);
    SceneObject& farther = rig.door("DoorFarther", {0, 1.25f, 5}, "smalldoorClosed", true);
    // FixtureDoor waits for the inner door's clip by default. Left so, it would never react to
    // SmallDoorOpen and this door would stay shut in her way.
    farther.getComponent<FixtureDoor>()->openClip = "SmallDoorOpen";
    farther.getComponent<FixtureDoor>()->openTag = "smalldoorOpen";
    SceneObject& behind = rig.door("DoorBehind", kBehind, "innerdoorClosed", true);
    // From z = -10 to z = 20 is 30 units, 25 s at 1.2 per second, plus a pause and a swing at each
    // door; 40 s leaves room to spare.
    rig.seconds(40);
    EXPECT_EQ(ahead.getComponent<FixtureDoor>()->opened, 1);
    EXPECT_EQ(farther.getComponent<FixtureDoor>()->opened, 1);
    EXPECT_EQ(behind.getComponent<FixtureDoor>()->opened, 0) << "the probe looks ahead only";
    EXPECT_EQ(behind.tag(), "innerdoorClosed");
    // She counts as arrived within 5 of the waypoint at z = 25, so she stops shortly after passing
    // z = 20.
    EXPECT_GT(rig.vorla->position().z, 20.0f) << "she walked through both doorways";
    EXPECT_FALSE(rig.ai->vorlaSeeDoor);
}

TEST(EnemyDoorProbe, ADoorOpenedByOthersDuringHerPauseLetsHerWalkOn) {
    Rig rig(straightAhead());
    SceneObject& door = rig.door("Door", kAhead, "innerdoorClosed");
    // Half of her 2 s pause, so the door is still shut and she has not yet played its clip.
    rig.seconds(1);
    ASSERT_FLOAT_EQ(rig.agent->speed, 0);
    // The player opens it: moving ("Untagged"), then out of the way.
    door.setTag("Untagged");
    // One step with the leaf still in front of her but under a tag that is neither closed nor
    // locked, as during a swing.
    rig.run(1);
    door.getComponent<BoxCollider>()->setEnabled(false);
    door.setTag("innerdoorOpen");
    rig.run(1);
    EXPECT_FALSE(rig.ai->vorlaSeeDoor);
    EXPECT_FLOAT_EQ(rig.agent->speed, 1.2f);
    rig.seconds(5);
    // 5 s at 1.2 takes her about 6 units, to roughly z = -4; the limit of -6 leaves a margin and
    // is still beyond the leaf at -7.9.
    EXPECT_GT(rig.vorla->position().z, -6.0f);
    // The pending opening was dropped: she would have played the clip 2 s after halting had the
    // pause gone on.
    EXPECT_FALSE(playing(door, "InnerdoorOpen"));
}

TEST(EnemyFloorProbe, StairsFloorAndGravelSetAttackDistanceAndFootsteps) {
    Rig rig(straightAhead());
    // Probe pieces off the house floor; the probe origin is moved over them one by one.
    SceneObject& stairs = rig.block("StairColliderC", {50, 0, 0}, {2, 1, 2});
    SceneObject& golv = rig.block("Golv", {50, 0, 5}, {2, 1, 2});
    golv.setTag("golv");
    SceneObject& gravel = rig.block("Gravel", {50, 0, 10}, {2, 1, 2});
    gravel.setTag("grus");
    SceneObject& board = rig.block("Board", {50, 0, 15}, {2, 1, 2});
    board.setTag("golv");
    SceneObject& probe = rig.e.createObject("probe");
    // A free object replaces the probe that hangs on her, so her own walking does not move it off
    // the pieces.
    rig.ai->checkGround = &probe;
    rig.run(1);
    struct Row {
        SceneObject* over;  // null: over nothing
        bool seeStairs;
        float attackDistance;
        bool walkGrus;
    };
    // The rows are one sequence on one rig and their order matters, because each surface changes
    // only its own part of the state. After gravel, the stairs keep walkGrus; over nothing all
    // stays; the board clears walkGrus but keeps seeStairs; only Golv resets both.
    const Row rows[] = {
        {&gravel, false, 4, true},    {&stairs, true, 4.5f, true},
        {nullptr, true, 4.5f, true},  {&board, true, 4.5f, false},  // a plank tagged floor is not the floor "Golv"
        {&gravel, true, 4.5f, true},  {&golv, false, 4, false},
        {&stairs, true, 4.5f, false}, {&golv, false, 4, false},
    };
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("row " + std::to_string(i++));
        // The blocks' tops are at y = 0.5, so the probe hangs 1.5 above them. The house floor ends
        // at 30, so (80, 80) has nothing below it.
        probe.setPosition(row.over ? row.over->position() + Vec3(0, 2, 0) : Vec3(80, 2, 80));
        rig.run(1);
        EXPECT_EQ(rig.ai->seeStairs, row.seeStairs);
        EXPECT_FLOAT_EQ(rig.ai->attackDistance, row.attackDistance);
        EXPECT_EQ(rig.steps->walkGrus, row.walkGrus);
    }
}

TEST(EnemyFloorProbe, FootstepsComeFromTheWalkClipOnTheRightSurface) {
    Rig rig(straightAhead());
    AudioModule& audio = *rig.e.module<AudioModule>();
    for (const char* n : {"board1", "board2", "gravel1"}) audio.addClip(AudioClip::silence(n, 0.2));
    rig.steps->footstepVorla = {"board1", "board2"};
    rig.steps->footstepGrusVorla = {"gravel1"};
    auto heard = [&]() {
        std::set<std::string> names;
        for (const Voice& v : audio.voices())
            if (v.clip) names.insert(v.clip->name());
        return names;
    };
    rig.seconds(3);  // walking: the "Walk" clip's footfalls call step
    ASSERT_TRUE(MyHelper::IsPlaying(rig.anim, "Walk"));
    std::set<std::string> boards;
    // Looks after every step for 3 s: a footstep clip lasts only 0.2 s, about ten steps, so a
    // single look could fall between two footfalls.
    for (int i = 0; i < 150; ++i) {
        rig.run(1);
        for (const std::string& n : heard()) boards.insert(n);
    }
    EXPECT_FALSE(boards.empty());
    EXPECT_EQ(boards.count("gravel1"), 0u);
    rig.steps->walkGrus = true;
    // Called directly with no step in between, because the next floor probe over the house floor
    // would set walkGrus back to false.
    rig.steps->step();
    EXPECT_EQ(heard().count("gravel1"), 1u);
}
