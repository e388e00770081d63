// The held item on the house's other locks and sockets, on a small rig built in code: each target
// pressed without its item shows its need-hint (and plays its refusal clip where it has one) and
// changes nothing; with the item it does its effect, and a socket that took its part answers no
// more. The picture frame's volume takes the pieces one at a time, and the last one shows the
// extra-day message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "audio/soundEffects.h"
#include "core/MyHelper.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "game/pickup_target_rig.h"
#include "items/PickUp.h"
#include "items/tavelbitTrigger.h"
#include "run/startNewDay.h"
#include "traps/deadlyTraps.h"
#include "ui/VorlaGoneText.h"

using namespace eng;

namespace {

constexpr float kDt = PickUpTargetRig::kDt;

struct TargetRig : PickUpTargetRig {
    startNewDay* day = nullptr;
    giljotinTrigger* trap = nullptr;
    EnemyAIVorla* ai = nullptr;

    TargetRig() {
        SceneObject& gc = off("GameController");  // the day's own routines stay out of this
        day = gc.addComponent<startNewDay>();
        SceneObject& v = off("VorlaParent");
        ai = v.addComponent<EnemyAIVorla>();
        addPlayer(gc, true);
        pu->Vorla = &v;
        pu->VorlaStartPos = &e.createObject("VorlaStartPos");
        pu->VorlaStartPos->setPosition({5, 0, 5});
        pu->klippKabel = pu->safeDoordoorLocked = pu->safeDoorOpen = pu->vapenDoorOpen = pu->placebrunnsvev =
            pu->placeMelon = "snip";
        pu->playhouseDoor = &e.createObject("playhouseDoor");
        pu->playhouseDoor->setTag("innerdoorLocked");
        pu->kugg1inPlace = &off("kugg1inPlace");
        pu->kugg2inPlace = &off("kugg2inPlace");
        pu->playHouseLucka = &withClips("playHouseLucka", {"openToyLock"});
        pu->giljoCutArea = &e.createObject("giljoCutArea");
        pu->melonInPlace = &off("melonInPlace");
        pu->giljotin = &e.createObject("giljotin");
        trap = pu->giljotin->addComponent<giljotinTrigger>();
        pu->specialkeyLock = &withClips("specialkeyLock", {"vind2LockOpen"});
        pu->specialkeyDoor = &withClips("specialkeyDoor", {"vind2DoorOpen"});
        for (SceneObject* o : {pu->specialkeyLock.get(), pu->specialkeyDoor.get()})
            o->addComponent<AudioSource>()->setPlayOnAwake(false);
        pu->vind2Lockopen = pu->vind2Dooropen = "snip";
        pu->specialkeyInPlace = &off("specialkeyInPlace");
        pu->secretWall = &withClips("secretWall", {"fakeWallMove"});
        pu->bookInPlace = &off("bookInPlace");
        run(kDt);
    }
    bool playing(SceneObject& o, const char* clip) { return MyHelper::IsPlaying(&o, clip); }
};

}  // namespace

TEST(HouseTargets, EachWithoutAndWithItsItem) {
    struct Case {
        const char* tag;
        std::vector<std::string> clips;  // of the target itself
        bool PickUp::*held;
        PickUp::Obj PickUp::*hint;
        bool refusalClip;
        bool ownClip;  // its effect plays a clip on PickUp's own source
        std::function<bool(TargetRig&)> done;
    };
    const Case cases[] = {
        {"safedoor",
         {"safeDoorOpen"},
         &PickUp::havesafeKey,
         &PickUp::NeedsafeKeyText,
         true,
         true,
         [](TargetRig& r) {
             return r.playing(*r.target, "safeDoorOpen") && r.target->tag() == "Untagged" && r.pu->havesafeKey;
         }},
        {"vapenskopdoor",
         {"VapenDoorOpen"},
         &PickUp::haveweaponKey,
         &PickUp::NeedweaponKeyText,
         true,
         true,
         [](TargetRig& r) {
             return r.playing(*r.target, "VapenDoorOpen") && r.target->tag() == "Untagged" && r.pu->haveweaponKey;
         }},
        {"phpadlock",
         {},
         &PickUp::haveplayhouseKey,
         &PickUp::NeedplayhouseKeyText,
         false,
         true,
         [](TargetRig& r) {
             return r.pu->playhouseDoor->tag() == "innerdoorClosed" && !r.target->getComponent<Body>()->isKinematic &&
                    r.target->tag() == "Untagged" && r.pu->haveplayhouseKey;
         }},
        {"giljocutarea",
         {},
         &PickUp::havemelon,
         &PickUp::cutThingsHereText,
         false,
         true,
         [](TargetRig& r) {
             return r.trap->meloninPlace && r.pu->melonInPlace->activeSelf() && !r.pu->giljoCutArea->activeSelf() &&
                    !r.pu->havemelon && !r.pu->melon->activeSelf() && !r.pu->mittenRing->activeSelf() &&
                    r.target->tag() == "Untagged";
         }},
        {"stortkugg",
         {},
         &PickUp::havekugg2,
         &PickUp::SomethingMissingHereText,
         false,
         true,
         [](TargetRig& r) {
             // One wheel alone only shows in place; the socket still waits for the other.
             return r.pu->kugg2OK && r.pu->kugg2inPlace->activeSelf() && !r.pu->havekugg2 &&
                    !r.playing(*r.pu->playHouseLucka, "openToyLock") && r.target->tag() == "stortkugg";
         }},
        {"vind2lock",
         {},
         &PickUp::havespecialkey,
         &PickUp::NeedSpecialKeyText,
         false,
         false,
         [](TargetRig& r) {
             return r.playing(*r.pu->specialkeyLock, "vind2LockOpen") &&
                    r.playing(*r.pu->specialkeyDoor, "vind2DoorOpen") && r.pu->specialkeyInPlace->activeSelf() &&
                    !r.pu->havespecialkey && r.target->tag() == "Untagged" &&
                    r.pu->specialkeyLock->getComponent<AudioSource>()->oneShotCount() == 1 &&
                    r.pu->specialkeyDoor->getComponent<AudioSource>()->oneShotCount() == 1;
         }},
        {"bookplace",
         {},
         &PickUp::havebook,
         &PickUp::MaybePutSomethingHereText,
         false,
         false,
         [](TargetRig& r) {
             return r.playing(*r.pu->secretWall, "fakeWallMove") && r.pu->bookInPlace->activeSelf() &&
                    !r.pu->havebook && r.target->tag() == "Untagged" && r.day->ilvaneMomAppeard &&
                    r.pu->Vorla->position() == Vec3(5, 0, 5);
         }},
    };
    for (const Case& c : cases) {
        for (bool withItem : {false, true}) {
            SCOPED_TRACE(std::string(c.tag) + (withItem ? " with" : " without") + " its item");
            TargetRig r;
            r.aimAt(c.tag, c.clips);
            if (withItem) {
                r.pu->*c.held = true;
                for (const PickUp::Item& it : PickUp::items())
                    if (it.flagField == c.held) (r.pu->*it.handField)->setActive(true);
            }
            r.run(kDt);
            EXPECT_TRUE(r.pu->pickUpButton->activeSelf()) << "aiming shows the button";
            const size_t shots = r.source->oneShotCount();
            r.press();
            if (withItem) {
                EXPECT_TRUE(c.done(r));
                EXPECT_FALSE((r.pu->*c.hint)->activeSelf());
                if (c.ownClip) {
                    EXPECT_GT(r.source->oneShotCount(), shots) << "its clip plays";
                }
            } else {
                EXPECT_TRUE((r.pu->*c.hint)->activeSelf());
                EXPECT_EQ(r.source->oneShotCount(), shots + (c.refusalClip ? 1 : 0));
                EXPECT_FALSE(c.done(r));
                EXPECT_EQ(r.target->tag(), c.tag) << "it still answers";
            }
        }
    }
}

// A socket that took its part offers nothing more: no need-hint asks for the part that sits in it.
TEST(HouseTargets, APlacedPartsSocketAsksForNothing) {
    for (const char* tag : {"giljocutarea", "vind2lock", "bookplace"}) {
        SCOPED_TRACE(tag);
        TargetRig r;
        r.pu->giljoCutArea = &r.e.createObject("giljoCutAreaLook");  // the socket's look, not its volume
        r.aimAt(tag);
        bool PickUp::*held = std::string(tag) == "giljocutarea" ? &PickUp::havemelon
                             : std::string(tag) == "vind2lock"  ? &PickUp::havespecialkey
                                                                : &PickUp::havebook;
        r.pu->*held = true;
        r.run(kDt);
        r.press();
        r.run(4);  // the placing's own sound and hint timers run out
        r.press();
        for (PickUp::Obj* h : r.pu->needHints()) EXPECT_FALSE((*h)->activeSelf());
        EXPECT_FALSE(r.pu->pickUpButton->activeSelf());
    }
}

// The big cog takes the two wheels in either order; the second opens the hatch and the cog is done.
TEST(HouseTargets, BothCogwheelsOpenTheHatchInEitherOrder) {
    for (bool oneFirst : {true, false}) {
        SCOPED_TRACE(oneFirst ? "wheel 1 first" : "wheel 2 first");
        TargetRig r;
        SceneObject& cog = r.aimAt("stortkugg");
        for (bool PickUp::*wheel : oneFirst ? std::vector{&PickUp::havekugg1, &PickUp::havekugg2}
                                            : std::vector{&PickUp::havekugg2, &PickUp::havekugg1}) {
            EXPECT_FALSE(r.playing(*r.pu->playHouseLucka, "openToyLock"));
            r.pu->*wheel = true;
            r.run(kDt);
            r.press();
        }
        EXPECT_TRUE(r.pu->kugg1OK && r.pu->kugg2OK);
        EXPECT_TRUE(r.pu->kugg1inPlace->activeSelf() && r.pu->kugg2inPlace->activeSelf());
        EXPECT_TRUE(r.playing(*r.pu->playHouseLucka, "openToyLock"));
        EXPECT_EQ(cog.tag(), "Untagged");
    }
}

// The frame needs no item through the button: a press says pieces are missing; once the picture
// is complete it offers no button at all.
TEST(HouseTargets, ThePictureFrameAsksForPiecesUntilComplete) {
    TargetRig r;
    r.aimAt("tavelbitar");
    r.pu->havetb1 = true;  // a piece in the hand goes in through the volume, not the button
    r.run(kDt);
    EXPECT_TRUE(r.pu->pickUpButton->activeSelf());
    r.press();
    EXPECT_TRUE(r.pu->missinTavelbitarText->activeSelf());
    EXPECT_TRUE(r.pu->havetb1);
    r.day->allaTavelbitarOnPlace = true;
    r.run(kDt);
    EXPECT_FALSE(r.pu->pickUpButton->activeSelf());
    EXPECT_FALSE(r.pu->mittenRing->activeSelf());
}

// Standing in the volume, each held piece goes into the frame (the first held only, once per
// step); the fourth completes the picture and the day cycle shows the extra-day message.
TEST(HouseTargets, PiecesGoIntoTheFrameAndTheLastEarnsTheMessage) {
    TargetRig r;
    SceneObject& gc = *r.pu->gameController;
    gc.setActive(true);
    SceneObject& msg = r.e.createObject("playerGetExtraDay");
    auto* gone = msg.addComponent<VorlaGoneText>();
    gone->text = msg.addComponent<Text>();
    gone->text->setEnabled(false);
    r.day->playerGetExtraDay = &msg;
    SceneObject& sound = r.e.createObject("ljudHolder");
    sound.addComponent<soundEffects>();
    SceneObject& volume = r.e.createObject("tavelbitTrigger");
    auto* box = volume.addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {3, 3, 3};
    box->refresh();
    auto* t = volume.addComponent<tavelbitTrigger>();
    t->checkTavelbitar = &r.pu->object();
    t->checkTavla = &gc;
    t->dropObjectButton = r.pu->dropObjectButton;
    t->mittenRing = r.pu->mittenRing;
    t->soundHolder = &sound;
    PickUp::Obj* rams[] = {&t->tb1Ram, &t->tb2Ram, &t->tb3Ram, &t->tb4Ram};
    PickUp::Obj* hands[] = {&t->tb1Hand, &t->tb2Hand, &t->tb3Hand, &t->tb4Hand};
    bool PickUp::*held[] = {&PickUp::havetb1, &PickUp::havetb2, &PickUp::havetb3, &PickUp::havetb4};
    bool startNewDay::*inFrame[] = {&startNewDay::tavelbit1, &startNewDay::tavelbit2, &startNewDay::tavelbit3,
                                    &startNewDay::tavelbit4};
    for (int i = 0; i < 4; ++i) {
        *rams[i] = &r.off("ram");
        *hands[i] = &r.e.createObject("hand");
    }
    // The player's capsule stands in the volume the whole time.
    SceneObject& body = r.e.createObject("body");
    body.setTag("Player");
    auto* capsule = body.addComponent<CapsuleCollider>();
    body.addComponent<Body>()->isKinematic = true;
    capsule->refresh();
    // Two pieces held at once (the flags allow it): one goes in per step, the first first.
    r.pu->havetb3 = r.pu->havetb1 = true;
    for (int i = 0; i < 25 && !r.day->tavelbit1; ++i) r.e.frame(kDt);
    EXPECT_TRUE(r.day->tavelbit1);
    EXPECT_FALSE(r.day->tavelbit3);
    r.run(0.1);
    for (int i : {1, 3}) {
        r.pu->*held[i] = true;
        r.run(0.1);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(r.day->*inFrame[i]);
        EXPECT_FALSE(r.pu->*held[i]);
        EXPECT_TRUE((*rams[i])->activeSelf());
        EXPECT_FALSE((*hands[i])->activeSelf());
    }
    EXPECT_FALSE(r.pu->dropObjectButton->activeSelf());
    EXPECT_TRUE(r.day->allaTavelbitarOnPlace);
    EXPECT_TRUE(gone->text->enabled()) << "the extra-day message shows";
}
