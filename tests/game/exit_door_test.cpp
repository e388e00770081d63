// The main door's locks on a small rig built in code: which extra locks each difficulty and the
// extra-locks option put on, where their code and battery lie for each stored layout, the door
// tried with each lock left, the escape's timeline, and each of the door's targets used with and
// without the item it needs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/soundEffects.h"
#include "core/settings_keys.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "game/pickup_target_rig.h"
#include "items/PickUp.h"
#include "player/FPSControllerNEW.h"
#include "run/CheckExitDoor.h"

using namespace eng;

namespace {

constexpr float kDt = PickUpTargetRig::kDt;

struct DoorRig : PickUpTargetRig {
    CheckExitDoor* door = nullptr;
    FPSControllerNEW* move = nullptr;
    EnemyAIVorla* ai = nullptr;
    Image* black = nullptr;

    DoorRig(int diff, int option, int layout = 1) {
        e.loadProject();  // the build list, for the escape's scene
        e.settings().setInt(keys::DiffData, diff);
        e.settings().setInt(keys::twoLocksOnOff, option);
        e.settings().setInt(keys::randomNR, layout);
        SceneObject& gc = e.createObject("GameController");
        door = gc.addComponent<CheckExitDoor>();
        door->extraLock = &off("extraLock");
        door->extraLockHard = &off("extraLockHard");
        door->extraLockExtreme = &off("extraLockExtreme");
        for (CheckExitDoor::Obj* o : codePlaces()) *o = &off("code");
        for (CheckExitDoor::Obj* o : batteryPlaces()) *o = &off("battery");
        door->CantopenDoorYetText = &off("CantopenDoorYetText");
        for (CheckExitDoor::Obj* o :
             {&door->swipe, &door->joystick, &door->crouchButton, &door->trapButton, &door->trapBar})
            *o = &e.createObject("control");
        black = e.createObject("blackScreenTexture").addComponent<Image>();
        black->crossFadeAlpha(0, 0, false);  // the morning faded it out
        door->blackScreenTexture = black;
        SceneObject& sound = e.createObject("ljudHolder");
        sound.addComponent<soundEffects>()->exitDoorOpen = "snip";
        door->soundHolder = &sound;
        // The enemy and the body are switched off: only their fields matter here.
        SceneObject& v = off("VorlaParent");
        ai = v.addComponent<EnemyAIVorla>();
        door->Vorla = &v;
        SceneObject& body = off("body");
        move = body.addComponent<FPSControllerNEW>();
        door->player = &body;

        addPlayer(gc, false);
        SceneObject& player = pu->object();
        pu->klippKabel = pu->taBortPlanka = pu->doorLocked = pu->placeBattery = pu->drarIspak = "snip";
        pu->CantopenDoorYetText = door->CantopenDoorYetText;
        door->seeHolder = &player;
        door->dooropener = &player;
        player.addComponent<openDoors>();
        run(kDt);
    }
    std::vector<CheckExitDoor::Obj*> codePlaces() {
        return {&door->padlockCodePL1, &door->padlockCodePL2, &door->padlockCodePL3, &door->padlockCodePL4,
                &door->padlockCodePL5};
    }
    std::vector<CheckExitDoor::Obj*> batteryPlaces() {
        return {&door->battery1, &door->battery2, &door->battery3, &door->battery4, &door->battery5};
    }
    /// The place numbers (1..5) switched on.
    static std::vector<int> shown(const std::vector<CheckExitDoor::Obj*>& places) {
        std::vector<int> out;
        for (size_t i = 0; i < places.size(); ++i)
            if ((*places[i])->activeSelf()) out.push_back(static_cast<int>(i) + 1);
        return out;
    }
    void hold(bool PickUp::*flag) { pu->*flag = true; }
    void allBaseLocks() {
        door->lampa1ok = door->lampa2ok = door->planka1Bort = door->planka2Bort = door->hangLockBort = true;
    }
};

struct LocksCase {
    int diff, option;
    bool code, battery, extreme;  // put on
};

}  // namespace

// Each level with and without the option: the extra locks put on the door, and the door then
// asks for exactly those (all nine, or the first eight, or the five and the padlock, or five).
TEST(ExitDoor, LocksPerDifficultyAndOption) {
    const LocksCase cases[] = {
        {1, 0, false, false, false}, {1, 1, true, true, true}, {0, 0, true, false, false},  {0, 1, true, true, true},
        {2, 0, true, true, false},   {2, 1, true, true, true}, {3, 0, true, true, true},    {3, 1, true, true, true},
        {4, 0, true, false, false},  {4, 1, true, true, true}, {7, 0, false, false, false}, {7, 1, false, false, false},
    };
    for (const LocksCase& c : cases) {
        SCOPED_TRACE("DiffData " + std::to_string(c.diff) + ", twoLocksOnOff " + std::to_string(c.option));
        DoorRig r(c.diff, c.option);
        EXPECT_EQ(r.door->extraLock->activeSelf(), c.code);
        EXPECT_EQ(r.door->extraLockHard->activeSelf(), c.battery);
        EXPECT_EQ(r.door->extraLockExtreme->activeSelf(), c.extreme);
        EXPECT_EQ(r.door->extraLockPlaced, c.code);
        EXPECT_EQ(DoorRig::shown(r.codePlaces()).size(), c.code ? 1u : 0u);
        EXPECT_EQ(DoorRig::shown(r.batteryPlaces()).size(), c.battery ? 1u : 0u);
        r.allBaseLocks();
        EXPECT_EQ(r.door->allLocksGone(), !c.code && !c.battery && !c.extreme);
        r.door->DpadlockBort = true;
        EXPECT_EQ(r.door->allLocksGone(), !c.battery && !c.extreme);
        r.door->batteryLockOk = true;
        EXPECT_EQ(r.door->allLocksGone(), !c.extreme);
        r.door->extremeLockOk = true;
        EXPECT_TRUE(r.door->allLocksGone());
    }
}

// Easy keeps asking until the option is on and then puts all three on at once; the other levels
// fix their locks on the first frame, and the door goes on asking for what was put on.
TEST(ExitDoor, TheOptionChangedDuringARun) {
    DoorRig easy(1, 0);
    easy.e.settings().setInt(keys::twoLocksOnOff, 1);
    easy.run(kDt);
    EXPECT_TRUE(easy.door->extraLock->activeSelf());
    EXPECT_TRUE(easy.door->extraLockHard->activeSelf());
    EXPECT_TRUE(easy.door->extraLockExtreme->activeSelf());

    DoorRig normal(0, 0);
    normal.e.settings().setInt(keys::twoLocksOnOff, 1);
    normal.run(kDt);
    EXPECT_FALSE(normal.door->extraLockHard->activeSelf());
    EXPECT_FALSE(normal.door->extraLockExtreme->activeSelf());
    normal.allBaseLocks();
    normal.door->DpadlockBort = true;
    EXPECT_TRUE(normal.door->allLocksGone()) << "the battery and extreme locks were never put on";
}

// The code and the battery lie at place n + 1 for the stored layout n (5: place 1); a stored
// value outside 1..5 still shows one place for each, the same one.
TEST(ExitDoor, CluePlacePerLayout) {
    const std::pair<int, int> cases[] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {0, -1}, {6, -1}, {-3, -1}};
    for (const auto& [layout, place] : cases) {
        SCOPED_TRACE("randomNR " + std::to_string(layout));
        DoorRig r(3, 0, layout);
        const std::vector<int> code = DoorRig::shown(r.codePlaces()), battery = DoorRig::shown(r.batteryPlaces());
        ASSERT_EQ(code.size(), 1u);
        ASSERT_EQ(battery.size(), 1u);
        EXPECT_EQ(code[0], battery[0]);
        if (place > 0) {
            EXPECT_EQ(code[0], place);
        }
    }
}

// Tried with one lock left (of all nine on hard with the option, and on a stored level outside
// 0..4): the cannot-open hint for 3 seconds, nothing else.
TEST(ExitDoor, DoorAttemptWithEachLockLeft) {
    using Flag = bool CheckExitDoor::*;
    const Flag locks[] = {&CheckExitDoor::lampa1ok,      &CheckExitDoor::lampa2ok,     &CheckExitDoor::planka1Bort,
                          &CheckExitDoor::planka2Bort,   &CheckExitDoor::hangLockBort, &CheckExitDoor::DpadlockBort,
                          &CheckExitDoor::batteryLockOk, &CheckExitDoor::extremeLockOk};
    for (int diff : {2, 7}) {
        for (size_t left = 0; left < std::size(locks); ++left) {
            DoorRig r(diff, 1);
            if (diff == 7 && left >= 5) continue;  // no extra lock was put on
            SCOPED_TRACE("DiffData " + std::to_string(diff) + ", lock " + std::to_string(left) + " left");
            for (Flag f : locks) r.door->*f = true;
            r.door->*locks[left] = false;
            r.door->startRoutine(r.door->openExitdoor());
            EXPECT_TRUE(r.door->CantopenDoorYetText->activeSelf());
            EXPECT_TRUE(r.pu->textTimerOnOff);
            EXPECT_FALSE(r.pu->playerTaken);
            EXPECT_TRUE(r.door->joystick->activeSelf());
            r.run(3.1);
            EXPECT_FALSE(r.door->CantopenDoorYetText->activeSelf()) << "the hint goes out after 3 seconds";
        }
    }
}

// Every lock gone: at once the player freezes, the controls go, the door sound plays and the
// screen goes black in 0.1 s; 5 s later the escape scene.
TEST(ExitDoor, EscapeTimeline) {
    DoorRig r(0, 0);
    r.allBaseLocks();
    r.door->DpadlockBort = true;
    const std::string house = r.e.activeSceneName();
    r.door->startRoutine(r.door->openExitdoor());
    EXPECT_EQ(r.move->forwardSpeed, 0);
    EXPECT_EQ(r.move->backwardSpeed, 0);
    EXPECT_EQ(r.move->sidestepSpeed, 0);
    EXPECT_FALSE(r.ai->enabled());
    EXPECT_FALSE(r.door->joystick->activeSelf());
    EXPECT_FALSE(r.door->swipe->activeSelf());
    EXPECT_TRUE(r.pu->playerTaken);
    EXPECT_TRUE(r.pu->object().getComponent<openDoors>()->playerTaken);
    EXPECT_FALSE(r.door->CantopenDoorYetText->activeSelf());
    r.run(0.12);
    EXPECT_NEAR(r.black->fadeAlpha(), 1.0f, 1e-3f) << "black within 0.1 s";
    r.run(4.8);
    EXPECT_EQ(r.e.activeSceneName(), house) << "still in the house 4.9 s on";
    r.run(0.2);
    EXPECT_EQ(r.e.activeSceneName(), "EndScene");
}

// Each of the door's targets: without its item a press shows the need-hint and changes nothing;
// with it, the lock is done (the lever needs nothing).
TEST(ExitDoor, EachTargetWithAndWithoutItsItem) {
    struct Case {
        const char* tag;
        bool PickUp::*held;
        PickUp::Obj PickUp::*hint;
        std::function<bool(DoorRig&)> done;
    };
    const Case cases[] = {
        {"bluekabel", &PickUp::haveAvbitare, &PickUp::NeedAvbitarTongText,
         [](DoorRig& r) { return r.door->lampa1ok && r.pu->avklipptKabel->activeSelf() && !r.target; }},
        {"bluekabelcellar", &PickUp::haveAvbitare, &PickUp::NeedAvbitarTongText,
         [](DoorRig& r) { return r.door->lampa2ok && r.pu->avklipptKabelCellar->activeSelf(); }},
        {"bluekabelvind", &PickUp::haveAvbitare, &PickUp::NeedAvbitarTongText,
         [](DoorRig& r) {
             return !r.pu->fanCollider->activeSelf() && r.pu->avklipptKabelVind->activeSelf() && !r.pu->KabelVind;
         }},
        {"hanglock", &PickUp::havehanglockKey, &PickUp::NeedhangLockKeyText,
         [](DoorRig& r) {
             return r.door->hangLockBort && !r.pu->Bom->getComponent<Body>()->isKinematic &&
                    r.target->tag() == "Untagged";
         }},
        {"dpadlock", &PickUp::havepadlockCode, &PickUp::NeedpadlockCodeText,
         [](DoorRig& r) { return r.door->DpadlockBort && r.target->tag() == "Untagged"; }},
        {"batteryholder", &PickUp::havebattery, &PickUp::NeedbatteryText,
         [](DoorRig& r) {
             return r.door->batteryLockOk && r.pu->batteryOnPlace->activeSelf() && !r.pu->havebattery &&
                    r.target->tag() == "Untagged";
         }},
        {"spak", nullptr, nullptr,
         [](DoorRig& r) {
             return r.door->extremeLockOk && r.pu->extremeLockOff->activeSelf() && !r.pu->extremeLockOn->activeSelf();
         }},
        {"exitdoor", &PickUp::haveexitKey, &PickUp::NeedHusnyckelText,
         [](DoorRig& r) { return r.door->CantopenDoorYetText->activeSelf() && r.pu->haveexitKey; }},
    };
    for (const Case& c : cases) {
        for (bool withItem : {false, true}) {
            if (!c.held && !withItem) continue;
            SCOPED_TRACE(std::string(c.tag) + (withItem ? " with" : " without") + " its item");
            DoorRig r(2, 1);
            r.pu->avklipptKabel = &r.off("cut1");
            r.pu->avklipptKabelCellar = &r.off("cut2");
            r.pu->avklipptKabelVind = &r.off("cut3");
            r.pu->KabelVind = &r.e.createObject("KabelVind");
            r.pu->fanCollider = &r.e.createObject("fanCollider");
            r.pu->Bom = &r.e.createObject("Bom");
            r.pu->Bom->addComponent<Body>()->isKinematic = true;
            r.pu->batteryOnPlace = &r.off("batteryOnPlace");
            r.pu->battery = &r.e.createObject("batteryHand");
            r.pu->extremeLockOn = &r.e.createObject("extremeLockOn");
            r.pu->extremeLockOff = &r.off("extremeLockOff");
            r.aimAt(c.tag);
            if (withItem && c.held) r.hold(c.held);
            r.run(kDt);
            EXPECT_TRUE(r.pu->pickUpButton->activeSelf()) << "aiming shows the button";
            const size_t shots = r.source->oneShotCount();
            Ref<SceneObject> target(r.target);
            r.press();
            r.target = target.get();
            if (withItem) {
                EXPECT_TRUE(c.done(r));
                if (c.hint) {
                    EXPECT_FALSE((r.pu->*c.hint)->activeSelf());
                }
                if (std::string(c.tag) != "exitdoor") {
                    EXPECT_GT(r.source->oneShotCount(), shots) << "its clip plays";
                }
            } else {
                EXPECT_TRUE((r.pu->*c.hint)->activeSelf());
                EXPECT_FALSE(c.done(r));
                EXPECT_FALSE(r.door->lampa1ok || r.door->lampa2ok || r.door->hangLockBort || r.door->DpadlockBort ||
                             r.door->batteryLockOk);
            }
        }
    }
}

// A plank counts when it falls: the first blow leaves it hanging, the second takes it down;
// two blows on one plank free one plank, and the other plank takes two more.
TEST(ExitDoor, PlanksCountWhenEachFalls) {
    DoorRig r(0, 0);
    r.hold(&PickUp::haveHammare);
    SceneObject& first = r.aimAt("planka");
    auto* hinge = first.addComponent<Hinge>();
    hinge->anchor = {-0.5f, 0, 0};
    hinge->axis = {0, 0, 1};
    r.run(kDt);
    r.press();
    EXPECT_FALSE(first.getComponent<Body>()->isKinematic) << "it swings on its nail";
    EXPECT_EQ(first.tag(), "planka");
    EXPECT_FALSE(r.door->planka1Bort);
    r.press();
    EXPECT_TRUE(r.door->planka1Bort);
    EXPECT_FALSE(r.door->planka2Bort) << "two blows on one plank free one plank";
    EXPECT_EQ(first.tag(), "Untagged");
    r.run(kDt);
    EXPECT_FALSE(first.getComponent<Hinge>()) << "off its nail, it falls";
    first.setPosition({50, 0, 50});
    r.aimAt("planka");
    r.run(kDt);
    r.press();
    EXPECT_FALSE(r.door->planka2Bort);
    r.press();
    EXPECT_TRUE(r.door->planka2Bort);
}
