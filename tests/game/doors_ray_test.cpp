// The interaction ray for doors and fixtures on a small rig built in code: the 4-unit ray on
// every layer but 8, the open button, the pending press and the hint timer.
#include <gtest/gtest.h>

#include "core/MyHelper.h"
#include "doors/doorControllers.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/animation_module.h"
#include "engine/clip_player.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "items/PickUp.h"
#include "player/PlayerWindowController.h"
#include "player/playerCrawl.h"
#include "player/playerInBeartrap.h"
#include "game/test_content.h"

using namespace eng;

namespace {

// Puts a player with the interaction ray at the origin, one unit up, and lets tests place tagged
// boxes straight ahead of it. A click goes through pressOpenDoor, which leaves openTheDoor raised
// on openDoors; the next frame's ray then acts on it, keeps it or drops it, depending on what it
// hits. Tests therefore follow one order: place a target, run a frame, press, run another frame,
// then look at clips, tags and flags. Frames are a fixed 0.02 s, so frame counts turn directly
// into seconds.
struct RayRig {
    Engine e{contentConfig()};
    openDoors* od = nullptr;
    SceneObject* ray = nullptr;
    // The object that the ray shows and hides. It is separate from btn, the clickable part, so
    // press() works even while this one is hidden, and several tests use that.
    SceneObject* button = nullptr;
    Button* btn = nullptr;
    AudioSource* source = nullptr;
    EnemyAIVorla* ai = nullptr;

    RayRig() {
        installSimModules(e);
        // These are the names assigned to the sound fields below, so each sound the script asks
        // for exists and can be counted as a one-shot.
        for (const char* s : {"rattle", "locked", "fan", "switch", "bom"})
            e.module<AudioModule>()->addClip(AudioClip::silence(s, 30));
        SceneObject& v = e.createObject("VorlaParent");
        ai = v.addComponent<EnemyAIVorla>();
        SceneObject& holder = e.createObject("Player");
        ray = &e.createObject("doorRay", &holder);
        ray->setPosition({0, 1, 0});
        button = &e.createObject("openDoorButton");
        // Hidden at first, so shown() becomes true only after the ray has found something usable.
        button->setActive(false);
        SceneObject& b = e.createObject("btn");
        btn = b.addComponent<Button>();
        auto* press = b.addComponent<pressOpenDoor>();
        press->btn1 = btn;
        press->doorScriptHolder = &holder;
        source = holder.addComponent<AudioSource>();
        source->setPlayOnAwake(false);
        od = holder.addComponent<openDoors>();
        od->doorRay = ray;
        od->openDoorButton = button;
        od->vorla = &v;
        od->doorLockedLjud = "rattle";
        od->bakluckaLocked = "locked";
        od->fingerFan = "fan";
        od->switchOnOff = "switch";
        od->bastuBomNer = "bom";
        // One frame lets the components start, so tests begin with the layer mask already set.
        e.frame(0.02);
    }
    // A static box whose near face is `distance` in front of the ray.
    SceneObject& target(const char* name, const char* tag, float distance, int layer = 0, bool trigger = false) {
        SceneObject& o = e.createObject(name);
        o.setTag(tag);
        o.setLayer(layer);
        // The box is 0.1 deep, so its centre lies 0.05 beyond the wanted face: a distance of 3.9
        // puts the centre at 3.95.
        o.setPosition({0, 1, distance + 0.05f});
        auto* c = o.addComponent<BoxCollider>();
        c->size = {2, 2, 0.1f};
        c->isTrigger = trigger;
        c->refresh();
        return o;
    }
    // The named clips; the fixtures' own (sauna, levers) are made here as one-second clips.
    ClipPlayer* clips(SceneObject& o, std::vector<std::string> names) {
        for (const std::string& n : names) {
            // rfind with position 0 is a prefix test. Names not beginning with Bastu are skipped,
            // since those clips are expected from the loaded content.
            if (n.rfind("Bastu", 0) != 0) continue;
            auto c = std::make_shared<AnimationClip>();
            c->name = n;
            // The sauna test's waits of 1.1 s are chosen to outlast this length.
            c->length = 1;
            e.module<AnimationModule>()->addClip(c);
        }
        auto* p = o.addComponent<ClipPlayer>();
        // With automatic play off, a playing clip can only come from the ray's action.
        p->playAutomatically = false;
        p->clips = std::move(names);
        return p;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) e.frame(0.02);
    }
    // Rounds to the nearest frame, so 1.1 s gives 55 frames even if the division falls slightly
    // short.
    void seconds(float s) { run(static_cast<int>(s / 0.02f + 0.5f)); }
    // Only raises the pending flag; nothing happens in the scene until a frame has run.
    void press() { btn->click(); }
    bool shown() const { return button->activeSelf(); }
};

}  // namespace

TEST(openDoors, LayerMaskIsSetWhenItStarts) {
    RayRig r;
    // -257 is the complement of 256, which is 1 << 8: every bit set except that of layer 8.
    EXPECT_EQ(r.od->layerMask, -257);
}

// The ray: 4 units, every layer but 8, triggers count; nothing or the floor drops the press.
TEST(openDoors, RayHitAndMissByDistanceAndLayer) {
    struct Row {
        const char* what;
        float doorAt;
        const char* blockerTag;  // null: nothing in front
        int blockerLayer;
        bool blockerTrigger;
        bool shown;
    };
    const Row rows[] = {
        {"door at 3.9", 3.9f, nullptr, 0, false, true},
        {"door at 3.99", 3.99f, nullptr, 0, false, true},
        {"door at 4.01", 4.01f, nullptr, 0, false, false},
        {"layer-8 volume in front", 3, "Untagged", 8, true, true},
        {"layer-8 solid in front", 3, "golv", 8, false, true},
        {"floor in front", 3, "golv", 0, false, false},
        {"untagged volume in front", 3, "Untagged", 0, true, false},
        {"remote lock in front", 3, "remoteLock", 0, false, false},
    };
    // The first three rows close in on the reach of 4 units from both sides; the rest put
    // something at distance 1 before a door at 3.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RayRig r;
        r.target("Door", "innerdoorClosed", row.doorAt);
        // On layer 8 the ray passes through the blocker and finds the door. On layer 0 the blocker
        // is the nearest hit and decides alone, even as a trigger.
        if (row.blockerTag) r.target("Blocker", row.blockerTag, 1, row.blockerLayer, row.blockerTrigger);
        // Button and press both start raised, so a miss has to clear them actively; starting from
        // false would prove nothing.
        r.button->setActive(true);
        r.od->openTheDoor = true;
        r.od->playSound = true;  // nothing here may open the door: a press only pends or drops
        r.run(1);
        EXPECT_EQ(r.shown(), row.shown);
        EXPECT_EQ(r.od->openTheDoor, row.shown) << "a miss drops the pending press";
    }
}

TEST(openDoors, PlayerTakenHidesTheButton) {
    RayRig r;
    r.target("Door", "innerdoorClosed", 2);
    r.run(1);
    EXPECT_TRUE(r.shown());
    // The door is still in reach, so only this flag can account for the button going away.
    r.od->playerTaken = true;
    r.run(1);
    EXPECT_FALSE(r.shown());
}

// A once-per-press action acts once however long the ray rests on it; each press once more.
TEST(openDoors, APressActsExactlyOnce) {
    RayRig r;
    SceneObject& cell = r.target("PrisonDoor", "prisondoorlocked", 2);
    // The tag and the clip differ in case, prisondoorlocked against prisondoorLocked; both are
    // matched as written.
    ClipPlayer* anim = r.clips(cell, {"prisondoorLocked"});
    r.run(3);
    EXPECT_TRUE(r.shown());
    // Resting the ray on the door offers the button but plays nothing without a press.
    EXPECT_EQ(r.source->oneShotCount(), 0u);
    r.press();
    EXPECT_TRUE(r.od->openTheDoor);
    r.run(1);
    EXPECT_TRUE(anim->isPlaying("prisondoorLocked"));
    EXPECT_EQ(r.source->oneShotCount(), 1u);
    // Two more seconds on the same target: the press was used up in the first frame, so the count
    // must stay at 1.
    r.run(100);
    EXPECT_EQ(r.source->oneShotCount(), 1u);
    r.press();
    r.run(3);
    EXPECT_EQ(r.source->oneShotCount(), 2u);
}

// A press made while looking at something the ray does not know stays pending: turning to a
// closed inner door opens it without a second press, and the moving door then drops it.
TEST(openDoors, APendingPressOpensTheNextDoorOnce) {
    RayRig r;
    SceneObject& other = r.target("Vase", "someItem", 2);
    r.run(1);
    EXPECT_FALSE(r.shown()) << "an unknown tag leaves the button as it was";
    r.press();
    // The press outlives several frames on the unknown tag, with the button still hidden.
    r.run(5);
    EXPECT_TRUE(r.od->openTheDoor);
    EXPECT_FALSE(r.shown());
    // Clears the way, as the vase at 2 would otherwise stop the ray before the door at 3.
    other.setActive(false);
    SceneObject& door = r.target("Door", "innerdoorClosed", 3);
    // Both clips are present so that a wrongly repeated press could really close the door again.
    r.clips(door, {"InnerdoorOpen", "InnerdoorClose"});
    auto* d = door.addComponent<OpenCloseDoors>();
    // The door loses its tag while it moves, and an untagged hit counts as a miss, which is what
    // clears the press.
    r.run(3);
    EXPECT_TRUE(d->DoorOpen);
    EXPECT_FALSE(r.od->openTheDoor) << "the moving, untagged door drops the press";
    EXPECT_FALSE(r.shown());
    // Leaves time for the door to finish and take its open tag; a press still pending at that
    // point would shut it.
    r.seconds(3);
    EXPECT_TRUE(d->DoorOpen) << "the same press never closes it again";
    EXPECT_EQ(door.tag(), "innerdoorOpen");
}

// Toggle table: each closed tag plays its open clip, each open tag its close clip.
TEST(openDoors, EachDoorTagPlaysItsClip) {
    struct Row {
        const char* tag;
        const char* clip;
        bool pressKept;
    };
    const Row rows[] = {
        {"innerdoorClosed", "InnerdoorOpen", true},
        {"innerdoorOpen", "InnerdoorClose", true},
        {"smalldoorClosed", "SmallDoorOpen", true},
        {"smalldoorOpen", "SmallDoorClose", true},
        {"vitrindoorRclosed", "VitrindoorHallOpen", true},
        {"vitrindoorLopen", "VitrindoorHallLClose", true},
        {"vitrindoorVRLclosed", "VitrindoorVRLOpen", true},
        {"vitrindoorVRRopen", "VitrindoorVRRClose", true},
        {"kylClosed", "KylOpen", true},
        {"kitchenDoor1Open", "KitchenDoor1Close", true},
        {"kitchenDoor2Closed", "KitchenDoor2Open", true},
        {"loda1Closed", "Loda1Open", true},
        {"loda2Closed", "Loda2Open", true},
        {"loda2Open", "Loda2Close", false},
        {"garde1Closed", "Garde1Open", true},
        {"bakluckaOpen", "bakluckaClose", true},
        {"motorhuvClosed", "motorhuvOpen", true},
    };
    // These targets have no OpenCloseDoors, so nothing takes their tag away in that one frame. The
    // press therefore stays pending in every row except loda2Open, which uses it up at once.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        RayRig r;
        SceneObject& t = r.target("Target", row.tag, 2);
        // Every clip name, so that a wrong choice would play too.
        ClipPlayer* anim = r.clips(t, {"VitrindoorHallLOpen", "VitrindoorHallOpen", "VitrindoorHallLClose", row.clip});
        r.run(1);
        EXPECT_TRUE(r.shown());
        // Asked without a name, so no clip of any kind may play before the press.
        EXPECT_FALSE(anim->isPlaying());
        r.press();
        r.run(1);
        // For vitrindoorRclosed this must be VitrindoorHallOpen, although the similarly named
        // VitrindoorHallLOpen is in the list as well.
        EXPECT_TRUE(anim->isPlaying(row.clip));
        EXPECT_EQ(r.od->openTheDoor, row.pressKept);
    }
}

// The boot lid: with the car key it opens; without, the hint shows and hides in the first
// frame in which its timer is above 3.0.
TEST(openDoors, LockedBootLidAndItsHint) {
    for (bool key : {true, false}) {
        SCOPED_TRACE(key);
        RayRig r;
        SceneObject& holder = r.e.createObject("objectsHolder");
        holder.addComponent<PickUp>()->havecarKey = key;
        r.od->objectsHolder = &holder;
        SceneObject& text = r.e.createObject("needCarkeyText");
        text.setActive(false);
        r.od->needCarkeyText = &text;
        SceneObject& lid = r.target("Baklucka", "bakluckaLocked", 2);
        ClipPlayer* anim = r.clips(lid, {"bakluckaOpen"});
        r.run(1);
        r.press();
        r.run(1);
        EXPECT_EQ(anim->isPlaying("bakluckaOpen"), key);
        EXPECT_EQ(text.activeSelf(), !key);
        // The locked sound belongs to the refusal only; opening with the key adds no one-shot.
        EXPECT_EQ(r.source->oneShotCount(), key ? 0u : 1u);
        // The rest follows the hint, which appears only without the key.
        if (key) continue;
        float previous = r.od->hint.textTimer;
        int frames = 0;
        // The cap of 400 frames, 8 s, ends the loop if the hint never hides.
        while (text.activeSelf() && frames < 400) {
            EXPECT_LE(r.od->hint.textTimer, 3.0f);
            // Kept because the timer is back at 0 once the hint is hidden. The value that crossed
            // the limit has to be rebuilt from the last one seen plus the final frame's step.
            previous = r.od->hint.textTimer;
            r.run(1);
            ++frames;
        }
        EXPECT_FALSE(text.activeSelf());
        EXPECT_GT(previous + r.e.time().deltaTime, 3.0f) << "hidden in the first frame above 3.0";
        EXPECT_FALSE(r.od->hint.textTimerOnOff);
        EXPECT_EQ(r.od->hint.textTimer, 0.0f);
        // About 150 frames of 0.02 s; the tolerance allows two and a half frames for rounding in
        // the summed timer.
        EXPECT_NEAR(frames * 0.02f, 3.0f, 0.05f);
    }
}

// The window: only a standing player is offered the jump, and only where a volume allows it.
TEST(openDoors, WindowJumpOnlyStanding) {
    struct Row {
        bool crouching, out, in;
        bool shown;
        bool jumped;
    };
    const Row rows[] = {{true, true, false, false, false},
                        {false, true, false, true, true},
                        {false, false, true, true, true},
                        {false, false, false, false, false}};
    for (const Row& row : rows) {
        RayRig r;
        SceneObject& player = r.e.createObject("PlayerBody");
        SceneObject& camIn = r.e.createObject("camIndoor");
        SceneObject& camOut = r.e.createObject("camOutdoor");
        SceneObject& wc = r.e.createObject("winController");
        auto* win = wc.addComponent<PlayerWindowController>();
        win->player = &player;
        win->camIndoor = &camIn;
        win->camOutdoor = &camOut;
        SceneObject& crouch = r.e.createObject("crouchButton");
        // This flag alone makes the player count as crouching, and it withholds the jump even
        // where canJumpOut is set.
        crouch.addComponent<playerCrawl>()->PlayerHukarSig = row.crouching;
        r.od->winController = &wc;
        r.od->checkPcrouch = &crouch;
        r.od->canJumpOut = row.out;
        r.od->canJumpIn = row.in;
        r.target("Window", "window", 2);
        r.run(1);
        EXPECT_EQ(r.shown(), row.shown);
        // Pressed in every row, including those with the button hidden, to show that a press can't
        // force a jump that was not offered.
        r.press();
        r.run(1);
        // A jump is recognised by the player object being switched off.
        EXPECT_EQ(!player.activeSelf(), row.jumped);
        if (row.jumped) {
            // Both directions are cleared whichever one was used, so one volume can't allow a
            // second jump.
            EXPECT_FALSE(r.od->canJumpOut);
            EXPECT_FALSE(r.od->canJumpIn);
            EXPECT_FALSE(crouch.activeSelf());
            EXPECT_FALSE(r.shown());
        }
    }
}

// The fan hurts the player once per run.
TEST(openDoors, TheFanHurtsOnce) {
    RayRig r;
    SceneObject& gc = r.e.createObject("GameController");
    auto* blood = gc.addComponent<playerInBeartrap>();
    r.od->bloodScreenHolder = &gc;
    r.target("Fan", "fanhurt", 2);
    r.run(1);
    EXPECT_TRUE(r.shown());
    r.press();
    // The hurt flag, the sound and the hiding of the button all fall in the frame that uses the
    // press.
    r.run(1);
    EXPECT_TRUE(r.od->playerFanHurt);
    EXPECT_FALSE(r.shown());
    EXPECT_EQ(r.source->oneShotCount(), 1u);
    r.seconds(3.1f);
    EXPECT_TRUE(blood->bloodON);
    // playerFanHurt is still set, so the second press adds no sound and the button isn't offered
    // again.
    r.press();
    r.run(5);
    EXPECT_EQ(r.source->oneShotCount(), 1u);
    EXPECT_FALSE(r.shown());
}

// The sauna lever and bar: the bar only drops across a shut sauna door; lifting it gives the
// door back as an ordinary closed door a second later.
TEST(openDoors, SaunaBarOnlyOverAShutDoor) {
    struct Row {
        const char* doorTag;
        bool drops;
    };
    const Row rows[] = {{"innerdoorClosed", true}, {"innerdoorOpen", false}, {"Untagged", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.doorTag);
        RayRig r;
        SceneObject& door = r.e.createObject("bastuDoor");
        door.setTag(row.doorTag);
        r.od->bastuDoor = &door;
        SceneObject& bar = r.target("bastuBom", "bastubomUppe", 2);
        ClipPlayer* anim = r.clips(bar, {"BastuBomNer", "BastuBomUpp"});
        // The bar is both what the ray hits and the object the script animates.
        r.od->bastuBom = &bar;
        r.run(1);
        // The door's tag decides whether the button appears at all: an open or untagged door gives
        // no offer.
        EXPECT_EQ(r.shown(), row.drops);
        r.press();
        r.run(1);
        EXPECT_EQ(anim->isPlaying("BastuBomNer"), row.drops);
        // A refused press isn't dropped. It stays pending, and the steps below apply only to a bar
        // that came down.
        if (!row.drops) {
            EXPECT_TRUE(r.od->openTheDoor) << "the press waits";
            continue;
        }
        // The door's tag and the enemy's flag change in the frame of the press, while the bar's
        // own tag is checked only after its clip has run.
        EXPECT_EQ(door.tag(), "bastudoorLocked");
        EXPECT_TRUE(r.ai->bastuBomNere);
        EXPECT_FALSE(r.od->openTheDoor);
        r.seconds(1.1f);
        EXPECT_EQ(bar.tag(), "bastubomNere");
        // Given a value other than 0 so that lifting the bar visibly resets it.
        r.ai->bastuSafeTimer = 5;
        r.press();
        r.run(1);
        EXPECT_TRUE(anim->isPlaying("BastuBomUpp"));
        EXPECT_FALSE(r.ai->bastuBomNere);
        EXPECT_EQ(r.ai->bastuSafeTimer, 0.0f);
        // The enemy's flag clears at once on lifting, but the bar and door tags are read only
        // after the one-second clip.
        r.seconds(1.1f);
        EXPECT_EQ(bar.tag(), "bastubomUppe");
        EXPECT_EQ(door.tag(), "innerdoorClosed");
    }
}

TEST(openDoors, SaunaLeverSwitchesTheSteamAndTheEnemy) {
    RayRig r;
    SceneObject& lever = r.target("bastuSpak", "bastuspakOff", 2);
    r.clips(lever, {"BastuSpakOn", "BastuSpakOff"});
    r.od->bastuSpak = &lever;
    r.run(1);
    r.press();
    r.run(1);
    // Unlike the bar, the lever changes its tag in the same frame as the press.
    EXPECT_EQ(lever.tag(), "bastuspakOn");
    EXPECT_TRUE(r.ai->bastuswitchOn);
    // The new tag is itself one the ray acts on, so a press that stayed pending would switch the
    // lever straight back.
    r.run(5);
    EXPECT_EQ(lever.tag(), "bastuspakOn") << "one press, one switch";
    r.press();
    r.run(1);
    EXPECT_EQ(lever.tag(), "bastuspakOff");
    EXPECT_FALSE(r.ai->bastuswitchOn);
    // Switching off leaves the enemy's timer at 20, whereas the second morning sets the same field
    // to 15.
    EXPECT_EQ(r.ai->bastuTimer, 20.0f);
}
