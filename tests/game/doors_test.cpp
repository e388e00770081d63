// Door and drawer controllers on small doors built in code, driven by their own clips from
// content/clips: tags and timers, carving, locks, sounds and colliders.
#include <gtest/gtest.h>

#include <functional>

#include "core/MyHelper.h"
#include "core/settings_keys.h"
#include "doors/doorControllers.h"
#include "doors/door_common.h"
#include "doors/oldDoors.h"
#include "doors/prisonDoor.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "items/camLampBlink.h"
#include "game/test_content.h"

using namespace eng;

namespace {

// One door under a fixed frame: a kinematic body turned (or slid) by its own clips, carrying
// the tag, the box, the clips, the controller, an obstacle and a sound source.
struct DoorRig {
    // The engine owns the scene objects and components; the pointers below only refer to them, so
    // they are good only while this rig lives. A fresh rig per table row therefore also means a
    // fresh scene and fresh settings.
    Engine e{contentConfig()};
    SceneObject* door = nullptr;
    ClipPlayer* anim = nullptr;
    NavObstacle* obstacle = nullptr;
    BoxCollider* box = nullptr;
    AudioSource* source = nullptr;

    // The clip names registered here are the same strings make() puts into the controller's sound
    // fields. That is what lets sounds() report which field was played simply by reading a clip's
    // name.
    explicit DoorRig(std::map<std::string, int> settings = {}) {
        installSimModules(e);
        // Settings go in before a door exists, so a controller finds its difficulty value already
        // stored when make() creates it and runs its first frame.
        for (auto& [k, v] : settings) e.settings().setInt(k, v);
        for (const char* s : {"open", "close", "locked", "unlocked", "ljud", "ljud2", "ut", "in"})
            e.module<AudioModule>()->addClip(AudioClip::silence(s, 20));
    }

    // Builds the parts first, then the controller, then fills its sound and obstacle fields, and
    // only then runs a frame, so the controller's first frame sees a complete door. T must have
    // all the fields assigned below. The returned pointer belongs to the door object, not to the
    // caller.
    template <class T>
    T* make(const char* tag, std::vector<std::string> clips) {
        SceneObject& frame = e.createObject("DoorFrame");
        door = &e.createObject("Door", &frame);
        door->setTag(tag);
        auto* body = door->addComponent<Body>();
        body->isKinematic = true;
        body->useGravity = false;
        box = door->addComponent<BoxCollider>();
        // With a width of 1 and its centre at x = 0.5, the box spans x from 0 to 1, y from 0 to 2
        // and z from -0.05 to 0.05. The object's origin is thus on the hinge edge, and turning the
        // object swings the box around that edge.
        box->center = {0.5f, 1, 0};
        box->size = {1, 2, 0.1f};
        box->refresh();
        anim = door->addComponent<ClipPlayer>();
        // No clip may start by itself: the tests time everything from their own play() call.
        anim->playAutomatically = false;
        anim->clips = std::move(clips);
        obstacle = door->addComponent<NavObstacle>();
        // Carving starts off, so a carve flag found on later was switched on by the controller.
        doors::setCarve(obstacle, false);
        source = door->addComponent<AudioSource>();
        source->setPlayOnAwake(false);
        T* c = door->addComponent<T>();
        // Both fields point at the one obstacle, so whichever of them a controller switches, the
        // tests can read the result from rig.obstacle.
        c->obs = obstacle;
        c->Innerdoor = obstacle;
        // Each sound field gets a name of its own, so a controller that plays the wrong field
        // fails the comparison, for example "ljud" where "ljud2" is expected.
        c->doorOpen = "open";
        c->doorClose = "close";
        c->doorLockedLjud = "locked";
        c->doorUnLockedLjud = "unlocked";
        c->doorLjud = "ljud";
        c->doorLjud2 = "ljud2";
        c->LodaUt = "ut";
        c->LodaIn = "in";
        // One frame of 0.02 s lets the new components start before the test acts on them.
        e.frame(0.02);
        return c;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) e.frame(0.02);
    }
    // Turns seconds into whole frames of 0.02 s. Adding 0.5 rounds to the nearest frame, so 0.9 s
    // gives 45 frames even if the float division lands slightly below 45.
    void seconds(float s) { run(static_cast<int>(s / 0.02f + 0.5f)); }
    void play(const char* clip) { MyHelper::PlayAnim(anim, clip); }
    // Names of the clips voiced by this door's source, in the order the audio module lists them. A
    // sound started twice appears twice, which is how the tests notice a repeated transition.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const Voice& v : e.module<AudioModule>()->voices())
            if (v.source.get() == source) out.push_back(v.clip->name());
        return out;
    }
    const std::string& tag() const { return door->tag(); }
};

using Maker = std::function<DoorController*(DoorRig&)>;

// Packs a door type, its starting tag and its clips into one callable, so rows with different
// controller types fit in one table through the DoorController base. The clips are copied into the
// callable, but the tag is captured as a bare pointer, so it has to be a string literal or
// something else that outlives the row.
template <class T>
Maker maker(const char* tag, std::vector<std::string> clips) {
    return [=](DoorRig& r) -> DoorController* { return r.make<T>(tag, clips); };
}

}  // namespace

// Every family: closed tag → "Untagged" while the open clip runs → open tag after its wait →
// "Untagged" while closing → the tag it settles on; sounds, carving and collider along the way.
TEST(DoorControllers, EveryFamilyFollowsItsClipsThroughItsTags) {
    struct Row {
        const char* family;
        Maker make;
        const char* openClip;
        const char* closeClip;
        const char* openTag;
        const char* closedTag;
        // Seconds from the start of a clip to the settled tag, used for opening and closing alike.
        float wait;
        const char* openSound;
        const char* closeSound;
        // Expected carve flag from the start of the opening until the door has shut again. After
        // that it must be off for every family.
        bool carves;
        // True where the door's own box is switched off during the swing. It must be on again once
        // the door settles, whichever value stands here.
        bool colliderOff;
        // Expected DoorMoving during the swing. No row sets both this and colliderOff: a family
        // either reports that it moves, or drops its collider, or, like the drawers, does neither.
        bool moving;
    };
    // The two hall doors each hold the other side's open clip as well as their own, so their
    // controllers must react to the right name among similar ones. The wardrobe is the only row
    // that closes with "ljud2", and the second kitchen door is the one that drops its collider
    // without carving.
    const Row rows[] = {
        {"inner", maker<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"}),
         "InnerdoorOpen", "InnerdoorClose", "innerdoorOpen", "innerdoorClosed", 1, "open", "close", true, false, true},
        {"small", maker<OpenCloseSmallDoors>("smalldoorClosed", {"SmallDoorOpen", "SmallDoorClose", "SmallDoorLocked"}),
         "SmallDoorOpen", "SmallDoorClose", "smalldoorOpen", "smalldoorClosed", 1, "open", "close", true, false, true},
        {"boot lid", maker<openCloseBaklucka>("bakluckaClosed", {"bakluckaOpen", "bakluckaClose"}), "bakluckaOpen",
         "bakluckaClose", "bakluckaOpen", "bakluckaClosed", 1, "open", "close", false, false, true},
        {"bonnet", maker<openCloseMotorhuv>("motorhuvClosed", {"motorhuvOpen", "motorhuvClose"}), "motorhuvOpen",
         "motorhuvClose", "motorhuvOpen", "motorhuvClosed", 1, "open", "close", false, false, true},
        {"kitchen 1", maker<OpenCloseKitchenDoor1>("kitchenDoor1Closed", {"KitchenDoor1Open", "KitchenDoor1Close"}),
         "KitchenDoor1Open", "KitchenDoor1Close", "kitchenDoor1Open", "kitchenDoor1Closed", 0.5f, "ljud", "ljud", true,
         true, false},
        {"kitchen 2", maker<OpenCloseKitchenDoor2>("kitchenDoor2Closed", {"KitchenDoor2Open", "KitchenDoor2Close"}),
         "KitchenDoor2Open", "KitchenDoor2Close", "kitchenDoor2Open", "kitchenDoor2Closed", 0.5f, "ljud", "ljud", false,
         true, false},
        {"fridge", maker<OpenCloseKyl>("kylClosed", {"KylOpen", "KylClose"}), "KylOpen", "KylClose", "kylOpen",
         "kylClosed", 0.5f, "ljud", "ljud", true, true, false},
        {"wardrobe", maker<OpenCloseGarde1>("garde1Closed", {"Garde1Open", "Garde1Close"}), "Garde1Open", "Garde1Close",
         "garde1Open", "garde1Closed", 0.5f, "ljud", "ljud2", true, true, false},
        {"hall L",
         maker<openCloseVitrindoorL>("vitrindoorLclosed",
                                     {"VitrindoorHallOpen", "VitrindoorHallLOpen", "VitrindoorHallLClose"}),
         "VitrindoorHallLOpen", "VitrindoorHallLClose", "vitrindoorLopen", "vitrindoorLclosed", 1, "ljud", "ljud", true,
         true, false},
        {"hall R",
         maker<openCloseVitrindoorR>("vitrindoorRclosed",
                                     {"VitrindoorHallLOpen", "VitrindoorHallOpen", "VitrindoorHallClose"}),
         "VitrindoorHallOpen", "VitrindoorHallClose", "vitrindoorRopen", "vitrindoorRclosed", 1, "ljud", "ljud", true,
         true, false},
        {"VRL", maker<openCloseVitrindoorVRL>("vitrindoorVRLclosed", {"VitrindoorVRLOpen", "VitrindoorVRLClose"}),
         "VitrindoorVRLOpen", "VitrindoorVRLClose", "vitrindoorVRLopen", "vitrindoorVRLclosed", 1, "ljud", "ljud", true,
         true, false},
        {"VRR", maker<openCloseVitrindoorVRR>("vitrindoorVRRclosed", {"VitrindoorVRROpen", "VitrindoorVRRClose"}),
         "VitrindoorVRROpen", "VitrindoorVRRClose", "vitrindoorVRRopen", "vitrindoorVRRclosed", 1, "ljud", "ljud", true,
         true, false},
        {"drawer 1", maker<OpenCloseLoda1>("loda1Closed", {"Loda1Open", "Loda1Close"}), "Loda1Open", "Loda1Close",
         "loda1Open", "loda1Closed", 0.5f, "ut", "in", false, false, false},
        {"drawer 2", maker<OpenCloseLoda2>("loda2Closed", {"Loda2Open", "Loda2Close"}), "Loda2Open", "Loda2Close",
         "loda2Open", "loda2Closed", 0.5f, "ut", "in", false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.family);
        DoorRig rig;
        // Only make() creates the door, so rig.tag(), rig.play() and rig.obstacle must not be used
        // before this line.
        DoorController* d = r.make(rig);
        EXPECT_FALSE(d->DoorOpen);
        rig.play(r.openClip);
        // A single frame must be enough for the controller to notice the clip, clear the tag and
        // start the sound.
        rig.run(1);
        EXPECT_EQ(rig.tag(), "Untagged");
        EXPECT_TRUE(d->DoorOpen);
        EXPECT_EQ(d->DoorMoving, r.moving);
        EXPECT_EQ(rig.obstacle->carve, r.carves);
        EXPECT_EQ(rig.box->enabled(), !r.colliderOff);
        EXPECT_EQ(rig.sounds(), std::vector<std::string>{r.openSound});
        // The two waits bracket the settling moment. For a wait of 1 s the first check falls at
        // 0.02 + 0.9 = 0.92 s and the next at 1.12 s; for 0.5 s they fall at 0.42 s and 0.62 s.
        rig.seconds(r.wait - 0.1f);
        EXPECT_EQ(rig.tag(), "Untagged") << "settled early";
        rig.seconds(0.2f);
        EXPECT_EQ(rig.tag(), r.openTag);
        EXPECT_FALSE(d->DoorMoving);
        EXPECT_TRUE(rig.box->enabled());
        EXPECT_EQ(rig.obstacle->carve, r.carves);

        // The close clip is played only after the door has settled open, since a door still in
        // transition ignores clips.
        rig.play(r.closeClip);
        rig.run(1);
        EXPECT_EQ(rig.tag(), "Untagged");
        EXPECT_FALSE(d->DoorOpen);
        EXPECT_EQ(d->DoorMoving, r.moving);
        EXPECT_EQ(rig.box->enabled(), !r.colliderOff);
        // The list still holds the opening sound, so this checks the order of the two sounds and
        // that neither was started twice.
        EXPECT_EQ(rig.sounds(), (std::vector<std::string>{r.openSound, r.closeSound}));
        EXPECT_EQ(rig.obstacle->carve, r.carves) << "carving stays on until the door has shut";
        rig.seconds(r.wait - 0.1f);
        EXPECT_EQ(rig.tag(), "Untagged");
        rig.seconds(0.2f);
        EXPECT_EQ(rig.tag(), r.closedTag);
        EXPECT_FALSE(rig.obstacle->carve);
        EXPECT_TRUE(rig.box->enabled());
        EXPECT_FALSE(d->DoorMoving);
    }
}

// A moving door ignores a second play of its open clip: one transition, one sound, one timer.
TEST(DoorControllers, AMovingDoorStartsNoSecondTransition) {
    DoorRig rig;
    rig.make<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"});
    rig.play("InnerdoorOpen");
    // Ten frames are 0.2 s, so the second play arrives in the middle of the 1 s transition.
    rig.run(10);
    rig.play("InnerdoorOpen");
    rig.run(10);
    EXPECT_EQ(rig.sounds().size(), 1u);
    // At 0.4 s the door is still in its first transition; the further second below brings it to
    // 1.4 s, past the 1 s wait.
    EXPECT_EQ(rig.tag(), "Untagged");
    rig.seconds(1);
    EXPECT_EQ(rig.tag(), "innerdoorOpen");
}

// Carving and practice: the door's own obstacle is off on practice ("DiffData" 4) for the inner,
// attic and small doors, so it never carves; the back door keeps it.
TEST(DoorControllers, PracticeSwitchesTheOwnObstacleOff) {
    struct Row {
        const char* family;
        Maker make;
        int diff;
        // Read twice below: as the obstacle's enabled state right after make(), and as its carve
        // flag once the door opens, because a door with its obstacle off must not carve.
        bool obstacleOn;
    };
    // Only the value 4 counts as practice. Level 3 and the out-of-range 7 both leave the inner
    // door's obstacle on.
    const Row rows[] = {
        {"inner normal", maker<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen"}), 0, true},
        {"inner extreme", maker<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen"}), 3, true},
        {"inner practice", maker<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen"}), 4, false},
        {"attic practice", maker<OpenCloseDoorVind>("innerdoorLocked", {"InnerdoorOpen"}), 4, false},
        {"small practice", maker<OpenCloseSmallDoors>("smalldoorClosed", {"SmallDoorOpen"}), 4, false},
        {"back practice", maker<OpenCloseBackdoor>("innerdoorLocked", {"BackDoorOpen_InnerdoorOpen"}), 4, true},
        {"inner, value out of range", maker<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen"}), 7, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.family);
        DoorRig rig({{keys::DiffData, r.diff}});
        DoorController* d = r.make(rig);
        EXPECT_EQ(rig.obstacle->enabled(), r.obstacleOn);
        // The clip name comes from the controller's own rules, so the table needs no column for it
        // and each family is opened by the name it listens for.
        MyHelper::PlayAnim(rig.anim, d->rules().openClip);
        rig.run(2);
        EXPECT_EQ(rig.obstacle->carve, r.obstacleOn) << "an open door carves only with its obstacle on";
    }
}

// An open door cuts its swept area out of the mesh; once shut the enemy plans through it.
TEST(DoorControllers, AnOpenDoorCarvesTheMeshAndAShutOneDoesNot) {
    DoorRig rig;
    SceneObject& floor = rig.e.createObject("Floor");
    // The floor is 1 thick and centred at y = -0.5, which puts its top at y = 0, the height
    // sampled below.
    floor.setPosition({0, -0.5f, 0});
    auto* fc = floor.addComponent<BoxCollider>();
    fc->size = {20, 1, 20};
    fc->refresh();
    // The mesh is baked before the door exists, so the door's box leaves no mark in it. Whatever
    // disappears later was cut by the obstacle.
    rig.e.module<NavModule>()->bakeNow();
    rig.make<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen", "InnerdoorClose"});
    // The obstacle is resized while switched off and then switched on with its new shape. It
    // covers 4 by 4 around the hinge axis, so the origin stays in the middle of the cut area at
    // whatever angle the door stands.
    rig.obstacle->setEnabled(false);
    rig.obstacle->center = {0, 1, 0};
    rig.obstacle->size = {4, 2, 4};
    rig.obstacle->setEnabled(true);
    // Looks for mesh within 0.3 of the origin. With the carve on, the nearest remaining floor is 2
    // away, so nothing is found; a larger radius could reach past the hole and spoil the check.
    auto onMesh = [&] {
        auto p = rig.e.module<NavModule>()->samplePosition({0, 0, 0}, 0.3f);
        return p.has_value();
    };
    rig.run(2);
    EXPECT_TRUE(onMesh());
    rig.play("InnerdoorOpen");
    // Three frames are 0.06 s, so the hole has to appear while the door is still swinging and not
    // only when it has settled.
    rig.run(3);
    EXPECT_FALSE(onMesh());
    // The door has to settle, which takes 1 s, before it accepts the close clip; the same wait
    // afterwards lets the carve go off.
    rig.seconds(1.2f);
    rig.play("InnerdoorClose");
    rig.seconds(1.2f);
    EXPECT_TRUE(onMesh());
}

// Locks: the rattle keeps the locked tag and blocks itself for its time; the enemy opening a
// locked door plays the unlock sound and leaves an ordinary door behind.
TEST(DoorControllers, LockedRattlesAndUnlocking) {
    struct Row {
        const char* family;
        Maker make;
        const char* lockedTag;
        const char* lockedClip;
        // Seconds that doorLocked stays true after the locked clip starts.
        float rattle;
    };
    // The back door's clips have two names joined by an underscore, and its rattle is played by
    // the first half alone, "BackDoorLocked". The attic and back doors rattle for 1.3 s, the inner
    // and small doors for 1 s.
    const Row rows[] = {
        {"inner", maker<OpenCloseDoors>("innerdoorLocked", {"InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"}),
         "innerdoorLocked", "InnerdoorLocked", 1},
        {"attic", maker<OpenCloseDoorVind>("innerdoorLocked", {"InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"}),
         "innerdoorLocked", "InnerdoorLocked", 1.3f},
        {"back",
         maker<OpenCloseBackdoor>("innerdoorLocked", {"BackDoorOpen_InnerdoorOpen", "BackDoorClose_InnerdoorClose",
                                                      "BackDoorLocked_InnerdoorLocked"}),
         "innerdoorLocked", "BackDoorLocked", 1.3f},
        {"small", maker<OpenCloseSmallDoors>("smalldoorLocked", {"SmallDoorOpen", "SmallDoorClose", "SmallDoorLocked"}),
         "smalldoorLocked", "SmallDoorLocked", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.family);
        DoorRig rig;
        DoorController* d = r.make(rig);
        rig.play(r.lockedClip);
        rig.run(1);
        EXPECT_TRUE(d->doorLocked);
        EXPECT_EQ(rig.tag(), r.lockedTag);
        EXPECT_FALSE(d->DoorOpen);
        // This wait puts the second play at 0.52 s, inside the rattle of even the shorter 1 s
        // rows.
        rig.seconds(0.5f);
        rig.play(r.lockedClip);  // again while it rattles: no second rattle
        rig.run(2);
        EXPECT_EQ(rig.sounds(), std::vector<std::string>{"locked"});
        // With a rattle of 1 s this ends at 0.02 + 0.5 + 0.04 + 0.4 = 0.96 s, still locked, and
        // the next wait ends at 1.16 s, released. Had the second play at 0.52 s restarted the
        // timer, the flag would stay on until 1.52 s and the check after it would fail.
        rig.seconds(r.rattle - 0.6f);
        EXPECT_TRUE(d->doorLocked);
        rig.seconds(0.2f);
        EXPECT_FALSE(d->doorLocked);
        // Once the flag has dropped, the same clip rattles again, which shows that only a running
        // rattle blocks it.
        rig.play(r.lockedClip);
        rig.run(1);
        EXPECT_EQ(rig.sounds(), (std::vector<std::string>{"locked", "locked"}));
        EXPECT_EQ(rig.tag(), r.lockedTag);
    }
}

// No enemy is built here. Playing the open clip directly on a door that carries its locked tag is
// enough: the controller then plays its unlock sound in place of the opening one.
TEST(DoorControllers, TheEnemyOpeningALockedInnerDoorUnlocksIt) {
    DoorRig rig;
    OpenCloseDoors* d =
        rig.make<OpenCloseDoors>("innerdoorLocked", {"InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"});
    rig.play("InnerdoorOpen");
    rig.run(1);
    EXPECT_EQ(rig.sounds(), std::vector<std::string>{"unlocked"});
    rig.seconds(1.1f);
    EXPECT_EQ(rig.tag(), "innerdoorOpen");
    rig.play("InnerdoorClose");
    rig.seconds(1.1f);
    // The door started as "innerdoorLocked" but settles as "innerdoorClosed", so the first opening
    // changed for good which tag its closing leads to.
    EXPECT_EQ(rig.tag(), "innerdoorClosed");
    EXPECT_FALSE(d->doorLocked);
    rig.play("InnerdoorOpen");
    rig.run(1);
    EXPECT_EQ(rig.sounds().back(), "open") << "an ordinary door now";
}

// An open door does not rattle: its locked clip is only heard while it is shut.
TEST(DoorControllers, AnOpenDoorDoesNotRattle) {
    DoorRig rig;
    OpenCloseDoors* d =
        rig.make<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"});
    rig.play("InnerdoorOpen");
    // At 1.2 s the door has settled open, so the locked clip is refused because the door is open
    // and not because it is still moving.
    rig.seconds(1.2f);
    rig.play("InnerdoorLocked");
    rig.run(2);
    EXPECT_FALSE(d->doorLocked);
    EXPECT_EQ(rig.sounds(), std::vector<std::string>{"open"});
}

// The attic door opened at 0 reads "innerdoorOpen" at 1 s, starts closing by itself at 4 s and
// is locked again about 1 s after that; the back door does the same with its own clips.
TEST(DoorControllers, TheAtticAndBackDoorsCloseThemselvesAndRelock) {
    struct Row {
        const char* family;
        Maker make;
        const char* openClip;
    };
    const Row rows[] = {
        {"attic", maker<OpenCloseDoorVind>("innerdoorLocked", {"InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"}),
         "InnerdoorOpen"},
        // Its own close clip also answers to "InnerdoorClose", the name its automatic close plays.
        {"back",
         maker<OpenCloseBackdoor>("innerdoorLocked", {"BackDoorOpen_InnerdoorOpen", "BackDoorClose_InnerdoorClose"}),
         "BackDoorOpen"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.family);
        DoorRig rig;
        DoorController* d = r.make(rig);
        rig.play(r.openClip);
        // From here the frames add up to 0.92 s and 1.12 s around the open tag, then 3.92 s and
        // 4.12 s around the automatic close. Adjust these waits together, because each one counts
        // on the sum of those before it.
        rig.run(1);
        rig.seconds(0.9f);
        EXPECT_EQ(rig.tag(), "Untagged");
        rig.seconds(0.2f);
        EXPECT_EQ(rig.tag(), "innerdoorOpen");
        rig.seconds(2.8f);  // 3.9 s
        EXPECT_TRUE(d->DoorOpen);
        rig.seconds(0.2f);  // 4.1 s
        EXPECT_FALSE(d->DoorOpen);
        EXPECT_EQ(rig.tag(), "Untagged");
        // Now at 4.92 s, with the next wait ending at 5.22 s. The closing began at about 4 s and
        // takes 1 s, so the locked tag has to appear between the two.
        rig.seconds(0.8f);
        EXPECT_EQ(rig.tag(), "Untagged");
        rig.seconds(0.3f);
        EXPECT_EQ(rig.tag(), "innerdoorLocked");
        EXPECT_FALSE(rig.obstacle->carve);
    }
}

// Closed by hand before the automatic close: the door stays shut and locked.
TEST(DoorControllers, TheAtticDoorClosedByHandIsNotClosedAgain) {
    DoorRig rig;
    OpenCloseDoorVind* d =
        rig.make<OpenCloseDoorVind>("innerdoorLocked", {"InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"});
    rig.play("InnerdoorOpen");
    // The door opens at 0 and is closed by hand at 1.5 s, after it has settled. The last wait ends
    // at 5 s, well past the 4 s at which the automatic close is due.
    rig.seconds(1.5f);
    rig.play("InnerdoorClose");
    rig.seconds(3.5f);  // past the automatic close
    EXPECT_FALSE(d->DoorOpen);
    EXPECT_EQ(rig.tag(), "innerdoorLocked");
    EXPECT_FALSE(rig.anim->isPlaying());
    // A single "close" is the proof: an automatic close that ran anyway would have added a second
    // one. The first entry is "unlocked" because the attic door starts locked.
    EXPECT_EQ(rig.sounds(), (std::vector<std::string>{"unlocked", "close"}));
}

// A clip the door's player does not hold never counts as playing.
TEST(DoorControllers, AClipTheDoorDoesNotHoldIsIgnored) {
    DoorRig rig;
    // The inner controller waits for "InnerdoorOpen", but this player holds only the small door's
    // clip. That clip may run, yet the door must neither open nor lose its tag.
    OpenCloseDoors* d = rig.make<OpenCloseDoors>("innerdoorClosed", {"SmallDoorOpen"});
    rig.play("SmallDoorOpen");
    rig.run(5);
    EXPECT_FALSE(d->DoorOpen);
    EXPECT_EQ(rig.tag(), "innerdoorClosed");
}

// The box turns with the door: a ray that met the shut door passes the open one and meets it
// again once shut. Off for now: the physics module loses a kinematic body from ray casts once
// it has rested for a second or so (tests/engine has no case for it yet); turn it on with the fix.
TEST(DoorControllers, RaysSeeTheDoorWhereItsClipPutsIt) {
    DoorRig rig;
    rig.make<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen", "InnerdoorClose"});
    // The ray starts at z = -2 and runs 4 along z at x = 0.8, so it crosses the shut box, which
    // spans x from 0 to 1 at z = 0. At x = 0.8 it is far enough from the hinge for the opened door
    // to swing clear of it.
    auto cast = [&] { return rig.e.module<PhysicsModule>()->raycast({0.8f, 1, -2}, {0, 0, 1}, 4); };
    auto hit = cast();
    ASSERT_TRUE(hit);
    EXPECT_EQ(&doors::hitObject(*hit), rig.door);
    EXPECT_EQ(doors::hitObject(*hit).tag(), "innerdoorClosed");
    rig.play("InnerdoorOpen");
    rig.seconds(1.2f);
    EXPECT_FALSE(cast());

    rig.play("InnerdoorClose");
    rig.seconds(1.2f);
    // The angle is checked first, so a failing ray below cannot be blamed on a door that did not
    // turn back.
    EXPECT_NEAR(rig.door->localEulerAngles().y, 0, 0.5f);
    EXPECT_TRUE(cast());
}

// The trigger volume: while the door moves the player's capsule passes through its box; a
// settled door blocks again. Other colliders are never let through.
TEST(DoorControllers, AMovingDoorLetsThePlayerThrough) {
    struct Row {
        const char* family;
        Maker make;
        const char* openClip;
    };
    const Row rows[] = {
        {"inner", maker<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen", "InnerdoorClose"}), "InnerdoorOpen"},
        {"small", maker<OpenCloseSmallDoors>("smalldoorClosed", {"SmallDoorOpen", "SmallDoorClose"}), "SmallDoorOpen"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.family);
        DoorRig rig;
        DoorController* d = r.make(rig);
        // The volume is a child of the door and turns with it. When the door is shut it covers x
        // from -1 to 2 and z from -1.5 to 1.5.
        SceneObject& vol = rig.e.createObject("Volume", rig.door);
        vol.setLocalPosition({0.5f, 1, 0});
        auto* trig = vol.addComponent<BoxCollider>();
        trig->isTrigger = true;
        trig->size = {3, 2, 3};
        trig->refresh();
        SceneObject& p = rig.e.createObject("Player");
        p.setTag("Player");
        // Inside the volume but clear of the door. With a radius of 0.3 the capsule's front is at
        // z = -0.3, and the near face of the box is at -0.05.
        p.setPosition({0.5f, 1.05f, -0.6f});
        auto* cap = p.addComponent<CharacterCapsule>();
        cap->radius = 0.3f;
        cap->height = 2;
        cap->refresh();
        rig.run(2);
        // Settled: the box stops the capsule.
        cap->move({0, 0, 0.5f});
        // A blocked capsule stops at about z = -0.35, while a free move of 0.5 would end at -0.1.
        // The limit separates the two outcomes.
        EXPECT_LT(p.position().z, -0.1f);
        // At z = -2.5 the capsule reaches no further than -2.2, outside the volume's edge at -1.5,
        // so putting it back later counts as a new entry.
        p.setPosition({0.5f, 1.05f, -2.5f});  // leave the volume
        rig.run(2);
        rig.play(r.openClip);
        rig.run(1);
        ASSERT_TRUE(d->DoorMoving);
        p.setPosition({0.5f, 1.05f, -0.6f});  // enter while it moves
        rig.run(2);
        cap->move({0, 0, 0.5f});
        // A free move from -0.6 ends at -0.1, just above this limit, while a stopped capsule would
        // stay near -0.35.
        EXPECT_GT(p.position().z, -0.15f) << "passes the moving door";
    }
}

// A player already standing in the volume when the swing starts is let through as one who walks
// in while it moves: the rule holds wherever he stands, not only when he enters.
TEST(DoorControllers, AMovingDoorLetsThroughAPlayerAlreadyInItsVolume) {
    struct Row {
        const char* family;
        Maker make;
        const char* openClip;
    };
    const Row rows[] = {
        {"inner", maker<OpenCloseDoors>("innerdoorClosed", {"InnerdoorOpen", "InnerdoorClose"}), "InnerdoorOpen"},
        {"small", maker<OpenCloseSmallDoors>("smalldoorClosed", {"SmallDoorOpen", "SmallDoorClose"}), "SmallDoorOpen"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.family);
        DoorRig rig;
        DoorController* d = r.make(rig);
        SceneObject& vol = rig.e.createObject("Volume", rig.door);
        vol.setLocalPosition({0.5f, 1, 0});
        auto* trig = vol.addComponent<BoxCollider>();
        trig->isTrigger = true;
        trig->size = {3, 2, 3};
        trig->refresh();
        SceneObject& p = rig.e.createObject("Player");
        p.setTag("Player");
        p.setPosition({0.5f, 1.05f, -0.6f});  // in the volume, before the door moves
        auto* cap = p.addComponent<CharacterCapsule>();
        cap->radius = 0.3f;
        cap->height = 2;
        cap->refresh();
        rig.run(2);
        cap->move({0, 0, 0.5f});
        EXPECT_LT(p.position().z, -0.1f) << "the settled door blocks";
        // The player is not moved out first. He still stands at about z = -0.35, where the settled
        // door stopped him, so no new entry into the volume can be what lets him through.
        rig.play(r.openClip);
        rig.run(2);
        ASSERT_TRUE(d->DoorMoving);
        // From about -0.35 a free move ends near z = 0.15; if the door still blocked, he would not
        // get past the limit below.
        cap->move({0, 0, 0.5f});
        EXPECT_GT(p.position().z, -0.15f) << "passes the moving door without leaving its volume";
    }
}

// The old doors: no tag while moving, the stop object's carving switched, the collider off,
// 2 s to settle; a blocked door reads "doorLockedNoKey" and never settles closed.
TEST(DoorControllers, OldDoorsCarveThroughTheirStopAndCanBeBlocked) {
    struct Row {
        bool left;
        const char* openClip;
        const char* closeClip;
        const char* openTag;
        const char* closedTag;
    };
    const Row rows[] = {
        {false, "InnerdoorOpen", "InnerdoorClose", "doorOpen", "doorClosed"},
        {true, "InnerdoorLeftOpen", "InnerdoorLeftClose", "doorLeftOpen", "doorLeftClosed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.openTag);
        DoorRig rig;
        // The old doors carve through this separate object, so the checks read stopObs and not the
        // rig's own obstacle.
        SceneObject& stop = rig.e.createObject("doorStop");
        auto* stopObs = stop.addComponent<NavObstacle>();
        stopObs->carve = false;
        auto* carve = stop.addComponent<enableDisableCarve>();
        OldDoorController* d = nullptr;
        if (r.left) {
            // The inner door controller is borrowed only to have make() build the door's parts. It
            // gets no clips, so nothing can play during the frame that make() runs.
            rig.make<OpenCloseDoors>(r.closedTag, {});
            d = rig.door->addComponent<OpenCloseLeftOldDoor>();
        } else {
            rig.make<OpenCloseDoors>(r.closedTag, {});
            d = rig.door->addComponent<OpenCloseOldDoor>();
        }
        // The borrowed controller must be off before the clips are handed over: it listens for
        // "InnerdoorOpen" too, and would otherwise change the tag and play sounds alongside the
        // old controller.
        rig.door->getComponent<OpenCloseDoors>()->setEnabled(false);
        rig.anim->clips = {r.openClip, r.closeClip};
        d->doorStop = &stop;
        rig.run(1);
        rig.play(r.openClip);
        rig.run(2);
        EXPECT_EQ(rig.tag(), "Untagged");
        EXPECT_TRUE(carve->doorOpenCarve);
        EXPECT_TRUE(stopObs->carve);
        EXPECT_FALSE(rig.box->enabled());
        // Two frames plus 1.8 s make 1.84 s, short of the 2 s these doors need, and the next wait
        // ends at 2.14 s.
        rig.seconds(1.8f);
        EXPECT_EQ(rig.tag(), "Untagged");
        rig.seconds(0.3f);
        EXPECT_EQ(rig.tag(), r.openTag);
        EXPECT_TRUE(rig.box->enabled());
        EXPECT_TRUE(rig.sounds().empty());

        // The flag has to be set before the close clip plays, because the controller picks the
        // blocked tag within the first two frames of closing.
        d->DoorBlocked = true;
        rig.play(r.closeClip);
        rig.run(2);
        EXPECT_EQ(rig.tag(), "doorLockedNoKey");
        EXPECT_FALSE(stopObs->carve);
        EXPECT_FALSE(rig.box->enabled());
        // The collider returns by 1.14 s, well before the 2 s settling time. The wait after it
        // ends at 3.14 s, when an unblocked door would long have had its closed tag.
        rig.seconds(1.1f);
        EXPECT_TRUE(rig.box->enabled());
        rig.seconds(2);
        EXPECT_EQ(rig.tag(), "doorLockedNoKey");
        d->DoorBlocked = false;
        rig.run(1);
        EXPECT_EQ(rig.tag(), "doorLockedNoKey") << "a blocked close leaves no closed tag behind";
    }
}

TEST(DoorControllers, TheLockerOnlyFollowsItsClips) {
    DoorRig rig;
    rig.make<OpenCloseDoors>("lockerClosed", {});
    // As with the old doors, the inner controller only helped to build the parts and is switched
    // off before the locker's clips are set.
    rig.door->getComponent<OpenCloseDoors>()->setEnabled(false);
    auto* l = rig.door->addComponent<lockerdoorscript>();
    rig.anim->clips = {"LockerDoorOpen", "LockerDoorClose"};
    rig.run(1);
    rig.play("LockerDoorOpen");
    rig.run(1);
    EXPECT_TRUE(l->doorOpen);
    // The locker loses its "lockerClosed" tag as soon as the clip starts; the closing is likewise
    // checked one frame in, while no tag is set.
    EXPECT_EQ(rig.tag(), "Untagged");
    rig.seconds(1);
    rig.play("LockerDoorClose");
    rig.run(1);
    EXPECT_FALSE(l->doorOpen);
    EXPECT_EQ(rig.tag(), "Untagged");
}

// The cell door: starts open; closing locks it and arms the pins; the enemy reopens it once
// when she hunts; both pins out free it, it falls, the camera beep stops and it goes.
struct PrisonRig {
    // The engine owns what the pointers below refer to. The constructor fills them all, and those
    // to the door and its components must not be used once the door has been destroyed.
    Engine e{contentConfig()};
    SceneObject* door;
    prisonDoorOpenClose* p;
    ClipPlayer* anim;
    EnemyAIVorla* ai;
    SceneObject *pin1, *pin2, *spark1, *spark2, *trigger, *camSee, *bars;
    camLampBlink* lamp;
    PrisonRig() {
        installSimModules(e);
        // The enemy, with her tag and her component, exists before the door's controller is added,
        // and the controller also gets her object directly through its vorla field.
        SceneObject& v = e.createObject("VorlaParent");
        v.setTag("vorla");
        ai = v.addComponent<EnemyAIVorla>();
        door = &e.createObject("PrisonDoor");
        auto* body = door->addComponent<Body>();
        body->isKinematic = true;
        auto* box = door->addComponent<BoxCollider>();
        box->center = {0.5f, 1, 0};
        box->size = {1, 2, 0.1f};
        box->refresh();
        anim = door->addComponent<ClipPlayer>();
        anim->playAutomatically = false;
        anim->clips = {"prisondoorOpen", "prisondoorClose", "prisondoorLocked"};
        pin1 = &e.createObject("Sprint1");
        pin2 = &e.createObject("Sprint2");
        spark1 = &e.createObject("Sparkle1");
        spark2 = &e.createObject("Sparkle2");
        trigger = &e.createObject("doorTrigger");
        // Switched off here so that finding it active after the door closes shows the controller's
        // work. The bars' collider below starts off for the same reason.
        trigger->setActive(false);
        camSee = &e.createObject("camSeeTrigger");
        bars = &e.createObject("galler");
        bars->addComponent<BoxCollider>()->setEnabled(false);
        // No pointer to this object is kept: it is in the scene by name only, and is created
        // before the camLampBlink component is added.
        e.createObject("Kameralampa");
        SceneObject& cam = e.createObject("camSound");
        lamp = cam.addComponent<camLampBlink>();
        p = door->addComponent<prisonDoorOpenClose>();
        // All references are filled in before the first frame below, so the controller never runs
        // a frame with one of them unset.
        p->sprint1 = pin1;
        p->sprint2 = pin2;
        p->sparcle1 = spark1;
        p->sparcle2 = spark2;
        p->doorTrigger = trigger;
        p->camSeeTrigger = camSee;
        p->galler = bars;
        p->camSound = &cam;
        p->vorla = &v;
        e.frame(0.02);
    }
    // Rounds to whole frames of 0.02 s in the same way as the door rig, so 0.04 s is exactly two
    // frames.
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) e.frame(0.02);
    }
};

TEST(PrisonDoor, ClosingLocksItAndArmsThePins) {
    PrisonRig r;
    // Open from the first frame without a clip having played, unlike the other doors, which start
    // shut.
    EXPECT_TRUE(r.p->DoorOpen);
    MyHelper::PlayAnim(r.anim, "prisondoorClose");
    r.seconds(0.04f);
    EXPECT_EQ(r.door->tag(), "Untagged");
    EXPECT_TRUE(r.p->DoorMoving);
    r.seconds(1.1f);
    EXPECT_EQ(r.door->tag(), "prisondoorlocked");
    EXPECT_TRUE(r.trigger->activeSelf());
    EXPECT_EQ(r.pin1->tag(), "sprint1");
    EXPECT_EQ(r.pin2->tag(), "sprint2");
    EXPECT_FALSE(r.p->DoorMoving);
    // The sparkles are put out by hand so that their return must come from the controller. The
    // door has run for 1.14 s here; the waits end at 30.94 s, still dark, and 31.24 s, lit, which
    // fits 30 s counted from the locking at about 1 s.
    r.spark1->setActive(false);
    r.spark2->setActive(false);
    r.seconds(29.8f);
    EXPECT_FALSE(r.spark1->activeSelf());
    r.seconds(0.3f);
    EXPECT_TRUE(r.spark1->activeSelf());
    EXPECT_TRUE(r.spark2->activeSelf());
    // Opened again: the pins cannot be worked.
    MyHelper::PlayAnim(r.anim, "prisondoorOpen");
    // Opening undoes the arming: the pins lose the tags they got on closing, and the sparkles that
    // the timer had just lit go out.
    r.seconds(1.1f);
    EXPECT_EQ(r.pin1->tag(), "Untagged");
    EXPECT_FALSE(r.spark1->activeSelf());
}

TEST(PrisonDoor, BothPinsOutFreeTheDoor) {
    PrisonRig r;
    MyHelper::PlayAnim(r.anim, "prisondoorClose");
    r.seconds(1.2f);
    // Set by hand, since nobody is walked into the cell here. It has to start true for the check
    // further down to show that freeing the door clears it.
    r.ai->playerInPrison = true;
    // The flags are set directly instead of pulling the pins through their own script, so the
    // door's rule is tested alone: both must be true.
    r.p->sprint1Bort = true;
    r.seconds(0.1f);
    EXPECT_FALSE(r.p->doorFree) << "one pin is not enough";
    r.p->sprint2Bort = true;
    r.seconds(0.04f);
    EXPECT_TRUE(r.p->doorFree);
    EXPECT_TRUE(r.bars->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(r.camSee->activeSelf());
    // Freeing happens in steps. The flag, the bars and the camera trigger change within two
    // frames, while the fall, the enemy's flag and the silenced beep are checked only after this
    // wait, at 2.14 s.
    r.seconds(2.1f);
    EXPECT_FALSE(r.ai->playerInPrison);
    EXPECT_FALSE(r.door->getComponent<Body>()->isKinematic);
    EXPECT_EQ(r.door->tag(), "Untagged");
    EXPECT_TRUE(r.lamp->soundOff);
    // A Ref turns false when its object is destroyed, while the rig's raw pointer would be left
    // dangling. It is taken while the door still exists and is the only thing read after the last
    // wait.
    Ref<SceneObject> door = r.door;
    r.seconds(15.1f);
    EXPECT_FALSE(door);
}

TEST(PrisonDoor, TheEnemyReopensItOnceWhileSheHunts) {
    struct Row {
        // Each of the three flags is enough alone to make her reopen the door; with none set she
        // leaves it shut.
        bool see, follow, hear;
        bool reopens;
    };
    const Row rows[] = {{false, false, false, false},
                        {true, false, false, true},
                        {false, true, false, true},
                        {false, false, true, true}};
    for (const Row& row : rows) {
        PrisonRig r;
        MyHelper::PlayAnim(r.anim, "prisondoorClose");
        // The door has to be shut and locked before she arrives, because only then is there
        // something to reopen and an active trigger to switch off.
        r.seconds(1.2f);
        r.ai->seePlayer = row.see;
        r.ai->vorlaIsFollow = row.follow;
        r.ai->vorlaHearObject = row.hear;
        // True in every row, so the later check tells the cases apart: reopening clears it, and a
        // door left shut keeps it.
        r.ai->playerInPrison = true;
        // She walks into the door's volume (the volume's event, delivered as the engine does).
        SceneObject* v = r.e.find("VorlaParent");
        // Only serves as the collider handed to the handler, which can reach the enemy's object
        // and tag through it.
        auto* capsule = v->addComponent<CapsuleCollider>();
        r.p->onTriggerEnter(*capsule);
        r.p->onTriggerEnter(*capsule);  // a second entry changes nothing
        r.seconds(0.1f);
        EXPECT_EQ(r.p->doorOpenAgain, row.reopens);
        EXPECT_EQ(r.p->DoorOpen, row.reopens);
        EXPECT_EQ(r.ai->playerInPrison, !row.reopens);
        EXPECT_EQ(r.trigger->activeSelf(), !row.reopens);
    }
}

// A hinge pin: nothing until its clip plays; then 1 s to pull it out, it drops (its body stops
// being kinematic) and its sparkle goes out, and 5 s later the pin is gone. Playing the clip again
// starts nothing more.
TEST(PrisonDoor, APulledPinDropsAndGoes) {
    Engine e{contentConfig()};
    installSimModules(e);
    SceneObject& pin = e.createObject("Sprint1");
    auto* body = pin.addComponent<Body>();
    body->isKinematic = true;
    auto* anim = pin.addComponent<ClipPlayer>();
    anim->playAutomatically = false;
    anim->clips = {"sprintAnim"};
    SceneObject& sparkle = e.createObject("Sparkle1");
    // The pin's script runs without a prison door: a body, a clip player and a sparkle are all
    // this test gives it.
    auto* s = pin.addComponent<sprintScript>();
    s->sparcle1 = &sparkle;
    auto seconds = [&](float t) {
        for (int i = 0; i < static_cast<int>(t / 0.02f + 0.5f); ++i) e.frame(0.02);
    };
    // Two idle seconds are longer than the 1 s pull, so a timer that started without the clip
    // would show here.
    seconds(2);
    EXPECT_FALSE(s->sprintGone) << "waits for its clip";
    EXPECT_TRUE(body->isKinematic);
    Ref<SceneObject> ref = &pin;
    MyHelper::PlayAnim(anim, "sprintAnim");
    seconds(0.04f);
    EXPECT_TRUE(s->sprintGone);
    // At 0.94 s the pin is still held. The second play comes at this point, and the next check at
    // 1.14 s finds it dropped on the schedule of the first.
    seconds(0.9f);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(sparkle.activeSelf());
    MyHelper::PlayAnim(anim, "sprintAnim");  // again: no second routine
    seconds(0.2f);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(sparkle.activeSelf());
    // Counted from the first play this is 5.94 s, and the last wait ends at 6.24 s. The pin goes
    // at about 6 s: 1 s to pull it and 5 s lying there.
    seconds(4.8f);
    EXPECT_TRUE(ref);
    seconds(0.3f);
    EXPECT_FALSE(ref);
}

// The cell volume: only the player entering or leaving it changes the enemy's hiding flag.
TEST(PrisonDoor, TheCellVolumeHidesOnlyThePlayer) {
    struct Row {
        const char* tag;
        bool enter;
        bool before, after;
    };
    // The starting value is the opposite of what the player's event would write: false before an
    // entry, true before a leaving. A handler that also accepted the enemy or an untagged object
    // would therefore flip the flag and fail.
    const Row rows[] = {{"Player", true, false, true},
                        {"Player", false, true, false},
                        {"vorla", true, false, false},
                        {"vorla", false, true, true},
                        {"Untagged", true, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.tag) + (r.enter ? " enters" : " leaves"));
        Engine e{contentConfig()};
        installSimModules(e);
        SceneObject& v = e.createObject("VorlaParent");
        auto* ai = v.addComponent<EnemyAIVorla>();
        SceneObject& cell = e.createObject("closePrisonDoorSimple");
        auto* c = cell.addComponent<closePrisonDoorSimple>();
        // The volume changes the flag on the enemy it is pointed at here, so this must be set
        // before an event is delivered.
        c->vorla = &v;
        SceneObject& who = e.createObject("Someone");
        who.setTag(r.tag);
        auto* col = who.addComponent<BoxCollider>();
        // Set right before the handler is called, with no frame run in between, so nothing but the
        // handler can change the flag before it is checked.
        ai->playerHiding = r.before;
        // The volume's event, delivered as the engine does.
        if (r.enter)
            c->onTriggerEnter(*col);
        else
            c->onTriggerExit(*col);
        EXPECT_EQ(ai->playerHiding, r.after);
    }
}
