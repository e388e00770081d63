// The enemy's decisions on a small house built in code: chase speeds per level, the decision
// table of flags and level against destination and speed, the waypoint draw, patrol over a
// navigation mesh, waiting, searching, giving up, the teddy alarm, trap drops and the grab.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "enemy_rig.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"

using namespace eng;
using enemy_rig::Rig;

namespace {

// Her agent's speed over the ground and the playback speed of her Walk clip, which change together
// with the level.
struct Chase {
    float agent, clip;
};
// The chase pace of each stored level, written out independently of the game's table.
Chase chaseOf(int diff) {
    // Levels 0 and 4 share a pace, as do 3 and 5. Any other value, such as 6 or -1, gives zero for
    // both, so she picks a target but does not move.
    switch (diff) {
        case 0:
        case 4: return {4.3f, 2.0f};
        case 1: return {3.0f, 1.5f};
        case 2: return {5.0f, 2.7f};
        case 3:
        case 5: return {7.0f, 3.3f};
        default: return {0, 0};
    }
}

Rig::Options withDiff(int diff) {
    Rig::Options o;
    o.settings[keys::DiffData] = diff;
    return o;
}

// Two numbers share each waypoint: 1 and 2 give Nav1, 31 and 32 give Nav16. The division must stay
// in floating point, since 7 / 2 has to be 3.5 and round up to 4.
std::string waypointOf(float number) { return "Nav" + std::to_string(static_cast<int>(std::ceil(number / 2))); }

}  // namespace

TEST(EnemyAIVorla, ChaseSpeedsPerStoredLevel) {
    struct Row {
        bool stored;
        int diff;
        float agent, clip;
    };
    const Row rows[] = {
        {true, 0, 4.3f, 2.0f}, {true, 1, 3.0f, 1.5f}, {true, 2, 5.0f, 2.7f},
        {true, 3, 7.0f, 3.3f}, {true, 4, 4.3f, 2.0f},                          // practice chases at normal's pace
        {true, 5, 7.0f, 3.3f},                                                 // the never-stored 5 counts as extreme
        {true, 6, 0, 0},       {true, -1, 0, 0},      {false, 0, 4.3f, 2.0f},  // no stored value reads as normal
    };
    for (const Row& r : rows) {
        Rig::Options o;
        // An absent key is a case of its own, not the same as storing 0, though both must lead to
        // the same pace.
        if (r.stored) o.settings[keys::DiffData] = r.diff;
        Rig rig(o);
        // One step is enough for her to start up: read the level, find her references and draw the
        // first waypoint.
        rig.run(1);
        SCOPED_TRACE("DiffData " + std::to_string(r.diff) + (r.stored ? "" : " (absent)"));
        EXPECT_FLOAT_EQ(rig.ai->vorlasVarSpeed, r.agent);
        EXPECT_FLOAT_EQ(rig.ai->vorlasAnimSpeed, r.clip);
        // Holds even for the levels whose chase pace is zero, so an unknown level still leaves her
        // patrolling.
        EXPECT_FLOAT_EQ(rig.agent->speed, EnemyAIVorla::kPatrolSpeed) << "patrol pace is the same on every level";
        EXPECT_TRUE(rig.ai->waypointStart);
        EXPECT_EQ(rig.targetName(), waypointOf(rig.ai->number));
        // The rig leaves these references unset, so these checks show that she finds the player,
        // his camera, her agent, her clip player and the sixteen waypoints by herself.
        EXPECT_EQ(rig.ai->player.get(), rig.playerObj);
        EXPECT_EQ(rig.ai->playerPos.get(), rig.camera);
        EXPECT_EQ(rig.ai->navComponent.get(), rig.agent);
        EXPECT_EQ(rig.ai->animH.get(), rig.anim);
        for (int k = 1; k <= 16; ++k) EXPECT_EQ(rig.ai->navAt(k)->get(), rig.nav[k]);
    }
}

TEST(EnemyAIVorla, DecisionTableFlagsAndLevelToDestinationAndSpeed) {
    enum class Want { Patrol, Chase, Still };
    struct Row {
        const char* name;
        std::function<void(Rig&)> setup;
        const char* target;  // "" = the waypoint she had
        Want speed;
        bool hunts;
        bool practiceToo;  // the row behaves the same on practice
    };
    // The rows also fix the priorities. A noise gives the chase pace without starting a hunt,
    // sight beats a noise heard at the same time, and teddy or engine start a hunt without sight,
    // except on practice.
    const Row rows[] = {
        {"nothing heard or seen", [](Rig&) {}, "", Want::Patrol, false, true},
        {"heard an object: its marker",
         [](Rig& r) {
             r.marker("TempNavObjects(Clone)", {6, 0, -6});
             r.ai->vorlaHearObject = true;
         },
         "TempNavObjects(Clone)", Want::Chase, false, true},
        {"heard an object without a marker: the first waypoint", [](Rig& r) { r.ai->vorlaHearObject = true; }, "Nav1",
         Want::Chase, false, true},
        {"heard the player: the player's marker",
         [](Rig& r) {
             r.marker("TempNav(Clone)", {-6, 0, -6});
             r.ai->vorlaHearPlayer = true;
         },
         "TempNav(Clone)", Want::Chase, false, true},
        {"sees the player", [](Rig& r) { r.ai->seePlayer = true; }, "Player", Want::Chase, true, true},
        {"sees the player while hearing a noise",
         [](Rig& r) {
             r.marker("TempNavObjects(Clone)", {6, 0, -6});
             r.ai->vorlaHearObject = true;
             r.ai->seePlayer = true;
         },
         "Player", Want::Chase, true, true},
        {"the player carries the teddy", [](Rig& r) { r.ai->playerHaveTeddy = true; }, "Player", Want::Chase, true,
         false},
        {"the car engine runs", [](Rig& r) { r.ai->playerStartCar = true; }, "Player", Want::Chase, true, false},
    };
    // 7 is a level without a pace: she must still choose the right target there, but with a chase
    // speed of 0.
    for (int diff : {0, 1, 2, 3, 4, 5, 7}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", DiffData " + std::to_string(diff));
            Rig rig(withDiff(diff));
            rig.run(5);  // started and walking
            // The first waypoint is drawn at random, so its name is kept for the rows that expect
            // her target to stay the same.
            const std::string patrolTarget = rig.targetName();
            row.setup(rig);
            rig.run(2);
            // On practice the teddy and engine rows must change nothing: she keeps her waypoint
            // and walks on at 1.2.
            const bool acts = row.practiceToo || diff != 4;
            const std::string want = !acts || std::string(row.target).empty() ? patrolTarget : row.target;
            EXPECT_EQ(rig.targetName(), want);
            const Want speed = acts ? row.speed : Want::Patrol;
            const float wantSpeed = speed == Want::Patrol ? 1.2f : speed == Want::Chase ? chaseOf(diff).agent : 0.0f;
            EXPECT_FLOAT_EQ(rig.agent->speed, wantSpeed);
            if (speed == Want::Chase) {
                EXPECT_FLOAT_EQ(rig.walkClipSpeed(), chaseOf(diff).clip);
            }
            const bool hunts = acts && row.hunts;
            EXPECT_EQ(rig.ai->huntPlayer, hunts);
            EXPECT_EQ(rig.ai->vorlaIsFollow, hunts);
            // Starting a hunt uses up the noise flags, so an old noise cannot draw her away later;
            // in the row with sight and noise the object flag was set just before.
            if (hunts) {
                EXPECT_FLOAT_EQ(rig.agent->stoppingDistance, 2);
                EXPECT_FALSE(rig.ai->vorlaHearObject);
                EXPECT_FALSE(rig.ai->vorlaHearPlayer);
            }
            // The setup sets only playerStartCar, so a true seePlayer here was written by her: a
            // running engine counts as seeing him. On practice it stays false.
            if (std::string(row.name) == "the car engine runs") {
                EXPECT_EQ(rig.ai->seePlayer, acts);
            }
        }
    }
}

TEST(EnemyAIVorla, WaypointDrawMapsToTheSixteenWaypoints) {
    Rig rig;
    rig.run(1);
    for (int n = 1; n <= 32; ++n) {
        // The drawn number is replaced by hand, so newNav is tested for its mapping alone and not
        // for the draw.
        rig.ai->number = static_cast<float>(n);
        rig.ai->newNav();
        // Integer form of the same mapping: 5 gives 6 / 2 = 3, and 6 gives 7 / 2 = 3 as well.
        EXPECT_EQ(rig.targetName(), "Nav" + std::to_string((n + 1) / 2)) << "number " << n;
    }
    // Anything else keeps the target.
    for (float n : {0.0f, 33.0f, -3.0f, 2.5f}) {
        // The values tried lie below, above and between the whole numbers 1 to 32. Parking her on
        // waypoint 7 first makes any unwanted change of target visible.
        rig.ai->target = rig.nav[7];
        rig.ai->number = n;
        rig.ai->newNav();
        EXPECT_EQ(rig.targetName(), "Nav7") << "number " << n;
        // Even a number that matches no waypoint leaves the re-target timer at zero and her speed
        // at the patrol pace.
        EXPECT_FLOAT_EQ(rig.ai->safeTimer, 0);
        EXPECT_FLOAT_EQ(rig.agent->speed, 1.2f);
    }
}

TEST(EnemyAIVorla, DrawsCoverEveryWaypointEvenly) {
    Rig rig;
    rig.run(1);
    std::map<std::string, int> seen;
    for (int i = 0; i < 3200; ++i) {
        // Puts the timer at its 80 s limit so that the very next update draws. Calling fixedUpdate
        // directly avoids running whole frames for 3200 draws.
        rig.ai->safeTimer = 80;  // the re-target draws and goes
        // The target has to be something other than the player, because with him as target the
        // timer restarts without a draw.
        rig.ai->target = rig.nav[1];
        rig.ai->fixedUpdate();
        ASSERT_GE(rig.ai->number, 1);
        ASSERT_LE(rig.ai->number, 32);
        ++seen[rig.targetName()];
    }
    EXPECT_EQ(seen.size(), 16u);
    // 3200 draws over 16 waypoints average 200 with a spread of about 14, so a fair draw
    // practically never falls to 120, while a waypoint with half its share would.
    for (auto& [name, n] : seen) EXPECT_GT(n, 120) << name;  // 200 expected each
}

TEST(EnemyAIVorla, PatrolWalksTheDrawnWaypointsInOrderThroughTheDoorway) {
    // Odd waypoints in the south room, even ones in the north room, at least 14 apart.
    Rig::Options o;
    o.twoRooms = true;
    const float xs[] = {-21, -7, 7, 21};
    for (int k = 0; k < 16; ++k) {
        // Waypoints come in pairs that share an x, one in each room: k = 0 and 1 both get -21, k =
        // 2 and 3 get -7, and from k = 8 the x values repeat.
        const float x = xs[(k / 2) % 4];
        // k = 0 gives z = -8, k = 1 gives 8, k = 8 gives -22 and k = 9 gives 22. Arrival counts
        // within 5 units, so with 14 between neighbours she can't be near two waypoints at once.
        const float z = (k % 2 == 0 ? -1.0f : 1.0f) * (k < 8 ? 8.0f : 22.0f);
        o.waypoints.push_back({x, 0, z});
    }
    o.vorlaAt = {0, 0, -15};
    Rig rig(o);
    rig.run(1);
    // The first waypoint was drawn during the step above, before the loop can notice a change, so
    // it is entered by hand.
    std::vector<std::string> assigned{rig.targetName()};
    std::vector<std::string> arrived;
    bool wasStopped = false;
    SceneObject* last = rig.ai->target.get();
    float lastZ = rig.vorla->position().z;
    int crossings = 0;
    // At most 400 s of game time, so a patrol that gets stuck ends in a failed count instead of an
    // endless loop.
    for (int i = 0; i < 20000 && arrived.size() < 5; ++i) {
        rig.run(1);
        if (rig.ai->target.get() != last) {
            last = rig.ai->target.get();
            ASSERT_EQ(rig.targetName(), waypointOf(rig.ai->number)) << "the draw names the waypoint";
            assigned.push_back(rig.targetName());
        }
        // waypointStop stays true for the whole wait, so only its change from false to true is
        // counted as an arrival.
        if (rig.ai->waypointStop && !wasStopped) {
            arrived.push_back(rig.targetName());
            EXPECT_LT(glm::distance(rig.flat(*rig.vorla), rig.flat(*rig.ai->target)), 5.0f);
            // Drawing the waypoint she already stands at leaves the target pointer as it was, so
            // the check above misses that draw. It shows here as one arrival more than there are
            // recorded draws.
            if (arrived.size() > assigned.size()) assigned.push_back(rig.targetName());  // drawn again: same target
        }
        wasStopped = rig.ai->waypointStop;
        const float z = rig.vorla->position().z;
        // The dividing wall runs along z = 0, so a change of sign between two steps is a passage
        // from one room to the other.
        if ((z > 0) != (lastZ > 0)) {
            ++crossings;
            EXPECT_LT(std::fabs(rig.vorla->position().x), 1.5f) << "she crosses through the doorway";
        }
        lastZ = z;
    }
    ASSERT_EQ(arrived.size(), 5u);
    // Cuts off any draw that was recorded but not yet walked to, so the two lists can be compared
    // entry by entry.
    assigned.resize(arrived.size());
    EXPECT_EQ(arrived, assigned) << "every drawn waypoint is reached, in the order drawn";
    // Without at least one crossing the doorway check in the loop would never have run, and the
    // test would say nothing about the wall.
    EXPECT_GT(crossings, 0);
}

TEST(EnemyAIVorla, WaitsTenSecondsAtAWaypointThenDrawsTheNext) {
    Rig::Options o;
    // She stands 3 units from the shared waypoint, inside the arrival distance of 5.
    o.vorlaAt = {0, 0, 22};  // every waypoint is near: she arrives at once
    for (int k = 0; k < 16; ++k) o.waypoints.push_back({0, 0, 25});
    Rig rig(o);
    rig.run(2);
    ASSERT_TRUE(rig.ai->waypointStop);
    EXPECT_FALSE(rig.ai->waypointStart);
    rig.seconds(9.9f);
    EXPECT_TRUE(rig.ai->waypointStop);
    // The timer counts the time waited since she arrived; the tolerance covers the couple of steps
    // around the arrival.
    EXPECT_NEAR(rig.ai->timer, 9.9f, 0.05f);
    rig.seconds(0.2f);
    // The wait ended, a waypoint was drawn and, the draw being all one place, she arrived again.
    EXPECT_LT(rig.ai->timer, 0.2f);
    EXPECT_EQ(rig.targetName(), waypointOf(rig.ai->number));
}

TEST(EnemyAIVorla, ArrivesOnlyOnTheTargetsOwnStorey) {
    // Storeys are 3.6 m apart: a waypoint or marker straight above or below her is under 5 m away
    // in a straight line but on another floor, and she has not reached it.
    struct Row {
        const char* what;
        float dy;
        bool marker, arrives;
    };
    for (const Row& row :
         {Row{"waypoint beside her", 0, false, true}, Row{"waypoint a storey up", 3.6f, false, false},
          Row{"waypoint a storey down", -3.6f, false, false}, Row{"marker at a creaking board", 0.2f, true, true},
          Row{"marker at the clock", 1.3f, true, true}, Row{"marker a storey up", 3.8f, true, false}}) {
        SCOPED_TRACE(row.what);
        Rig::Options o;
        o.vorlaAt = {0, 0, 22};
        // The sideways offset is 2, so a waypoint 3.6 above is only about 4.1 away in a straight
        // line. A plain distance under 5 would wrongly count as arrival, hence the separate check
        // of height.
        for (int k = 0; k < 16; ++k) o.waypoints.push_back({2, row.marker ? 0 : row.dy, 22});
        // With the waypoints 47 units away, an arrival in these rows can only be the one at the
        // marker.
        if (row.marker) o.waypoints.assign(16, Vec3(0, 0, -25));  // far: only the marker is near
        Rig rig(o);
        if (row.marker) {
            rig.marker("TempNavObjects(Clone)", {2, row.dy, 22});
            rig.ai->vorlaHearObject = true;
        }
        rig.run(3);
        EXPECT_EQ(rig.ai->waypointStop, row.arrives);
        // Reaching a waypoint starts only the wait; reaching a marker starts the search as well.
        EXPECT_EQ(rig.ai->startTimerSearch, row.arrives && row.marker) << "a search only where she is";
        EXPECT_EQ(rig.ai->waypointStart, !row.arrives);
    }
}

TEST(EnemyAIVorla, ReTargetAfterEightySecondsUnlessTheTargetIsThePlayer) {
    struct Row {
        const char* name;
        bool targetPlayer;
        bool hearing;
    };
    for (const Row& row : {Row{"waypoint", false, false}, Row{"noise", false, true}, Row{"player", true, false}}) {
        SCOPED_TRACE(row.name);
        Rig rig;
        rig.run(2);
        if (row.hearing) {
            rig.marker("TempNavObjects(Clone)", {0, 0, 0});
            // The marker is 10 units from her, beyond the arrival distance, so she is still on her
            // way when the timer runs out.
            rig.ai->vorlaHearObject = true;
            rig.run(1);
            ASSERT_EQ(rig.targetName(), "TempNavObjects(Clone)");
        }
        // Only the target is changed and no hunt is started, so the test shows that the target
        // itself decides whether a new waypoint is drawn.
        if (row.targetPlayer) rig.ai->target = rig.playerObj;
        // Starts just below the limit instead of simulating 80 s: four steps give 79.98 and two
        // more give 80.02.
        rig.ai->safeTimer = 79.9f;
        rig.run(4);  // 79.98: not yet
        EXPECT_GT(rig.ai->safeTimer, 79.9f);
        const std::string before = rig.targetName();
        rig.run(2);  // past 80
        // The timer restarts in every row, also when the player stays the target; what differs is
        // only the new draw.
        EXPECT_LT(rig.ai->safeTimer, 0.1f);
        if (row.targetPlayer) {
            EXPECT_EQ(rig.targetName(), "Player");
        } else {
            // The draw drops the noise as well; with the flag left on she would turn straight back
            // to the same marker.
            EXPECT_FALSE(rig.ai->vorlaHearObject);
            EXPECT_EQ(rig.targetName(), waypointOf(rig.ai->number));
        }
    }
}

TEST(EnemyAIVorla, SearchAtANoiseLastsEightSecondsThenTidyUpAndTrap) {
    struct Row {
        int diff, nightmare;
        const char* trap;  // spawned copy's name, or "" for none
    };
    // The rows choose the trap: level 0 gives the ordinary one, level 3 with NightMareOnOff set
    // the organic one, and practice none.
    for (const Row& row : {Row{0, 0, "BearTrap(Clone)"}, Row{3, 1, "BearTrapOrganic(Clone)"}, Row{4, 0, ""}}) {
        SCOPED_TRACE("DiffData " + std::to_string(row.diff) + " NightMareOnOff " + std::to_string(row.nightmare));
        Rig::Options o = withDiff(row.diff);
        o.settings[keys::NightMareOnOff] = row.nightmare;
        Rig rig(o);
        rig.run(2);
        // 2 units from her is already inside the arrival distance, so the search begins at once
        // and all later times count from here.
        rig.marker("TempNavObjects(Clone)", rig.vorla->position() + Vec3(2, 0, 0));
        // Carries the same default tag as the marker but another name, so its removal below shows
        // that more than the one marker she went to is cleared away.
        rig.marker("OtherNoise", {10, 0, 10});
        rig.ai->vorlaHearObject = true;  // the noise maker's writes
        rig.ai->startTimerSearch = rig.ai->VorlaSearching = rig.ai->resetSafeTimer = false;
        rig.ai->timerSearch = 0;
        rig.run(2);
        ASSERT_TRUE(rig.ai->startTimerSearch) << "arrived within 5 of the marker";
        ASSERT_TRUE(rig.ai->VorlaSearching);
        EXPECT_TRUE(rig.ai->waypointStop);
        // She stands where she arrived for the whole search, the noise still heard: the heard
        // noise's chase pace does not outlast the search's stop.
        const Vec3 arrivedAt = rig.flat(*rig.vorla);
        // 390 steps are 7.8 s, which stays inside the 8 s search. The speed is checked on every
        // step, because the heard noise still asks for the chase pace and a single step of it
        // would move her.
        for (int step = 0; step < 390; ++step) {
            rig.run(1);
            ASSERT_FLOAT_EQ(rig.agent->speed, 0) << "step " << step;
        }
        EXPECT_TRUE(rig.ai->vorlaHearObject);
        EXPECT_TRUE(rig.ai->startTimerSearch);
        EXPECT_TRUE(rig.ai->VorlaSearching);
        EXPECT_EQ(rig.agent->velocity(), Vec3(0));
        EXPECT_LT(glm::distance(rig.flat(*rig.vorla), arrivedAt), 0.3f) << "she did not walk on to the marker";
        // She stopped on entering the arrival distance, so the marker she searches at is still
        // some way off.
        EXPECT_GT(glm::distance(rig.flat(*rig.vorla), rig.flat(*rig.ai->target)), 1.0f);
        EXPECT_TRUE(MyHelper::IsPlaying(rig.anim, "Look"));
        // Brings the time since the noise to about 8.04 s, just past the end of the search.
        rig.seconds(0.2f);  // past 8 s
        EXPECT_FALSE(rig.ai->startTimerSearch);
        EXPECT_FALSE(rig.ai->VorlaSearching);
        EXPECT_FALSE(rig.ai->vorlaHearObject);
        EXPECT_FLOAT_EQ(rig.ai->timerSearch, 0);
        EXPECT_EQ(rig.targetName(), waypointOf(rig.ai->number));
        EXPECT_EQ(rig.countNamed("TempNavObjects(Clone)"), 0) << "the noise objects go";
        EXPECT_EQ(rig.countNamed("OtherNoise"), 0);
        EXPECT_EQ(rig.furniture->cleanUpsStarted, 0);
        // The tidy-up 15 s after arriving (arrival was about 8.1 s ago).
        rig.seconds(6.8f);
        EXPECT_EQ(rig.furniture->cleanUpsStarted, 0);
        // From about 14.8 to 15.1 s after the noise. The tidy-up runs on its own count from the
        // arrival and not from the end of the search.
        rig.seconds(0.3f);
        EXPECT_EQ(rig.furniture->cleanUpsStarted, 1);
        // The trap 10 s after the search: she stands, a trap appears 1 s later, she walks on 1 s after.
        rig.seconds(2.8f);  // 9.9 s after the search
        EXPECT_FALSE(rig.ai->droppingBeartrap);
        rig.seconds(0.3f);
        if (!*row.trap) {
            EXPECT_FALSE(rig.ai->droppingBeartrap);
            // 3 s more covers the pause and the drop that the other rows go through, so a late
            // trap would be caught too.
            rig.seconds(3);
            EXPECT_EQ(rig.countNamed("BearTrap(Clone)") + rig.countNamed("BearTrapOrganic(Clone)"), 0);
            continue;
        }
        EXPECT_TRUE(rig.ai->droppingBeartrap);
        EXPECT_FLOAT_EQ(rig.agent->speed, 0);
        // Read while she stands still; the drop point hangs on her, and it is where the trap must
        // appear a second later.
        const Vec3 spot = rig.trapSP->position();
        rig.seconds(1.0f);
        EXPECT_EQ(rig.countNamed(row.trap), 1);
        // The first count proves the right kind, this sum proves that the other kind was not
        // dropped along with it.
        EXPECT_EQ(rig.countNamed("BearTrap(Clone)") + rig.countNamed("BearTrapOrganic(Clone)"), 1);
        const std::vector<SceneObject*> traps = rig.e.findAllNamed(row.trap);
        ASSERT_EQ(traps.size(), 1u);
        EXPECT_LT(glm::distance(traps[0]->position(), spot), 0.05f);
        rig.seconds(1.0f);
        EXPECT_FALSE(rig.ai->droppingBeartrap);
        // Back at the patrol pace, so the halt for the trap does not outlast the drop.
        EXPECT_FLOAT_EQ(rig.agent->speed, 1.2f);
    }
}

TEST(EnemyAIVorla, ANoiseDuringASearchSendsHerToTheNewMarker) {
    Rig rig;
    rig.run(2);
    SceneObject& first = rig.marker("TempNavObjects(Clone)", rig.vorla->position() + Vec3(2, 0, 0));
    rig.ai->vorlaHearObject = true;
    rig.run(3);
    ASSERT_TRUE(rig.ai->VorlaSearching);
    rig.seconds(3);
    // The next noise: the old marker is renamed, a new one appears, the search is cleared.
    first.setName("TempNavObjects(Clone)Old");
    rig.marker("TempNavObjects(Clone)", {15, 0, 15});
    rig.ai->vorlaHearObject = true;
    // The running search has to be cleared with the new noise; otherwise its stop would hold her
    // where she stands.
    rig.ai->startTimerSearch = rig.ai->VorlaSearching = rig.ai->resetSafeTimer = false;
    rig.ai->timerSearch = 0;
    rig.run(1);
    EXPECT_EQ(rig.targetName(), "TempNavObjects(Clone)");
    // The name alone can't tell whether the target is really the new marker, so its position is
    // compared as well.
    EXPECT_NEAR(glm::distance(rig.ai->target->position(), Vec3(15, 0, 15)), 0, 1e-4f);
    EXPECT_FLOAT_EQ(rig.agent->speed, 4.3f);
    EXPECT_FALSE(rig.ai->startTimerSearch);
    rig.seconds(2);
    // A target and a speed do not yet prove a path; only the actual velocity shows that the agent
    // left the search spot.
    EXPECT_GT(glm::length(rig.agent->velocity()), 1.0f) << "she walks";
}

TEST(EnemyAIVorla, PrisonDoorShortensTheSearchAndSheLaughs) {
    Rig rig;
    auto laugh = AudioClip::silence("laugh", 1.0);
    auto mutter = AudioClip::silence("mutter", 1.0);
    rig.e.module<AudioModule>()->addClip(laugh);
    rig.e.module<AudioModule>()->addClip(mutter);
    auto* voice = rig.vorla->findChild("vorlaSounds")->getComponent<VorlaSounds>();
    voice->skratt = "laugh";
    // Mutters are given too, so hearing the laugh means that she chose it over them.
    voice->Glaugh = {"mutter"};
    rig.run(2);
    // The cell door's writes as she walks in with the player shut inside.
    rig.ai->playerInPrison = true;
    rig.ai->prisondoorClosed = true;
    rig.ai->vorlaHearObject = false;
    rig.ai->startTimerSearch = true;
    // Starting the 8 s search at 4 leaves 4 s: the checks fall at about 3.8 s, still searching,
    // and 4.1 s, done.
    rig.ai->timerSearch = 4;
    rig.run(1);
    // No waypoint is near and there is no noise marker, so the closed door is the only reason for
    // her to stop.
    EXPECT_TRUE(rig.ai->waypointStop) << "with the prison door closed she counts as arrived";
    rig.seconds(3.8f);
    EXPECT_TRUE(rig.ai->startTimerSearch);
    rig.seconds(0.3f);
    EXPECT_FALSE(rig.ai->startTimerSearch);
    rig.run(1);
    bool laughed = false;
    // Gathers over all voices, because other sounds may be playing at the same time.
    for (const Voice& v : rig.e.module<AudioModule>()->voices()) laughed |= v.clip && v.clip->name() == "laugh";
    EXPECT_TRUE(laughed);
    // The laugh comes from a one-shot object of its own, unlike the mutter in the next test, which
    // plays on her own voice source.
    EXPECT_EQ(rig.countNamed("One shot audio"), 1);
}

TEST(EnemyAIVorla, AfterAnOrdinarySearchSheMutters) {
    Rig rig;
    // 2 s long, so a mutter started when the search ends at 8 s is still playing when it is looked
    // at about 0.1 s later.
    rig.e.module<AudioModule>()->addClip(AudioClip::silence("mutter1", 2.0));
    rig.e.module<AudioModule>()->addClip(AudioClip::silence("mutter2", 2.0));
    auto* voice = rig.vorla->findChild("vorlaSounds")->getComponent<VorlaSounds>();
    voice->Glaugh = {"mutter1", "mutter2"};
    rig.run(2);
    // Starts the search directly, with no noise and no prison flags, so only the ordinary ending
    // remains.
    rig.ai->startTimerSearch = rig.ai->VorlaSearching = true;
    rig.seconds(8.1f);
    auto* source = rig.vorla->findChild("vorlaSounds")->getComponent<AudioSource>();
    EXPECT_TRUE(source->isPlaying());
    // Either clip may be drawn, so both are accepted.
    EXPECT_TRUE(source->clipName() == "mutter1" || source->clipName() == "mutter2");
    EXPECT_EQ(rig.countNamed("One shot audio"), 0);
}

TEST(EnemyAIVorla, LosingSightForSixSecondsEndsTheHuntInASearch) {
    // The setting affects only the hunt music here; the give-up itself must run the same way in
    // both rounds.
    for (int nightmare : {0, 1}) {
        SCOPED_TRACE("NightMareOnOff " + std::to_string(nightmare));
        Rig::Options o;
        o.settings[keys::NightMareOnOff] = nightmare;
        Rig rig(o);
        rig.run(2);
        rig.ai->seePlayer = true;
        rig.run(1);
        ASSERT_TRUE(rig.ai->huntPlayer);
        // The hunt music fades in only with NightMareOnOff set; in the other round startFade must
        // stay false throughout.
        EXPECT_EQ(rig.huntFade->startFade, nightmare == 1);
        rig.ai->seePlayer = false;  // her eye loses him
        rig.seconds(5.9f);
        EXPECT_TRUE(rig.ai->huntPlayer);
        EXPECT_TRUE(rig.ai->seePlayerTimer);
        EXPECT_NEAR(rig.ai->timerSee, 5.9f, 0.05f);
        // For nearly 6 s without sight she still heads for the player himself, not for the place
        // where she last saw him.
        EXPECT_EQ(rig.targetName(), "Player");
        rig.seconds(0.2f);
        EXPECT_FALSE(rig.ai->huntPlayer);
        EXPECT_FALSE(rig.ai->vorlaIsFollow);
        EXPECT_FALSE(rig.ai->seePlayerTimer);
        EXPECT_FALSE(rig.huntFade->startFade);
        // The hunt does not go straight back to patrol: she first searches on the spot, and the
        // two steps below show that she stands still for it.
        EXPECT_TRUE(rig.ai->startTimerSearch);
        EXPECT_TRUE(rig.ai->VorlaSearching);
        rig.run(2);
        EXPECT_FLOAT_EQ(rig.agent->speed, 0);
        // Seeing him again during the give-up count restarts it.
    }
}

TEST(EnemyAIVorla, SeeingAgainRestartsTheGiveUpCount) {
    Rig rig;
    rig.run(2);
    rig.ai->seePlayer = true;
    rig.run(1);
    rig.ai->seePlayer = false;
    rig.seconds(5);
    rig.ai->seePlayer = true;
    // A single step with sight is enough to clear both the count and the flag that runs it.
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.ai->timerSee, 0);
    EXPECT_FALSE(rig.ai->seePlayerTimer);
    rig.ai->seePlayer = false;
    // 10 s without sight in total, but each stretch is under the 6 s limit, so a count that only
    // paused would have ended the hunt by now.
    rig.seconds(5);
    EXPECT_TRUE(rig.ai->huntPlayer) << "5 + 5 s without sight, but never 6 in a row";
}

TEST(EnemyAIVorla, TeddyAlarmHuntsWithoutSightAndFadesSevenSecondsAfter) {
    const Color dark{0.2264151f, 0, 0, 1}, grey{0.5882353f, 0.5882353f, 0.5882353f, 1};
    for (int diff : {0, 2, 4}) {
        SCOPED_TRACE("DiffData " + std::to_string(diff));
        Rig rig(withDiff(diff));
        rig.run(2);
        // Taken before the alarm, as the practice round expects the eye colour to stay exactly
        // what it was.
        const Color start = rig.eyes->material(0).color;
        rig.ai->playerHaveTeddy = true;
        // Five times the 6 s give-up limit, with seePlayer never set by the test, so only the
        // teddy can be keeping the hunt alive.
        rig.seconds(30);
        if (diff == 4) {
            EXPECT_FALSE(rig.ai->huntPlayer);
            EXPECT_EQ(rig.eyes->material(0).color, start);
            EXPECT_FALSE(rig.teddyFade->startFade);
            continue;
        }
        EXPECT_TRUE(rig.ai->huntPlayer) << "she never gives up while he carries it";
        // While he carries it the count is reset on every step, so it never holds more than a
        // single step of 0.02; the extra 0.001 allows for rounding.
        EXPECT_LE(rig.ai->timerSee, 0.021f);
        EXPECT_EQ(rig.targetName(), "Player");
        EXPECT_EQ(rig.eyes->material(0).color, dark);
        EXPECT_TRUE(rig.teddyFade->startFade);
        rig.ai->playerHaveTeddy = false;
        // The colour and the music outlast the teddy by 7 s, checked here at 6.9 s and again at
        // 7.1 s.
        rig.seconds(6.9f);
        EXPECT_EQ(rig.eyes->material(0).color, dark);
        EXPECT_TRUE(rig.ai->vorlaEyeColorTimerOn);
        rig.seconds(0.2f);
        EXPECT_EQ(rig.eyes->material(0).color, grey);
        EXPECT_FALSE(rig.ai->vorlaEyeColorTimerOn);
        EXPECT_FLOAT_EQ(rig.ai->vorlaEyeColorTimer, 0);
        EXPECT_FALSE(rig.teddyFade->startFade);
    }
}

TEST(EnemyAIVorla, GrabsASeenPlayerWithinAttackDistance) {
    struct Row {
        const char* name;
        std::function<void(Rig&)> setup;
        bool grabs;
    };
    // The first two rows keep the camera as the point she reaches for. The three after the unseen
    // row show that sight and nearness are not enough when he is in a crawl space, in the coffin
    // or knocked out.
    const Row rows[] = {
        {"seen, close", [](Rig& r) { r.ai->seePlayer = true; }, true},
        {"engine running, close", [](Rig& r) { r.ai->playerStartCar = true; }, true},
        {"close, not seen", [](Rig&) {}, false},
        {"seen, in a crawl space", [](Rig& r) { r.ai->seePlayer = r.ai->playerInHole = true; }, false},
        {"seen, in the coffin", [](Rig& r) { r.ai->seePlayer = r.ai->playerHidingInCoffin = true; }, false},
        {"seen, knocked out", [](Rig& r) { r.ai->seePlayer = r.ai->hitByGun = true; }, false},
        {"seen, an open line from her eye to his camera",
         [](Rig& r) {
             // Both references point at the player's root, the same point the last row uses to
             // place its door leaf, so these two rows differ only by that leaf.
             r.ai->playerPos = r.ai->Player = r.playerObj;
             r.ai->seePlayer = true;
         },
         true},
        // Her sight still says yes from a moment ago, but a door leaf now stands between them.
        {"seen a moment ago, now round a door edge",
         [](Rig& r) {
             r.ai->playerPos = r.ai->Player = r.playerObj;
             const Vec3 mid = (r.ai->vorlaEye->position() + r.playerObj->position()) * 0.5f;
             // Centred halfway between her eye and the player and turned to face along that line,
             // so the thin leaf lies squarely across it.
             r.block("Leaf", mid, {3, 3, 0.1f})
                 .setRotation(lookRotation(r.playerObj->position() - r.ai->vorlaEye->position()));
             r.ai->seePlayer = true;
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        // Well inside her attack distance of 4, so in each row only the flags or the leaf can
        // prevent the grab.
        rig.playerObj->setPosition(rig.vorla->position() + Vec3(2, 0.6f, 2));  // camera about 2.9 from her eye
        // She is already on patrol when the row's flags are set, so the close but unseen row also
        // shows that passing near him does nothing.
        rig.run(2);
        row.setup(rig);
        rig.run(2);
        // The grab has two sides: her own flags, and those she sets on the player's component to
        // start his side of it. Both must agree in every row.
        auto* pc = rig.playerObj->getComponent<playerCaught>();
        EXPECT_EQ(rig.ai->playerGetCaught, row.grabs);
        EXPECT_EQ(rig.ai->attackingPlayer, row.grabs);
        EXPECT_EQ(pc->vorlaTakePlayer, row.grabs);
        EXPECT_EQ(pc->startFOV, row.grabs);
        if (row.grabs) {
            EXPECT_FLOAT_EQ(rig.agent->speed, 0);
        }
    }
}

TEST(EnemyAIVorla, PlayerInsideHerVolumeTurnsHerTowardTheCamera) {
    Rig rig;
    rig.run(2);
    // Set to a waypoint first, so that the player as target afterwards can only come from the
    // trigger call.
    rig.ai->target = rig.nav[1];
    // Trigger stay as the physics step reports it, from a collider on the player.
    auto* capsule = rig.playerObj->addComponent<SphereCollider>();
    // The handler is called directly, so the result does not depend on the physics step finding an
    // overlap.
    rig.ai->onTriggerStay(*capsule);
    EXPECT_TRUE(rig.ai->playerNearVorla);
    EXPECT_TRUE(rig.ai->VorlaGonnaSmack);
    EXPECT_EQ(rig.targetName(), "Player");
    rig.ai->onTriggerExit(*capsule);
    // Leaving the volume clears only the smack flag; playerNearVorla stays set, so code that reads
    // it must not take it to mean that he is inside right now.
    EXPECT_FALSE(rig.ai->VorlaGonnaSmack);
    EXPECT_TRUE(rig.ai->playerNearVorla);
    // Hiding or a knock-out: the volume is ignored.
    rig.ai->playerNearVorla = false;
    rig.ai->playerHiding = true;
    rig.ai->onTriggerStay(*capsule);
    EXPECT_FALSE(rig.ai->playerNearVorla);
}
