// The generated house scene "Scene": it loads cleanly, holds every object the game's behaviours
// look up, its navigation mesh joins the patrol and the way out, and the player can stand in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "audio/soundEffects.h"
#include "engine/audio.h"
#include "player/FPSControllerNEW.h"
#include "player/playerCrawl.h"
#include "run/playerCaught.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/fields.h"

#include <algorithm>
#include <map>

using namespace eng;

namespace {

// The content path is joined to the source directory at compile time, so the tests find the same
// files whatever directory they are run from.
EngineConfig houseConfig() {
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    return cfg;
}

// An engine with the scene loaded, together with the record of how the load went. All three
// members are initialised before the constructor's body runs, so the log sink can append to the
// problem list from the first message on.
struct LoadedHouse {
    Engine engine{houseConfig()};
    std::vector<std::string> problems;
    bool started = false;

    LoadedHouse() {
        // The sink keeps a raw pointer to this object, so it must not outlive the constructor's
        // use of it. The one it replaces is kept and put back below.
        LogSink previous = setLogSink([this](LogLevel level, std::string_view line) {
            // Everything above or beside Info counts as a problem. The line arrives as a view, so
            // it is copied into a string that stays valid after the call.
            if (level != LogLevel::Info) problems.emplace_back(line);
        });
        installSimModules(engine);
        // The scene is started only if the project loaded, because && stops at the first false. A
        // true value therefore means that both steps succeeded.
        started = engine.loadProject() && engine.startScene("Scene");
        // From here on messages go to the earlier sink again, so the problem list holds what was
        // logged during loading and nothing from the frames that tests run later.
        setLogSink(previous);
    }
};

// The scene is loaded on the first call and kept until the program ends, which spares most tests a
// load of their own. Changes persist: a test that moves the player or switches objects on or off
// leaves them so for the next. A test that needs an untouched scene builds its own LoadedHouse.
LoadedHouse& house() {
    static LoadedHouse h;
    return h;
}

// A name with no match gives the origin instead of a failure, so a misspelt name shows up as a
// wrong place or a failed path. With several matches the first one counts.
Vec3 posOf(const char* path) {
    auto all = house().engine.findAllNamed(path);
    return all.empty() ? Vec3(0) : all.front()->position();
}

}  // namespace

TEST(HouseScene, LoadsWithoutProblems) {
    ASSERT_TRUE(house().started);
    // Each logged line becomes a failure of its own, so one run shows the whole list and not just
    // the first problem.
    for (const auto& line : house().problems) ADD_FAILURE() << line;
}

TEST(HouseScene, EveryNamedObjectExistsOnce) {
    // A name with slashes is a path through parents, while a plain name also finds nested objects:
    // crouchButton is looked up plainly here and as Canvas/crouchButton further down. Renaming or
    // duplicating an object in the scene breaks this list.
    std::vector<std::string> names = {"GameController",
                                      "Player",
                                      "Player/playerHead",
                                      "Player/playerHead/Main Camera",
                                      "Player/checkGround",
                                      "playerInBed",
                                      "playerInBedView/animationHolder",
                                      "playerInBedView/animationHolder/playerInBedCam",
                                      "VorlaParent",
                                      "VorlaParent/animationHolder",
                                      "VorlaParent/VorlaEye",
                                      "VorlaParent/doorRay",
                                      "VorlaParent/checkGround",
                                      "VorlaParent/animationHolder/VorlaEyeColor",
                                      "VorlaParent/animationHolder/VorlaSkin",
                                      "VorlaParent/animationHolder/VorlaBone",
                                      "PlayerStartPos",
                                      "VorlaStartPos",
                                      "PlayerSpawn",
                                      "PlayerInPos",
                                      "PlayerOutPos",
                                      "playerResetPos",
                                      "resetFloor",
                                      "CanJumpIn",
                                      "CanJumpOut",
                                      "jumpWindow",
                                      "camIndoor",
                                      "camOutdoor",
                                      "holeCollider",
                                      "KnarrandeGolv",
                                      "KnarrandeGolvExtreme",
                                      "tavla",
                                      "tavelbitTrigger",
                                      "exitDoor",
                                      "backDoor",
                                      "vindDoor",
                                      "bastuDoor",
                                      "bastuDoorCarv",
                                      "bastuBom",
                                      "prisonDoor",
                                      "oldDoor",
                                      "oldDoorLeft",
                                      "oldDoorStop",
                                      "garagePort",
                                      "kylDoor",
                                      "car",
                                      "carHead",
                                      "cartargetTemp",
                                      "PlayerCarPos",
                                      "coffin4",
                                      "coffinBY",
                                      "coffinHead1",
                                      "coffinHead2",
                                      "coffintargetTemp4",
                                      "coffintargetTempBY",
                                      "PlayerCoffinPos",
                                      "PlayerCoffinBYPos",
                                      "brunn",
                                      "brunnsvev",
                                      "Spider",
                                      "spiderNest",
                                      "Teddy",
                                      "TeddyPos",
                                      "fallTimerTrigger1",
                                      "fallTimerTrigger2",
                                      "Canvas",
                                      "joystick",
                                      "joystickTexture",
                                      "joystickRingTexture",
                                      "swipe",
                                      "crouchButton",
                                      "optionButton",
                                      "mittPrick",
                                      "blackScreenTexture",
                                      "haveToLeaveText",
                                      "day5LastDay",
                                      "day5LastDayText",
                                      "allBedButtons",
                                      "ljudHolder",
                                      "soundHolder",
                                      "soundHolder2",
                                      "musicHolder",
                                      "musicHolderNightmare",
                                      "kliverUrBedLjud",
                                      "Sound1",
                                      "Sound2",
                                      "Sound3",
                                      "SoundIn",
                                      "SoundOut",
                                      "teddyMusicHolder",
                                      "VorlaHuntMusicHolder",
                                      "doorklocka1",
                                      "doorklocka2",
                                      "bloodHanging",
                                      "rats",
                                      "bloodOnBed",
                                      "savedValue",
                                      "extraLock",
                                      "extraLockHard",
                                      "extraLockExtreme",
                                      "lampa1",
                                      "lampa2",
                                      "planka1",
                                      "planka2",
                                      "hangLock"};
    // Both ends are included, so a stem of "Nav" with 1 and 16 adds sixteen names, Nav1 to Nav16.
    auto numbered = [&](const std::string& stem, int from, int to) {
        for (int i = from; i <= to; ++i) names.push_back(stem + std::to_string(i));
    };
    numbered("Nav", 1, 16);
    numbered("door", 1, 10);
    numbered("loda", 1, 12);
    numbered("kitchenDoor", 1, 6);
    numbered("vitrinDoor", 1, 4);
    numbered("day", 1, 6);
    numbered("bed", 1, 3);
    numbered("bedTrigger", 1, 3);
    numbered("BedCam", 1, 3);
    numbered("bedtargetTemp", 1, 3);
    numbered("bedButton", 1, 3);
    numbered("gardeTrigger", 1, 3);
    numbered("tavelBitPlace", 1, 3);
    numbered("padlockCodePL", 1, 5);
    numbered("battery", 1, 5);
    // The number of points in each OP group; group k reads entry k - 1. The first point of a group
    // has no suffix, so group 2 with its 5 points gives OP2, OP2_2, OP2_3, OP2_4 and OP2_5. A
    // group that grows or shrinks needs its count changed here.
    const int layout[] = {7, 5, 6, 7, 7};
    for (int k = 1; k <= 5; ++k)
        for (int i = 1; i <= layout[k - 1]; ++i)
            names.push_back(i == 1 ? "OP" + std::to_string(k) : "OP" + std::to_string(k) + "_" + std::to_string(i));
    // These stand beside day1 to day6 from above. Each must still be found once, so the lookup has
    // to compare whole names: a prefix match would count day1Text as a second day1.
    for (int i = 1; i <= 6; ++i) names.push_back("day" + std::to_string(i) + "Text");
    // An expectation rather than an assertion keeps the loop going, so one run names every object
    // that is absent (size 0) or doubled (size 2 or more).
    for (const auto& n : names) EXPECT_EQ(house().engine.findAllNamed(n).size(), 1u) << n;
}

TEST(HouseScene, DoorsCarryTheirStateTagsAndMoveAsKinematicBodies) {
    struct Row {
        const char* name;
        const char* tag;
    };
    // Samples from each family of doors, plus three objects that are not doors. The number in a
    // tag need not be the number in the name: loda3 carries loda2Closed and kitchenDoor5 carries
    // kitchenDoor2Closed. The comparison is exact, including upper and lower case, as in
    // vitrindoorLclosed.
    const Row rows[] = {{"door1", "innerdoorClosed"},
                        {"door4", "innerdoorClosed"},
                        {"door5", "smalldoorClosed"},
                        {"door10", "smalldoorClosed"},
                        {"door7", "garde1Closed"},
                        {"exitDoor", "exitdoor"},
                        {"backDoor", "innerdoorLocked"},
                        {"vindDoor", "innerdoorLocked"},
                        {"kylDoor", "kylClosed"},
                        {"loda1", "loda1Closed"},
                        {"loda3", "loda2Closed"},
                        {"kitchenDoor5", "kitchenDoor2Closed"},
                        {"vitrinDoor3", "vitrindoorLclosed"},
                        {"oldDoor", "doorClosed"},
                        {"VorlaParent", "vorla"},
                        {"Player", "Player"},
                        {"resetFloor", "resetfloor"}};
    for (const Row& row : rows) {
        auto all = house().engine.findAllNamed(row.name);
        // This has to stop the test, because front() on an empty result in the next line would be
        // undefined.
        ASSERT_EQ(all.size(), 1u) << row.name;
        EXPECT_EQ(all.front()->tag(), row.tag) << row.name;
    }
    for (const char* d : {"door1", "door5", "door7", "exitDoor", "loda2", "kitchenDoor1"}) {
        SceneObject* o = house().engine.findAllNamed(d).front();
        Body* body = o->getComponent<Body>();
        ASSERT_NE(body, nullptr) << d;
        // A kinematic body goes where code or animation puts it and is not pushed about by forces,
        // so a door keeps its pose when something leans on it. The collider checked next gives it
        // a shape to bump into.
        EXPECT_TRUE(body->isKinematic) << d;
        EXPECT_NE(o->getComponent<BoxCollider>(), nullptr) << d;
    }
    // These volumes must all sit on layer 8 exactly. One that is moved to another layer is
    // reported by its name.
    for (const char* v : {"CanJumpIn", "CanJumpOut", "resetFloor", "bedTrigger1", "gardeTrigger2", "knarr1"})
        EXPECT_EQ(house().engine.findAllNamed(v).front()->layer(), 8) << v;
}

TEST(HouseScene, PatrolAndWayOutAreWalkable) {
    NavModule& nav = *house().engine.module<NavModule>();
    // Both points are first snapped to the mesh within a distance of 2, since the objects' own
    // positions need not lie on it. If either has no mesh that near, the result is Invalid, which
    // fails the expectations below just as an incomplete path does.
    auto path = [&](Vec3 from, Vec3 to) {
        auto a = nav.samplePosition(from, 2.0f);
        auto b = nav.samplePosition(to, 2.0f);
        if (!a || !b) return NavPathStatus::Invalid;
        return nav.findPath(*a, *b).status;
    };
    for (int i = 1; i <= 16; ++i) {
        // The remainder closes the loop: 15 is followed by 16, and 16 gives 16 % 16 + 1 = 1, so
        // the last leg leads from Nav16 back to Nav1.
        const std::string a = "Nav" + std::to_string(i), b = "Nav" + std::to_string(i % 16 + 1);
        EXPECT_EQ(path(posOf(a.c_str()), posOf(b.c_str())), NavPathStatus::Complete) << a << " -> " << b;
    }
    // Complete is required, so a path that ends partway, for instance at a gap in the mesh on the
    // stairs, does not count.
    EXPECT_EQ(path(posOf("PlayerStartPos"), posOf("exitDoorInside")), NavPathStatus::Complete);
    EXPECT_EQ(path(posOf("VorlaStartPos"), posOf("PlayerStartPos")), NavPathStatus::Complete);
    // the corners of a path from the attic to the basement pass every storey
    auto a = nav.samplePosition(posOf("Nav12"), 2.0f);
    auto b = nav.samplePosition(posOf("Nav13"), 2.0f);
    ASSERT_TRUE(a && b);
    auto p = nav.findPath(*a, *b);
    ASSERT_EQ(p.status, NavPathStatus::Complete);
    // Both start far outside the house's heights, so the first corner replaces each of them. A
    // path without corners would leave highest at -100 and fail the check below.
    float lowest = 100, highest = -100;
    for (const Vec3& c : p.corners) {
        lowest = std::min(lowest, c.y);
        highest = std::max(highest, c.y);
    }
    // The attic floor is at 7.2 and the basement floor at -3.6, as the later tests have it. Each
    // limit leaves 0.2 of slack for corners that lie slightly off the floor.
    EXPECT_GT(highest, 7.0f);
    EXPECT_LT(lowest, -3.4f);
}

TEST(HouseScene, PlayerStandsOnTheBedroomFloorAndTheCameraIsFoundByTag) {
    Engine& e = house().engine;
    SceneObject* player = e.findAllNamed("Player").front();
    SceneObject* inBed = e.findAllNamed("playerInBed").front();
    // the morning hands over from the bed rig to the player
    inBed->setActive(false);
    player->setActive(true);
    // This is the shared house, so the player stays active and where he ends up after this test.
    // Later tests on it set up their own position and do not count on this one.
    player->setPosition(posOf("PlayerStartPos"));
    auto* capsule = player->getComponent<CharacterCapsule>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->height, 2.76f);
    EXPECT_FLOAT_EQ(capsule->radius, 0.4f);
    // Ten moves of 0.2 offer at most 2 units of descent, enough to close a small gap under the
    // start point. A hole in the floor would let him sink further and fail the height check.
    for (int i = 0; i < 10; ++i) {
        e.frame(0.02f);
        capsule->move(Vec3(0, -0.2f, 0));
    }
    EXPECT_TRUE(capsule->isGrounded());
    // The object's position is the centre of the capsule, so half of its height, 2.76 / 2 = 1.38,
    // is taken off to get the feet. Standing on the upper floor at 3.6 puts the centre near 4.98.
    const float feet = player->position().y - 1.38f;
    EXPECT_NEAR(feet, 3.6f, 0.1f) << "on the upper floor";
    SceneObject* cam = e.findWithTag("MainCamera");
    ASSERT_NE(cam, nullptr);
    // The name and the parent together prove that the tag leads to the camera on the player's head
    // and not to another one in the scene.
    EXPECT_EQ(cam->name(), "Main Camera");
    EXPECT_EQ(cam->parent()->name(), "playerHead");
    ASSERT_NE(cam->getComponent<Camera>(), nullptr);
    EXPECT_FLOAT_EQ(cam->getComponent<Camera>()->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(cam->getComponent<Camera>()->farClip, 35.0f);
}

// Walks him through the hall's volumes, some of which remove themselves once entered, so it plays
// in a house of its own and leaves the shared one as it loaded.
TEST(HouseScene, PlayerClimbsTheStairsToTheUpperFloorAndTheAttic) {
    LoadedHouse h;
    ASSERT_TRUE(h.started);
    Engine& e = h.engine;
    SceneObject* player = e.findAllNamed("Player").front();
    e.findAllNamed("playerInBed").front()->setActive(false);
    player->setActive(true);
    auto* capsule = player->getComponent<CharacterCapsule>();
    ASSERT_NE(capsule, nullptr);
    // from the foot of the main stairs in the hall, walking north up the flight
    player->setPosition(Vec3(9.15f, 1.42f, 2.5f));
    e.frame(0.02f);
    // No frame runs inside the loop, so only these moves carry him. Each goes 0.05 forward and
    // presses 0.2 down, which keeps him on the steps. The way from 2.5 to 11 takes 170 moves when
    // nothing slows him; the cap of 400 ends the loop if he is stuck.
    for (int i = 0; i < 400 && player->position().z < 11.0f; ++i) capsule->move(Vec3(0, -0.2f, 0.05f));
    // The loop also ends at its cap, so this check tells an arrival from a climb that got stuck.
    // The limit lies a little under the loop's own 11.0.
    EXPECT_GT(player->position().z, 10.9f) << "reached the top of the flight";
    EXPECT_NEAR(player->position().y - 1.38f, 3.6f, 0.15f) << "stands on the upper floor";
    // round through the landing to the foot of the attic flight, then up
    player->setPosition(Vec3(9.15f, 3.6f + 1.42f, 2.5f));
    e.frame(0.02f);
    for (int i = 0; i < 400 && player->position().z < 11.0f; ++i) capsule->move(Vec3(0, -0.2f, 0.05f));
    EXPECT_GT(player->position().z, 10.9f);
    EXPECT_NEAR(player->position().y - 1.38f, 7.2f, 0.15f) << "stands on the attic floor";
}

// The shared holder plays the sounds of the player's own doings where he is: wherever he stands,
// its one-shots start at his camera (his ears), so crouching, landing and being caught are heard
// at full volume and not from the hall.
TEST(HouseScene, ThePlayersOwnSoundsPlayWhereHeIs) {
    Engine& e = house().engine;
    SceneObject* player = e.findAllNamed("Player").front();
    e.findAllNamed("playerInBed").front()->setActive(false);
    player->setActive(true);
    SceneObject* cam = e.findAllNamed("Player/playerHead/Main Camera").front();
    struct Row {
        const char* who;
        Ref<SceneObject> holder;
        const char* op;
    };
    SceneObject* crouch = e.findAllNamed("Canvas/crouchButton").front();
    // Each holder is read from the component that plays the sound, so a single component wired to
    // a different holder fails under its own name.
    const Row rows[] = {
        {"crouching", crouch->getComponent<playerCrawl>()->soundHolder, "hukarSig"},
        {"landing", player->getComponent<FPSControllerNEW>()->soundHolder, "playerLandSound"},
        {"caught", player->getComponent<playerCaught>()->soundHolder, "playerCaught"},
    };
    // One spot on each of three storeys, with the centre 1.4 above the floor: 3.6 + 1.4 = 5
    // upstairs, 1.4 on the ground floor and -3.6 + 1.4 = -2.2 in the basement.
    for (const Vec3 at : {Vec3(3, 5, 9), Vec3(13, 1.4f, 4.5f), Vec3(12, -2.2f, 6)}) {
        player->setPosition(at);
        // The frames come after the jump to the new spot and before the sound, so the holder has
        // time to reach the camera's new position.
        for (int i = 0; i < 3; ++i) e.frame(0.02f);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.who);
            ASSERT_TRUE(r.holder);
            auto* fx = r.holder->getComponent<soundEffects>();
            ASSERT_NE(fx, nullptr);
            // The count is taken before the call, so growth proves that this call started a voice.
            // Without it, back() could return one left over from an earlier row.
            const size_t before = e.module<AudioModule>()->voices().size();
            ASSERT_TRUE(fx->callOp(r.op));
            ASSERT_GT(e.module<AudioModule>()->voices().size(), before);
            const Voice& v = e.module<AudioModule>()->voices().back();
            // The distance is measured to the camera and not to the player's centre, so a source
            // placed at his middle would be too far off.
            EXPECT_LT(glm::distance(v.source->object().position(), cam->position()), 0.05f);
        }
    }
}

namespace {

// The reference fields of a component that are set, and those that are not.
class RefsSeen final : public Fields {
public:
    // Maps a field's name to whether it points at something. A name that is absent means the
    // component described no such reference, which differs from one that is present but false. The
    // transparent comparison lets count() take a plain C string without building a std::string.
    std::map<std::string, bool, std::less<>> set;
    void field(std::string_view, bool&) override {}
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, Vec3&) override {}
    void field(std::string_view, Quat&) override {}
    void field(std::string_view, Color&) override {}
    void field(std::string_view, std::vector<float>&) override {}
    void field(std::string_view, std::vector<int>&) override {}
    void field(std::string_view, std::vector<std::string>&) override {}
    void field(std::string_view, PrefabRef&) override {}
    void refField(std::string_view name, const RefSlot& slot) override {
        set[std::string(name)] = static_cast<bool>(*slot.ref);
    }
    // Lists of references are not recorded, so a list field named in the table below would be
    // reported as absent.
    void refListField(std::string_view, const RefListSlot&) override {}
};

// Types are compared by their registered name, which lets the table below hold them as text
// without including each component's header. The first match is returned, still owned by its
// object, or null when there is none.
Component* componentNamed(SceneObject& o, std::string_view type) {
    for (auto& c : o.components())
        if (c->typeInfo().name == type) return c.get();
    return nullptr;
}

}  // namespace

// The components of the house's volumes, ambience, music and nightmare dressing sit on their
// objects with every reference they use set.
TEST(HouseScene, TheHousesSmallComponentsAreOnTheirObjectsWithTheirReferences) {
    struct Row {
        const char* path;
        const char* type;
        // An empty list means that only the component's presence is checked. A reference left out
        // of the list may be unset without failing the test.
        std::vector<const char*> refs;
    };
    // An object with several components gets a row for each, as musicHolder and GameController do.
    const Row rows[] = {
        {"AtticFurniture/triggerFallFloor", "triggerFallFloor", {"bit1", "bit2", "bit3", "bit4", "soundHolder"}},
        {"AtticFurniture/weakFloor/bit1/fallSensor", "onlySound", {}},
        {"AtticFurniture/fallTimerTrigger1", "stratFallTimer", {"player", "Sound1", "Sound2"}},
        {"Backyard/fallTimerTrigger2", "stratFallTimer", {"player", "Sound1", "Sound2"}},
        {"Backyard/wellSoundTrigger", "fadeBGsoundsBR", {"Sound1", "Sound2", "landSoundTrigger"}},
        {"Backyard/wellLandTrigger", "playerLandBR", {"soundHolder"}},
        {"triggerHolder/resetFloorTrigger", "resetFloorTrigger", {"bats", "triggerHolder"}},
        {"ljudHolder", "FollowTransform", {"targetTransform"}},
        {"BasementFurniture/cellarSoundIn", "fadeBGsounds", {"Sound1", "Sound2"}},
        {"BasementFurniture/cellarSoundOut", "fadeBGsounds", {"Sound1", "Sound2"}},
        {"nightSoundHolder", "FadeNightSound", {}},
        {"Backyard/nightSoundHigh1", "TriggerNightSoundHigh", {"nightSoundHolder"}},
        {"Backyard/nightSoundHigh2", "TriggerNightSoundHigh", {"nightSoundHolder"}},
        {"Backyard/nightSoundLow1", "TriggerNightSoundLow", {"nightSoundHolder"}},
        {"Backyard/nightSoundLow2", "TriggerNightSoundLow", {"nightSoundHolder"}},
        {"Backyard/cricketsHolder", "fadecrickers", {}},
        {"Backyard/forestSoundTrigger", "triggerForestSound", {"soundHolder"}},
        {"Garage/generator", "generatorSound", {}},
        {"GameController", "StopAllSound", {}},
        {"musicHolder", "PlayMusic", {}},
        {"musicHolder", "fadeMusic", {}},
        {"momHuntMusicHolder", "FadeHuntMusic", {"musicHolder"}},
        {"VorlaHuntMusicHolder", "sas", {}},
        {"BedroomFurniture/bed1/mattress", "changeTextureNightmareSecond", {}},
        {"BedroomFurniture/TavlaSR1/model", "changeTextureNightmare", {}},
        {"Canvas/allTexts/haveToLeaveText", "TextInactivate", {}},
        {"HallFurniture/needToGetOutTrigger", "NeedToGetOuttrigger", {"needToGetOutText"}},
        {"GameController", "endDay", {"bastuSteamHolder", "spraySoundHolder"}},
    };
    Engine& e = house().engine;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " " + r.type);
        auto found = e.findAllNamed(r.path);
        ASSERT_EQ(found.size(), 1u);
        Component* c = componentNamed(*found.front(), r.type);
        ASSERT_NE(c, nullptr);
        // A fresh collector for each row keeps fields of the same name, such as soundHolder, from
        // carrying over from the component before.
        RefsSeen seen;
        c->describe(seen);
        for (const char* ref : r.refs) {
            // This check comes first because operator[] in the next line would quietly insert an
            // absent name as false and report it as unset.
            ASSERT_TRUE(seen.set.count(ref)) << ref;
            EXPECT_TRUE(seen.set[ref]) << ref << " is unset";
        }
    }
}

// The two drops: walking onto the attic's weak boards or over the well's curb drops the player
// down a shaft long enough that the landing kills.
TEST(HouseScene, TheWeakAtticFloorAndTheWellAreDeadlyDrops) {
    struct Row {
        const char* where;
        Vec3 edge;     // where he sets foot at the drop's edge
        Vec3 over;     // the capsule's centre over the drop's mouth, a step on
        float bottom;  // the floor the player lands on
    };
    // The heights are the floor plus 1.4, just over the capsule's half height of 1.38. The attic
    // shaft falls from 7.2 to -3.6, which is 10.8, and the well from its curb at 0.25 to -10,
    // which is 10.25.
    const Row rows[] = {
        {"attic boards", {1.8f, 7.2f + 1.4f, 5.1f}, {0.8f, 7.2f + 1.4f, 5.1f}, -3.6f},
        {"well", {12.0f, 0.25f + 1.4f, 16.7f}, {12.0f, 0.25f + 1.4f, 18.0f}, -10.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.where);
        // Each drop gets a newly loaded house, because a death leaves its flag and the changed
        // scene behind, and the second row would then start out already killed.
        LoadedHouse h;
        ASSERT_TRUE(h.started);
        Engine& e = h.engine;
        SceneObject* player = e.findAllNamed("Player").front();
        e.findAllNamed("playerInBed").front()->setActive(false);
        player->setActive(true);
        e.frame(0.02f);  // the controller starts at "PlayerSpawn"
        // He is moved only after the frame above has run, since the controller's start would
        // otherwise carry him back to the spawn point.
        player->setPosition(r.edge);
        // Fifty frames of 0.02 give him one second at the edge, so he has settled there before the
        // step over the mouth.
        for (int i = 0; i < 50; ++i) e.frame(0.02f);
        player->setPosition(r.over);
        auto* ai = e.findAllNamed("VorlaParent").front()->getComponent<EnemyAIVorla>();
        bool killed = false;
        // The fall gets at most 200 frames, or 4 seconds. The loop stops in the frame the death is
        // flagged, so the position below is the one he died at.
        for (int i = 0; i < 200 && !killed; ++i) {
            e.frame(0.02f);
            killed = ai->playerFallDeath;
        }
        EXPECT_TRUE(killed);
        // This rules out a death from some other cause or on a ledge halfway down. In the well,
        // for example, his centre must end up near -10 + 1.38 = -8.62.
        EXPECT_NEAR(player->position().y - 1.38f, r.bottom, 0.3f) << "landed at the bottom";
    }
}
