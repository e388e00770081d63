// The enemy's eye: a table of distance, angle, something in between, level and the player's
// crouching and hiding against what she sees; then, on the small house of enemy_rig.h, the hunt
// that follows, the grab at attack distance and the volumes around her sight.
#include <gtest/gtest.h>

#include <cmath>

#include "enemy/BastuTrigger.h"
#include "enemy/EnemyEye.h"
#include "enemy/sight_triggers.h"
#include "enemy_rig.h"
#include "engine/camera.h"
#include "items/camLampBlink.h"
#include "player/CameraFollowExample.h"
#include "player/bedEyes.h"
#include "player/playerCrawl.h"

using namespace eng;
using enemy_rig::Rig;

namespace {

// Squared sight distances written out per level: {crouching and hidden, one of them, neither}.
struct Ranges {
    float both, one, neither;
};
// The values are squares, so 700 means about 26.5 units. Levels 1 and 4 share the last line with
// values outside the levels, such as the 5 and 9 that the sight table feeds in.
Ranges rangesOf(int diff) {
    if (diff == 2 || diff == 3) return {400, 600, 800};
    if (diff == 0) return {300, 500, 700};
    return {100, 150, 200};
}

/// An eye at the origin looking along +z, an inert enemy (no agent: she decides nothing) and
/// the player somewhere in front.
struct EyeFixture {
    Engine e;
    // These pointers refer to objects living in the engine above, so they are good for as long as
    // the fixture is.
    EnemyAIVorla* ai = nullptr;
    EnemyEye* eye = nullptr;
    SceneObject* player = nullptr;
    playerCrawl* crawl = nullptr;

    // The level is stored before any component exists, so whatever reads it at start-up already
    // finds it.
    explicit EyeFixture(int diff) {
        installSimModules(e);
        e.settings().setInt(keys::DiffData, diff);
        SceneObject& v = e.createObject("VorlaParent");
        ai = v.addComponent<EnemyAIVorla>();
        SceneObject& eyeObj = e.createObject("VorlaEye", &v);
        eyeObj.setPosition({0, 1.6f, 0});
        auto* cam = eyeObj.addComponent<Camera>();
        // 60 degrees is the full height of the view, so 30 up and 30 down. Sideways, tan 30 × 16/9
        // is 1.026, the tangent of 45.7 degrees. The tables rely on both: 40 degrees must fall
        // inside the width, 50 outside.
        cam->fieldOfView = 60;
        cam->setAspect(16.0f / 9.0f);  // half the width: 45.7 degrees either side
        player = &e.createObject("Player");
        player->setTag("Player");
        auto* cap = player->addComponent<CapsuleCollider>();
        cap->radius = 0.4f;
        cap->height = 1.8f;
        cap->refresh();
        crawl = e.createObject("playerHukaKnapp").addComponent<playerCrawl>();
        // The camera has to be on this object already: nothing here assigns the eye's cam, and a
        // test below expects it to be the camera found beside it.
        eye = eyeObj.addComponent<EnemyEye>();
        eye->myTransform = &eyeObj;
        eye->target = player;
        eye->vorla = &v;
        eye->playerCrouch = &crawl->object();
        // The first frame runs with the player 5 units straight ahead, in range and in view, so it
        // may already change seePlayer. A test that depends on the previous answer must set it
        // after construction.
        placePlayer(5, 0);
        e.frame(0.02);
    }
    /// The player `d` units from the eye, `deg` degrees to the right of her view.
    void placePlayer(float d, float deg) {
        // The player stays at the eye's height of 1.6, so d is the true distance between the two.
        // At 5 units, 0 degrees gives (0, 1.6, 5) and 180 degrees puts him behind her at z = -5.
        const float a = glm::radians(deg);
        player->setPosition({d * std::sin(a), 1.6f, d * std::cos(a)});
    }
    /// A wall halfway between eye and player.
    void wall() {
        // The wall is placed from the player's present position, so placePlayer must come first.
        // Half of 1.6 plus 0.8 puts its centre back at eye height, right on the sight line. The
        // slab is never turned: near 90 degrees its centre would be at z = 0 and the eye would sit
        // inside it.
        SceneObject& w = e.createObject("Wall");
        w.setPosition(player->position() * 0.5f + Vec3(0, 0.8f, 0));
        auto* b = w.addComponent<BoxCollider>();
        b->size = {40, 4, 0.2f};
        b->refresh();
    }
};

}  // namespace

// Checks the eye's answer on both sides of the range limit, with the previous answer set both
// ways, because in some rows the outcome is simply that previous answer.
TEST(EnemyEye, SightTableDistanceAngleOccluderLevelAndHiding) {
    enum class Dist { Inside, Beyond };
    struct Row {
        Dist dist;
        float angle;
        bool occluder;
        bool crouch, hidden;
    };
    std::vector<Row> rows;
    // Two distances, four angles, wall or not and four states make 64 rows. Bit 0 of s is
    // crouching and bit 1 hiding, so s = 3 is both. With seven levels and two previous answers
    // that comes to 896 fixtures.
    for (Dist d : {Dist::Inside, Dist::Beyond})
        for (float angle : {0.0f, 40.0f, 50.0f, 180.0f})
            for (bool occ : {false, true})
                for (int s = 0; s < 4; ++s) rows.push_back({d, angle, occ, (s & 1) != 0, (s & 2) != 0});

    for (int diff : {0, 1, 2, 3, 4, 5, 9}) {
        const Ranges r = rangesOf(diff);
        for (const Row& row : rows) {
            const float sq = row.crouch && row.hidden ? r.both : (row.crouch || row.hidden ? r.one : r.neither);
            // Five hundredths either side of the limit: at level 0 with neither crouching nor
            // hiding the limit is 26.46, so the player stands at 26.41 or 26.51.
            const float d = std::sqrt(sq) + (row.dist == Dist::Inside ? -0.05f : 0.05f);
            for (bool before : {false, true}) {
                SCOPED_TRACE(testing::Message() << "DiffData " << diff << " d " << d << " angle " << row.angle
                                                << " occluder " << row.occluder << " crouch " << row.crouch
                                                << " hidden " << row.hidden << " before " << before);
                // A new engine for each case, so that no answer or wall is carried over from the
                // one before.
                EyeFixture f(diff);
                f.placePlayer(d, row.angle);
                if (row.occluder) f.wall();
                // These are written after the fixture's own frame, so the single frame that
                // follows is the one being judged.
                f.crawl->PlayerHukarSig = row.crouch;
                f.ai->playerHiding = row.hidden;
                f.ai->seePlayer = before;
                f.e.frame(0.02);
                // seeRange holds the squared distance, which is why it is compared with sq and not
                // with d.
                EXPECT_FLOAT_EQ(f.eye->seeRange, sq);
                // Any bound between 40 and 50 would sort the rows alike; the real edge of the view
                // is at 45.7 degrees.
                const bool inView = row.angle < 45;
                bool expected = before;  // beyond range: the previous answer stays
                // The wall is asked about first because it clears the answer at any distance. Take
                // level 1, crouching, at 12.30 units, just past the root of 150: a previous yes
                // stays yes even at 180 degrees, but with a wall between it becomes no.
                if (row.occluder)
                    expected = false;
                else if (row.dist == Dist::Inside)
                    expected = inView;
                EXPECT_EQ(f.ai->seePlayer, expected);
            }
        }
    }
}

TEST(EnemyEye, PrisonAndCrawlSpacesAreNeverNewlySeen) {
    struct Row {
        bool prison, hole, before, occluder, expected;
    };
    // The columns are prison, hole, before, occluder, expected. Both flags stop a new sighting but
    // do not take away an old one; a wall still does that. The last row has neither flag and shows
    // that he would be seen from here.
    const Row rows[] = {
        {true, false, false, false, false}, {true, false, true, false, true}, {false, true, false, false, false},
        {false, true, true, false, true},   {false, true, true, true, false}, {false, false, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.prison << r.hole << r.before << r.occluder);
        EyeFixture f(0);
        // 6 units is 36 squared, far inside the shortest range of level 0 (300), so distance plays
        // no part in these rows.
        f.placePlayer(6, 0);
        if (r.occluder) f.wall();
        f.ai->playerInPrison = r.prison;
        f.ai->playerInHole = r.hole;
        f.ai->seePlayer = r.before;
        f.e.frame(0.02);
        EXPECT_EQ(f.ai->seePlayer, r.expected);
    }
}

TEST(EnemyEye, NothingHitKeepsTheAnswerAndStartSetsTheMask) {
    for (bool before : {false, true}) {
        EyeFixture f(0);
        // -1025 has every bit set except bit 10, so the sight line passes through layer 10 and
        // meets the rest.
        EXPECT_EQ(f.eye->layerMask, -1025);
        EXPECT_EQ(f.eye->cam.get(), f.eye->getComponent<Camera>());
        // Without his capsule the line to the player meets nothing at all, which must not count as
        // losing sight of him.
        f.player->getComponent<CapsuleCollider>()->setEnabled(false);
        f.ai->seePlayer = before;
        f.e.frame(0.02);
        EXPECT_EQ(f.ai->seePlayer, before);
    }
    // Layer 10 is not in her sight: a wall on it does not hide the player.
    EyeFixture f(0);
    f.wall();
    f.e.find("Wall")->setLayer(10);
    f.e.frame(0.02);
    // A wall that counted would have cleared the answer, as in the sight table, so a yes here
    // means the line went through it.
    EXPECT_TRUE(f.ai->seePlayer);
}

// A player taller than she is, face to face with her within arm's reach: his middle lies under
// the bottom of her view (30 degrees down here), his eyes in the middle of it. She sees him by his
// eyes; lower down (his eyes under her view too) she does not.
TEST(EnemyEye, FaceToFaceSheSeesHisEyesWhenHisMiddleIsUnderHerView) {
    struct Row {
        const char* what;
        float eyesAboveMiddle;
        bool seen;
    };
    // His middle is at 0.77, the eye at 1.6 and 0.75 away. Eyes 0.78 above his middle are at 1.55,
    // about 4 degrees under her line of view. Eyes 0.2 above it are at 0.97, which is 0.63 down
    // over 0.75, or 40 degrees, past the 30 that the view reaches.
    for (const Row& row : {Row{"his eyes level with hers", 0.78f, true}, Row{"his eyes under her view", 0.2f, false}}) {
        SCOPED_TRACE(row.what);
        EyeFixture f(0);
        f.player->setPosition({0, 1.6f - 0.83f, 0.75f});  // 48 degrees down from her eye
        // The camera is a child of the player, so its local height is counted from his middle.
        SceneObject& eyes = f.e.createObject("Main Camera", f.player);
        eyes.setLocalPosition({0, row.eyesAboveMiddle, 0});
        f.ai->playerPos = &eyes;
        f.ai->seePlayer = false;
        f.e.frame(0.02);
        EXPECT_EQ(f.ai->seePlayer, row.seen);
    }
}

namespace {

/// The rig with an eye camera and EnemyEye on her eye, and a capsule on the player.
struct Hunt {
    Rig rig;
    EnemyEye* eye = nullptr;
    playerCrawl* crawl = nullptr;
    playerCaught* caught = nullptr;

    // No step is run here, unlike in EyeFixture: the eye is fully wired and the player in place
    // before a test takes its first step. The rig must already hold an object named VorlaEye.
    explicit Hunt(Rig::Options o, Vec3 playerAt) : rig(o) {
        SceneObject* eyeObj = rig.e.find("VorlaEye");
        auto* cam = eyeObj->addComponent<Camera>();
        cam->setAspect(16.0f / 9.0f);
        crawl = rig.e.createObject("playerHukaKnapp").addComponent<playerCrawl>();
        eye = eyeObj->addComponent<EnemyEye>();
        eye->myTransform = eyeObj;
        eye->target = rig.playerObj;
        eye->vorla = rig.vorla;
        eye->playerCrouch = &crawl->object();
        auto* cap = rig.playerObj->addComponent<CapsuleCollider>();
        cap->radius = 0.4f;
        cap->height = 1.8f;
        cap->refresh();
        rig.playerObj->setPosition(playerAt);
        caught = rig.playerObj->getComponent<playerCaught>();
    }
};

Rig::Options nightmare(int diff = 0) {
    Rig::Options o;
    o.settings[keys::DiffData] = diff;
    o.settings[keys::NightMareOnOff] = 1;
    // The sixteen waypoints are one and the same point, far ahead on the line where she and the
    // player stand, so whichever she picks her course is the same.
    for (int k = 0; k < 16; ++k) o.waypoints.push_back({0, 0, 25});
    return o;
}

}  // namespace

TEST(EnemyEye, SeenSheFollowsTheHuntMusicRisesAndSheGrabsAtAttackDistance) {
    // 18 units is 324 squared, well inside the 700 of level 0, yet too far for a grab, so the hunt
    // can be checked before he is caught.
    Hunt h(nightmare(), {0, 0.8f, 8});  // 18 units ahead of her
    h.rig.run(2);
    EXPECT_TRUE(h.rig.ai->seePlayer);
    EXPECT_TRUE(h.rig.ai->vorlaIsFollow);
    EXPECT_TRUE(h.rig.ai->huntPlayer);
    EXPECT_TRUE(h.rig.huntFade->startFade);
    EXPECT_EQ(h.rig.targetName(), "Player");
    EXPECT_FALSE(h.caught->vorlaTakePlayer);
    int steps = 0;
    // The loop ends on the very step that catches him, so the distance read below belongs to the
    // grab. The limit of 400 steps makes a hunt that never closes in fail at the assertion instead
    // of running on.
    for (; steps < 400 && !h.rig.ai->playerGetCaught; ++steps) h.rig.run(1);
    ASSERT_TRUE(h.rig.ai->playerGetCaught);
    EXPECT_LT(h.rig.ai->distance, h.rig.ai->attackDistance);
    EXPECT_TRUE(h.rig.ai->attackingPlayer);
    EXPECT_TRUE(h.caught->vorlaTakePlayer);
    EXPECT_TRUE(h.caught->startFOV);
    h.rig.run(2);
    EXPECT_FLOAT_EQ(h.rig.agent->speed, 0) << "she stands holding him";
}

TEST(EnemyEye, NoGrabFromTheseHidingPlacesOrWhenNotSeen) {
    struct Row {
        const char* what;
        std::function<void(EnemyAIVorla&)> set;
        bool grab;
    };
    // The first row is the control: from the same place with nothing set she does grab, so a
    // refusal in the other rows comes from their one flag and not from the distance.
    const Row rows[] = {
        {"in the open", [](EnemyAIVorla&) {}, true},
        {"in a crawl space", [](EnemyAIVorla& a) { a.playerInHole = true; }, false},
        {"in the house coffin", [](EnemyAIVorla& a) { a.playerHidingInCoffin = true; }, false},
        {"in the backyard coffin", [](EnemyAIVorla& a) { a.playerHidingInCoffinBackyard = true; }, false},
        {"in the car", [](EnemyAIVorla& a) { a.playerHidingInCar = true; }, false},
        {"she is peering under a bed", [](EnemyAIVorla& a) { a.vorlaLookUnderBed = true; }, false},
        {"she is knocked out", [](EnemyAIVorla& a) { a.hitByGun = true; }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Hunt h(nightmare(), {0, 0.8f, -7});  // 3 units ahead of her
        h.rig.run(1);
        r.set(*h.rig.ai);
        // Sight is forced after the row's flag is set, so that the flag has to prevent the grab
        // even while she is taken to see him.
        h.rig.ai->seePlayer = true;
        h.rig.run(1);
        EXPECT_EQ(h.rig.ai->playerGetCaught, r.grab);
        EXPECT_EQ(h.caught->vorlaTakePlayer, r.grab);
    }
    // Behind a wall she does not see him, so she does not grab him.
    Hunt h(nightmare(), {0, 0.8f, -6.5f});
    // The screen is 1.5 units ahead of her and the player 3.5, about as near as in the rows above.
    // seePlayer is not forced this time: the eye has to find the line blocked by itself.
    h.rig.block("Screen", {0, 1.5f, -8.5f}, {6, 3, 0.2f});
    h.rig.run(3);
    EXPECT_FALSE(h.rig.ai->seePlayer);
    EXPECT_FALSE(h.rig.ai->playerGetCaught);
}

// The trigger handlers are called by hand and no step is run, so a changed flag comes from the
// handler just called. This is also why four volumes can share one holder object and need no
// shapes of their own.
TEST(SightVolumes, WardrobeSaunaCarSideAndTheNearVolume) {
    Rig rig;
    SceneObject& other = rig.block("Other", {-28, -5, -28}, {1, 1, 1});
    auto* playerCap = rig.playerObj->addComponent<CapsuleCollider>();
    Collider& player = *playerCap;
    Collider& her = *rig.vorla->getComponent<SphereCollider>();
    Collider& thing = *other.getComponent<Collider>();
    SceneObject& holder = rig.e.createObject("Volumes");
    auto* garde = holder.addComponent<gardeTrigger>();
    auto* bastu = holder.addComponent<BastuTrigger>();
    auto* car = holder.addComponent<vorlaStandCarTrigger>();
    auto* near = holder.addComponent<vorlaSeePlayerTrigger>();
    garde->vorla = bastu->vorla = car->vorla = near->vorla = rig.vorla;
    EnemyAIVorla& ai = *rig.ai;

    garde->onTriggerEnter(thing);
    EXPECT_FALSE(ai.playerHiding);
    garde->onTriggerEnter(player);
    EXPECT_TRUE(ai.playerHiding);
    garde->onTriggerExit(player);
    EXPECT_FALSE(ai.playerHiding);

    // This volume serves both of them: the player's collider switches playerHiding, hers switches
    // vorlaInBastu.
    bastu->onTriggerEnter(player);
    EXPECT_TRUE(ai.playerHiding);
    bastu->onTriggerExit(player);
    EXPECT_FALSE(ai.playerHiding);
    bastu->onTriggerEnter(her);
    EXPECT_TRUE(ai.vorlaInBastu);
    ai.bastuBomNere = true;
    // Starts at a value other than 15, so the check below proves that leaving with the bar down
    // sets the timer anew.
    ai.bastuTimer = 3;
    bastu->onTriggerExit(her);
    EXPECT_TRUE(ai.vorlaInBastu) << "the bar is down: she stays shut in";
    EXPECT_FLOAT_EQ(ai.bastuTimer, 15);
    EXPECT_FLOAT_EQ(ai.bastuDoorTimer, 20);
    ai.bastuBomNere = false;
    bastu->onTriggerExit(her);
    EXPECT_FALSE(ai.vorlaInBastu);

    car->onTriggerStay(player);
    EXPECT_FALSE(ai.vorlaStandBesideCar);
    car->onTriggerStay(her);
    EXPECT_TRUE(ai.vorlaStandBesideCar);
    car->onTriggerExit(her);
    EXPECT_FALSE(ai.vorlaStandBesideCar);

    struct Near {
        bool playerNear;
        bool exit;
        bool seen;
    };
    // The answer follows playerNearVorla, whether he stays in the volume or leaves it: the third
    // row shows that an exit can still report him seen.
    for (const Near& n :
         {Near{false, false, false}, Near{true, false, true}, Near{true, true, true}, Near{false, true, false}}) {
        // Reset for each case, so that a yes can only come from the call below.
        ai.seePlayer = false;
        ai.playerNearVorla = n.playerNear;
        if (n.exit)
            near->onTriggerExit(player);
        else
            near->onTriggerStay(player);
        EXPECT_EQ(ai.seePlayer, n.seen);
    }
}

TEST(SightVolumes, ThePrisonCellDoor) {
    Rig rig;
    auto* playerCap = rig.playerObj->addComponent<CapsuleCollider>();
    Collider& her = *rig.vorla->getComponent<SphereCollider>();
    SceneObject& noises = rig.e.createObject("noiceObjects");
    SceneObject& cam = rig.e.createObject("camSound");
    auto* lamp = cam.addComponent<camLampBlink>();
    auto* door = rig.e.createObject("CellDoor").addComponent<vorlaClosePrisondoor>();
    door->vorla = rig.vorla;
    door->noiceObjects = &noises;
    door->camSound = &cam;
    EnemyAIVorla& ai = *rig.ai;

    // While she sees the player nothing happens.
    ai.seePlayer = true;
    // A visit made while she sees him must not use up firstTime, or the next one would open the
    // door instead of closing it.
    door->onTriggerEnter(her);
    EXPECT_FALSE(ai.prisondoorClosed);
    EXPECT_TRUE(door->firstTime);
    ai.seePlayer = false;

    // Set beforehand to show that her first visit drops the noise she was following as well as
    // closing the door and starting the search.
    ai.vorlaHearObject = true;
    door->onTriggerEnter(her);
    EXPECT_TRUE(ai.prisondoorClosed);
    EXPECT_FALSE(ai.vorlaHearObject);
    EXPECT_TRUE(ai.startTimerSearch);
    EXPECT_FLOAT_EQ(ai.timerSearch, 4);
    EXPECT_FALSE(noises.activeSelf());
    EXPECT_TRUE(lamp->soundOff);
    door->onTriggerEnter(her);
    EXPECT_FALSE(ai.prisondoorClosed) << "later visits open the way again";

    ai.playerInPrison = ai.playerHiding = true;
    // The player's own passage is what ends his imprisonment, and it sets playerEscaped, which
    // changes what her later visits do.
    door->onTriggerEnter(*playerCap);
    EXPECT_FALSE(ai.playerInPrison);
    EXPECT_FALSE(ai.playerHiding);
    EXPECT_TRUE(door->playerEscaped);
    // Her second visit left this false. It is set by hand because another visit would clear it
    // again if he had not escaped; that it stays true is the proof.
    ai.prisondoorClosed = true;
    door->onTriggerEnter(her);
    EXPECT_TRUE(ai.prisondoorClosed) << "once he is out her visits leave the door alone";
}

TEST(SightVolumes, TheViewFromUnderTheBedTurnsToHer) {
    Rig rig;
    SceneObject& look = rig.e.createObject("BedCam2");
    auto* follow = look.addComponent<CameraFollowExample>();
    SceneObject& view = rig.e.createObject("bedCam2");
    view.setPosition({5, 0.3f, -10});
    auto* eyes = view.addComponent<bedEyes2>();
    eyes->vorla = rig.vorla;
    eyes->speed = 1;
    rig.run(1);
    // The test assigns neither field; both are filled in by the first step. The two objects' names
    // differ only in the first letter, BedCam2 for this one and bedCam2 for the view, so keep the
    // case when editing.
    EXPECT_EQ(eyes->playerStop.get(), &look);
    EXPECT_EQ(eyes->playerStopscript.get(), follow);
    // A yaw of 270 degrees turns +z to -x. The view has this heading after the first step, before
    // lookAtVorla is set.
    EXPECT_NEAR(view.localEulerAngles().y, 270, 1e-3);
    rig.run(5);
    EXPECT_TRUE(follow->enabled()) << "nothing happens until she peers in";
    eyes->lookAtVorla = true;
    const Vec3 toHer = glm::normalize(rig.vorla->position() - view.position());
    // The cosine of the angle between the view and the direction to her: it grows towards 1 as the
    // view turns to face her.
    float last = glm::dot(view.rotation() * Vec3(0, 0, 1), toHer);
    rig.run(1);
    EXPECT_FALSE(follow->enabled());
    const float now = glm::dot(view.rotation() * Vec3(0, 0, 1), toHer);
    EXPECT_GT(now, last);
    // The difference of the two angles is the turn made in one step, in radians: speed 1 over 0.02
    // s allows 0.02, a little over one degree. The clamp is needed because rounding can push a
    // cosine past 1, where acos gives no number.
    EXPECT_LT(std::acos(std::clamp(last, -1.0f, 1.0f)) - std::acos(std::clamp(now, -1.0f, 1.0f)), 0.02f + 1e-3f)
        << "at most speed × frame time";
    // Four seconds at 1 radian per second is more than half a turn, enough from any starting
    // direction.
    rig.seconds(4);
    EXPECT_NEAR(glm::dot(view.rotation() * Vec3(0, 0, 1), glm::normalize(rig.vorla->position() - view.position())), 1,
                1e-3);
}

TEST(EnemyEye, AnEyePressedIntoAShutLeafSeesNothingThroughIt) {
    // Her eye inside a leaf (she walked into a shut door): the sight line would start inside the
    // leaf, which a cast ignores; she must not see the player standing behind it.
    struct Row {
        const char* what;
        float leafZ;  // the leaf's centre along her view; the eye is at z = 0
        float axisZ;  // her own position (her axis) along her view
        bool before, expected;
    };
    // The leaf is 0.08 thick, so it reaches 0.04 either side of leafZ. At 0.02 it encloses the
    // eye; at -0.1 it lies between her axis at -0.2 and the eye; at -0.2 it encloses the axis. At
    // -0.5 it ends at -0.46, behind her axis, and must not count. At 30 it is far behind the
    // player.
    for (const Row& row :
         {Row{"no leaf near", 30, 0, false, true}, Row{"eye inside the leaf", 0.02f, 0, false, false},
          Row{"eye inside the leaf, seen before", 0.02f, 0, true, false}, Row{"leaf just ahead", 0.3f, 0, true, false},
          Row{"eye poked through the leaf she presses into", -0.1f, -0.2f, false, false},
          Row{"her axis inside the leaf, eye through it", -0.2f, -0.2f, false, false},
          Row{"leaf behind her", -0.5f, -0.2f, false, true}}) {
        SCOPED_TRACE(row.what);
        EyeFixture f(0);
        f.ai->object().setPosition({0, 0, row.axisZ});
        // The eye is a child of the enemy and moves with her, so it is put back to z = 0 after she
        // has been moved, not before.
        f.eye->myTransform->setPosition({0, 1.6f, 0});
        f.placePlayer(3, 0);
        SceneObject& leaf = f.e.createObject("door1");
        leaf.setPosition({0, 1.5f, row.leafZ});
        auto* b = leaf.addComponent<BoxCollider>();
        b->size = {1.48f, 3, 0.08f};
        b->refresh();
        // A leaf has to clear an earlier sighting too, which the rows seen before check.
        f.ai->seePlayer = row.before;
        f.e.frame(0.02);
        EXPECT_EQ(f.ai->seePlayer, row.expected);
    }
}

TEST(SightVolumes, TheNearVolumeDoesNotSeeThroughAShutLeafOrAWall) {
    struct Row {
        const char* what;
        float leafZ;  // relative to her eye, along +z; the player stands 1.2 m ahead
        bool seen;
    };
    for (const Row& row : {Row{"nothing between", -20, true}, Row{"a shut leaf between", 0.6f, false},
                           Row{"her eye inside the leaf", 0.02f, false}}) {
        SCOPED_TRACE(row.what);
        Rig rig;
        // No rotation makes her face +z, so the offsets along z below are distances ahead of her.
        rig.vorla->setRotation(Quat(1, 0, 0, 0));
        rig.run(1);
        // Switched off after one step and before her eye's position is read, since the player and
        // the leaf are placed from that point.
        rig.ai->setEnabled(false);  // she stays where she is
        const Vec3 eye = rig.ai->vorlaEye->position();
        rig.playerObj->setPosition(eye + Vec3(0, -0.8f, 1.2f));
        auto* playerCap = rig.playerObj->addComponent<CapsuleCollider>();
        playerCap->radius = 0.4f;
        // His middle is 0.8 under her eye and half his height is 1.38, so he reaches 0.58 above it
        // and stands across her level view. His front is at 1.2 - 0.4 = 0.8 ahead, clear of the
        // leaf at 0.6.
        playerCap->height = 2.76f;
        playerCap->refresh();
        SceneObject& leaf = rig.block("door1", eye + Vec3(0, -0.6f, row.leafZ), {1.48f, 3, 0.08f});
        (void)leaf;
        auto* near = rig.e.createObject("Volumes").addComponent<vorlaSeePlayerTrigger>();
        near->vorla = rig.vorla;
        // With this set and nothing between them the volume reports him seen, as the first row
        // confirms, so a no in the other rows is the leaf's doing.
        rig.ai->playerNearVorla = true;
        rig.ai->seePlayer = false;
        near->onTriggerStay(*playerCap);
        EXPECT_EQ(rig.ai->seePlayer, row.seen);
    }
}
