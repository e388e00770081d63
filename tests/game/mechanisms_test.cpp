// The house's mechanisms on small rigs built in code: the screw plates' timeline, the well's winch
// (the handle put on, cranked while the button is held, stopped at once when it is let go, done when
// the rope's end comes up), the camera that shuts the player in the cell and calls her with four
// noises, the plank over the hole, the remote lock, the tunnel lock, the pressure plate's sliding
// door, and each mechanism target used with and without the item it needs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "audio/soundEffects.h"
#include "doors/prisonDoor.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "game/test_content.h"
#include "items/PickUp.h"
#include "items/camLampBlink.h"
#include "items/mechanisms.h"
#include "items/pressurePlate.h"
#include "items/remoteLock.h"
#include "core/MyHelper.h"

using namespace eng;

namespace {

constexpr float kDt = 0.02f;

struct Rig {
    Engine e{contentConfig()};
    PickUp* pu = nullptr;
    SceneObject* player = nullptr;
    SceneObject* ray = nullptr;
    AudioSource* source = nullptr;
    Collider* playerCollider = nullptr;
    SceneObject* target = nullptr;

    Rig() {
        installSimModules(e);
        e.module<AudioModule>()->addClip(AudioClip::silence("snip", 30));
        e.module<AudioModule>()->addClip(AudioClip::silence("crank", 30));
        player = &e.createObject("Player");
        player->setTag("Player");
        player->setPosition({0, -20, 0});  // its own collider far from the ray's targets
        playerCollider = player->addComponent<BoxCollider>();
        ray = &e.createObject("SeeRay");
        ray->setPosition({0, 1, 0});
        source = player->addComponent<AudioSource>();
        source->setPlayOnAwake(false);
        pu = player->addComponent<PickUp>();
        pu->SeeRay = ray;
        pu->pickUpButton = &off("pickUpButton");
        pu->mittenRing = &off("mittenRing");
        pu->dropObjectButton = &e.createObject("dropButton");
        for (PickUp::Obj* o : pu->needHints()) *o = &off("need");
        pu->hitCam = pu->placebrunnsvev = "snip";
        run(kDt);
    }
    SceneObject& off(const std::string& name) {
        SceneObject& o = e.createObject(name);
        o.setActive(false);
        return o;
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kDt) e.frame(kDt);
    }
    /// A target in front of the ray: a box with a clip player.
    SceneObject& aimAt(const std::string& tag, const std::string& name = "") {
        SceneObject& t = e.createObject(name.empty() ? tag : name);
        t.setTag(tag);
        t.setPosition({0, 1, 2});
        auto* c = t.addComponent<BoxCollider>();
        c->size = {1, 1, 0.2f};
        c->refresh();
        auto* p = t.addComponent<ClipPlayer>();
        p->playAutomatically = false;
        p->clips = {"Screw1Open", "Screw2Open", "ELscrew", "sprintAnim"};
        target = &t;
        return t;
    }
    void press() {
        pu->pickUp = true;
        e.frame(kDt);
    }
};

}  // namespace

// Each screw goes 0.8 s after its press; the plate stays while a screw is left and falls 1 s
// after the last one, on both plates.
TEST(Mechanisms, ScrewPlatesTimeline) {
    for (int screws : {2, 4}) {
        SCOPED_TRACE(std::to_string(screws) + " screws");
        Rig r;
        SceneObject& plate = r.e.createObject("plate");
        plate.setPosition({5, 5, 5});
        auto* body = plate.addComponent<Body>();
        body->isKinematic = true;
        plate.addComponent<BoxCollider>();
        std::vector<Ref<SceneObject>> screw;
        std::vector<const char*> tags;
        if (screws == 2) {
            auto* p = plate.addComponent<skruvplatta>();
            p->Screw1 = &r.e.createObject("s1");
            p->Screw2 = &r.e.createObject("s2");
            screw = {p->Screw1, p->Screw2};
            r.pu->skruvPlatta = &plate;
            tags = {"screw1", "screw2"};
        } else {
            auto* p = plate.addComponent<skruvplattaOutside>();
            for (auto* s : {&p->Screw1, &p->Screw2, &p->Screw3, &p->Screw4}) {
                *s = &r.e.createObject("s");
                screw.push_back(*s);
            }
            r.pu->skruvPlattaOutside = &plate;
            tags = {"screwout1", "screwout2", "screwout3", "screwout4"};
        }
        r.pu->havescrewdriver = true;
        // Frames from a press until `gone`, in seconds.
        const auto secondsUntil = [&](const std::function<bool()>& gone) {
            double t = 0;
            while (!gone() && t < 5) {
                r.e.frame(kDt);
                t += kDt;
            }
            return t;
        };
        for (size_t i = 0; i < tags.size(); ++i) {
            SceneObject& t = r.aimAt(tags[i], "screwHead");
            r.run(kDt);
            r.press();
            EXPECT_EQ(t.tag(), "Untagged") << "a screw turned out is offered no more";
            r.e.destroy(t);
            if (i + 1 < tags.size()) {
                EXPECT_NEAR(secondsUntil([&] { return !screw[i]; }), skruvplatta::kScrewSeconds, 1.5 * kDt);
                r.run(2);
                EXPECT_TRUE(body->isKinematic) << "the plate stays while a screw is left";
            } else {
                const double screwGone = secondsUntil([&] { return !screw[i]; });
                EXPECT_NEAR(screwGone, skruvplatta::kScrewSeconds, 1.5 * kDt);
                EXPECT_TRUE(body->isKinematic);
                EXPECT_NEAR(screwGone + secondsUntil([&] { return !body->isKinematic; }), skruvplatta::kFallSeconds,
                            1.5 * kDt)
                    << "it falls 1 s after the last screw";
            }
        }
    }
}

namespace {

// The well: its handle's place (tag "brunn"), the handle once put on (tag "brunnsvev"), the drum,
// the rope with its end, the crank button, the creak, the volume at the top.
struct WellRig : Rig {
    SceneObject* place = nullptr;
    SceneObject* handle = nullptr;
    SceneObject* drum = nullptr;
    SceneObject* rope = nullptr;
    SceneObject* ropeEnd = nullptr;
    SceneObject* button = nullptr;
    playerVevar* winch = nullptr;
    vevaBrunnsVev* crank = nullptr;
    vevarBrunnLjud* creak = nullptr;
    stopRopeTrigger* top = nullptr;

    WellRig() {
        place = &aimAt("brunn", "brunnsvevPlace");
        handle = &off("brunnsvev");
        handle->setTag("brunnsvev");
        handle->setPosition({0, 1, 2});
        auto* hc = handle->addComponent<BoxCollider>();
        hc->size = {1, 1, 0.2f};
        hc->refresh();
        drum = &e.createObject("winch");
        rope = &e.createObject("rope");
        rope->setPosition({10, 0, 10});
        rope->setEulerAngles({90, 0, 0});  // its forward points down: winding moves it up
        ropeEnd = &e.createObject("ropeEnd", rope);
        ropeEnd->setTag("stoprope");
        button = &off("brunnsVevButton");
        SceneObject& well = e.createObject("brunn");
        winch = well.addComponent<playerVevar>();
        winch->doorRay = ray;
        winch->rope = rope;
        winch->winch = drum;
        winch->brunnsVevButton = button;
        SceneObject& sound = e.createObject("brunnsLjud");
        winch->brunnsLjud = &sound;
        creak = sound.addComponent<vevarBrunnLjud>();
        creak->audioSource = sound.addComponent<AudioSource>();
        creak->audioSource->setPlayOnAwake(false);
        creak->vevLjud = "crank";
        crank = e.createObject("crank").addComponent<vevaBrunnsVev>();
        crank->brunnsVevScriptHolder = &well;
        crank->brunnsLjud = &sound;
        SceneObject& t = e.createObject("stopRopeTrigger");
        top = t.addComponent<stopRopeTrigger>();
        top->vevaHolder = &well;
        top->vev = handle;
        top->vevButton = button;
        top->brunnsLjud = &sound;
        pu->brunnsvevInPlace = handle;
        pu->brunnsvevsHolder = &well;
        pu->brunnsvev = &e.createObject("brunnsvevHand");
        run(kDt);
    }
    void putHandleOn() {
        pu->havebrunnsvev = true;
        run(kDt);
        press();
        run(kDt);
    }
};

}  // namespace

// Holding the crank button turns the handle and the drum and winds the rope up, with its creak;
// letting go stops all of it in that frame; the rope's end at the top ends it for good.
TEST(Mechanisms, WinchTurnsWhileHeldAndStopsAtOnce) {
    WellRig w;
    w.putHandleOn();
    ASSERT_TRUE(w.winch->vevInPlace);
    EXPECT_TRUE(w.handle->activeSelf()) << "the handle shows once it is on";
    EXPECT_FALSE(w.place->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(w.pu->havebrunnsvev);
    EXPECT_FALSE(w.pu->brunnsvev->activeSelf()) << "the handle left the hand";
    EXPECT_TRUE(w.button->activeSelf()) << "looking at the handle shows the crank button";

    const float ropeY = w.rope->position().y;
    const Quat handleRot = w.handle->rotation();
    w.crank->onPointerDown({});
    w.run(1.0);
    EXPECT_NEAR(w.rope->position().y - ropeY, 0.5f, 0.03f) << "half a metre a second";
    EXPECT_GT(glm::angle(handleRot * glm::inverse(w.handle->rotation())) * kRad2Deg, 90.0f);
    EXPECT_TRUE(w.creak->audioSource->isPlaying());

    w.crank->onPointerUp({});
    const float heldTo = w.rope->position().y;
    w.e.frame(kDt);
    EXPECT_FALSE(w.winch->playerHoldButton);
    EXPECT_FALSE(w.creak->audioSource->isPlaying()) << "let go, the creak stops in that frame";
    EXPECT_FLOAT_EQ(w.rope->position().y, heldTo) << "and the rope stands";
    w.run(1.0);
    EXPECT_FLOAT_EQ(w.rope->position().y, heldTo);

    // Looking away at nothing drops the button and the cranking too.
    w.crank->onPointerDown({});
    w.run(0.1);
    w.ray->setEulerAngles({0, 180, 0});
    w.e.frame(kDt);
    EXPECT_FALSE(w.button->activeSelf());
    EXPECT_FALSE(w.winch->playerHoldButton);
    w.ray->setEulerAngles({0, 0, 0});

    // The rope's end arrives at the top.
    w.crank->onPointerDown({});
    w.run(0.1);
    auto* endCollider = w.ropeEnd->addComponent<BoxCollider>();
    w.top->onTriggerEnter(*endCollider);
    EXPECT_TRUE(w.winch->noMoreVev);
    EXPECT_EQ(w.handle->tag(), "Untagged");
    EXPECT_FALSE(w.button->activeSelf());
    const float done = w.rope->position().y;
    w.crank->onPointerDown({});
    w.run(1.0);
    EXPECT_FLOAT_EQ(w.rope->position().y, done) << "the winch never turns again";
    EXPECT_FALSE(w.creak->audioSource->isPlaying());
}

namespace {

struct CellRig : Rig {
    cameraSeeTrigger* cam = nullptr;
    camLampBlink* lamp = nullptr;
    EnemyAIVorla* ai = nullptr;
    prisonDoorOpenClose* door = nullptr;
    SceneObject* vorla = nullptr;
    Collider* vorlaCollider = nullptr;

    CellRig() {
        vorla = &off("VorlaParent");
        ai = vorla->addComponent<EnemyAIVorla>();
        SceneObject& her = e.createObject("herBody");
        her.setTag("vorla");
        her.setPosition({30, 0, 30});
        vorlaCollider = her.addComponent<BoxCollider>();
        SceneObject& pd = e.createObject("prisonDoor");
        auto* clips = pd.addComponent<ClipPlayer>();
        clips->playAutomatically = false;
        clips->clips = {"prisondoorOpen", "prisondoorClose", "prisondoorLocked"};
        door = pd.addComponent<prisonDoorOpenClose>();
        SceneObject& lampObj = e.createObject("Kameralampa");
        lampObj.addComponent<MeshRenderer>()->materialNames = {"metal"};
        lampObj.addComponent<AudioSource>()->setPlayOnAwake(false);
        lamp = lampObj.addComponent<camLampBlink>();
        lamp->red = "red";
        lamp->grey = "grey";
        lamp->pipljud = "snip";
        cam = e.createObject("cameraSee").addComponent<cameraSeeTrigger>();
        cam->Vorla = vorla;
        cam->player = player;
        cam->doorTrigger = &off("prisonDoorTrigger");
        cam->cameraAlarm = &lampObj;
        cam->prisonDoor = &pd;
        for (auto* n : {&cam->noiceObject1, &cam->noiceObject2, &cam->noiceObject3, &cam->noiceObject4})
            *n = &off("noise");
        pu->kamera = &e.createObject("kamera");
        pu->kameraBroken = &off("kameraBroken");
        pu->kameraSeeTrigger = &cam->object();
        pu->galler = &e.createObject("galler");
        pu->galler->addComponent<BoxCollider>()->setEnabled(false);
        pu->gallerColliders = &e.createObject("gallerColliders");
        pu->prisonDoor = &pd;
        run(kDt);
    }
    int noisesOn() const {
        int n = 0;
        for (auto* o : {&cam->noiceObject1, &cam->noiceObject2, &cam->noiceObject3, &cam->noiceObject4})
            n += (*o)->activeSelf() ? 1 : 0;
        return n;
    }
    std::string lampTexture() { return lamp->getComponent<MeshRenderer>()->material(0).mainTexture; }
};

}  // namespace

// The first time the camera sees him the cell shuts and the lamp blinks; a noise calls her at once
// and every 15 s after, the fourth ends the beeping. Seen again, nothing more happens; her entering
// the view clears her prisoner flag.
TEST(Mechanisms, CameraShutsTheCellAndCallsHerFourTimes) {
    CellRig c;
    c.cam->onTriggerEnter(*c.playerCollider);
    EXPECT_TRUE(c.ai->playerInPrison && c.ai->playerHiding && c.pu->playerInPrison);
    EXPECT_TRUE(c.cam->doorTrigger->activeSelf());
    EXPECT_TRUE(c.door->doorLocked);
    EXPECT_TRUE(MyHelper::IsPlaying(c.door->object().getComponent<ClipPlayer>(), "prisondoorClose"));
    EXPECT_EQ(c.noisesOn(), 1);
    c.run(kDt);
    EXPECT_EQ(c.lampTexture(), "grey");
    c.run(0.52);
    EXPECT_EQ(c.lampTexture(), "red") << "it blinks";
    c.run(14.4);
    EXPECT_EQ(c.noisesOn(), 1);
    c.run(0.2);
    EXPECT_EQ(c.noisesOn(), 2) << "the second noise 15 s after the first";
    c.run(15);
    EXPECT_EQ(c.noisesOn(), 3);
    EXPECT_FALSE(c.lamp->soundOff);
    c.run(15);
    EXPECT_EQ(c.noisesOn(), 4);
    EXPECT_TRUE(c.lamp->soundOff) << "the last noise ends the beeping";
    c.run(2);
    EXPECT_EQ(c.lampTexture(), "grey");

    c.cam->onTriggerEnter(*c.vorlaCollider);
    EXPECT_FALSE(c.ai->playerInPrison) << "her entering the view clears her flag";
    c.door->doorLocked = false;
    c.cam->onTriggerEnter(*c.playerCollider);
    EXPECT_FALSE(c.ai->playerInPrison) << "only the first sighting shuts him in";
    EXPECT_FALSE(c.door->doorLocked);
}

// The camera target: broken with the hammer before he is seen, its view goes and the bars stand;
// after, only its look changes.
TEST(Mechanisms, BreakingTheCameraBeforeAndAfter) {
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "after he was seen" : "before");
        CellRig c;
        if (seen) c.cam->onTriggerEnter(*c.playerCollider);
        c.pu->haveHammare = true;
        c.aimAt("camera");
        c.run(kDt);
        const size_t shots = c.source->oneShotCount();
        c.press();
        EXPECT_FALSE(c.pu->kamera->activeSelf());
        EXPECT_TRUE(c.pu->kameraBroken->activeSelf());
        EXPECT_EQ(c.target->tag(), "Untagged");
        EXPECT_GT(c.source->oneShotCount(), shots);
        EXPECT_EQ(c.cam->object().activeSelf(), seen);
        EXPECT_EQ(c.pu->galler->getComponent<BoxCollider>()->enabled(), !seen);
        EXPECT_EQ(c.pu->gallerColliders->activeSelf(), seen);
    }
}

// Every mechanism target: aimed at, the button shows; pressed without its item, its need-hint and
// nothing else; with it, its effect.
TEST(Mechanisms, EachTargetWithAndWithoutItsItem) {
    struct Case {
        const char* tag;
        bool PickUp::*held;
        PickUp::Obj PickUp::*hint;
        std::function<bool(CellRig&)> done;
    };
    const Case cases[] = {
        {"screw1", &PickUp::havescrewdriver, &PickUp::NeedscrewdriverText,
         [](CellRig& r) {
             return r.target->tag() == "Untagged" && r.pu->skruvPlatta->getComponent<skruvplatta>()->skruv1;
         }},
        {"screw2", &PickUp::havescrewdriver, &PickUp::NeedscrewdriverText,
         [](CellRig& r) { return r.pu->skruvPlatta->getComponent<skruvplatta>()->skruv2; }},
        {"screwout3", &PickUp::havescrewdriver, &PickUp::NeedscrewdriverText,
         [](CellRig& r) { return r.pu->skruvPlattaOutside->getComponent<skruvplattaOutside>()->skruv3; }},
        {"camera", &PickUp::haveHammare, &PickUp::NeedhammerText,
         [](CellRig& r) { return r.pu->kameraBroken->activeSelf() && r.target->tag() == "Untagged"; }},
        {"brunn", &PickUp::havebrunnsvev, &PickUp::NeedWinchhandleText,
         [](CellRig& r) {
             return r.pu->brunnsvevInPlace->activeSelf() &&
                    r.pu->brunnsvevsHolder->getComponent<playerVevar>()->vevInPlace && !r.pu->havebrunnsvev &&
                    !r.pu->pickUpButton->activeSelf();
         }},
        {"remoteLock", &PickUp::haveremote, &PickUp::NeedRemoteControlText,
         [](CellRig& r) { return r.pu->haveremote; }},
        {"sprint1", nullptr, nullptr,
         [](CellRig& r) { return r.door->sprint1Bort && !r.door->sprint2Bort && r.target->tag() == "Untagged"; }},
        {"sprint2", nullptr, nullptr, [](CellRig& r) { return r.door->sprint2Bort; }},
    };
    for (const Case& c : cases) {
        for (bool withItem : {false, true}) {
            if (!c.held && !withItem) continue;
            SCOPED_TRACE(std::string(c.tag) + (withItem ? " with" : " without") + " its item");
            CellRig r;
            SceneObject& plate = r.e.createObject("plate");
            plate.addComponent<skruvplatta>();
            plate.addComponent<skruvplattaOutside>();
            r.pu->skruvPlatta = r.pu->skruvPlattaOutside = &plate;
            r.pu->brunnsvevInPlace = &r.off("handleOn");
            r.pu->brunnsvevsHolder = &r.e.createObject("well");
            r.pu->brunnsvevsHolder->addComponent<playerVevar>();
            r.pu->brunnsvev = &r.e.createObject("brunnsvevHand");
            r.aimAt(c.tag);
            if (withItem && c.held) r.pu->*c.held = true;
            r.run(kDt);
            EXPECT_TRUE(r.pu->pickUpButton->activeSelf()) << "aiming shows the button";
            r.press();
            if (withItem) {
                EXPECT_TRUE(c.done(r));
                if (c.hint) {
                    EXPECT_FALSE((r.pu->*c.hint)->activeSelf());
                }
            } else {
                EXPECT_TRUE((r.pu->*c.hint)->activeSelf());
                EXPECT_FALSE(c.done(r));
                EXPECT_NE(r.target->tag(), "Untagged") << "the target still answers";
            }
        }
    }
}

// The shut cell door offers nothing: no ring, and a press is dropped.
TEST(Mechanisms, TheShutCellDoorOffersNothing) {
    Rig r;
    r.aimAt("prisondoorlocked");
    r.pu->mittenRing->setActive(true);
    r.press();
    EXPECT_FALSE(r.pu->mittenRing->activeSelf());
    EXPECT_FALSE(r.pu->pickUp);
}

// The hole: with the plank in the hand its outline and the place button show, and the place button
// lays it across; without it, once the floor has fallen and a loose plank lies about, the hint comes
// 3 s after he steps up, for 3 s, once.
TEST(Mechanisms, PlankOverTheHole) {
    Rig r;
    auto* hole = r.e.createObject("placePlankaTrigger").addComponent<placePlanka>();
    hole->holdingPlanka = r.player;
    hole->highlightPlanka = &r.off("highlightedPlanka");
    hole->PlaceButton = &r.off("placeObjectButton");
    hole->text = &r.off("plankaHoleText");
    r.pu->highlightedPlanka = hole->highlightPlanka;
    r.pu->highlightedPlankaTrigger = &hole->object();
    r.pu->plankaHole = &r.off("plankaHole");
    r.pu->placeObjectButton = hole->PlaceButton;
    r.pu->planka = &r.e.createObject("plankHand");
    r.e.createObject("loosePlank").setTag("plankawalk");

    hole->onTriggerEnter(*r.playerCollider);
    r.run(4);
    EXPECT_FALSE(hole->text->activeSelf()) << "no hint before the floor has fallen";
    hole->onTriggerExit(*r.playerCollider);
    hole->holeOpen = true;
    hole->onTriggerEnter(*r.playerCollider);
    r.run(2.9);
    EXPECT_FALSE(hole->text->activeSelf());
    r.run(0.2);
    EXPECT_TRUE(hole->text->activeSelf()) << "3 s after he came";
    r.run(3.0);
    EXPECT_FALSE(hole->text->activeSelf()) << "for 3 s";
    hole->onTriggerExit(*r.playerCollider);
    hole->onTriggerEnter(*r.playerCollider);
    r.run(3.2);
    EXPECT_FALSE(hole->text->activeSelf()) << "only once";

    r.pu->haveplanka = true;
    hole->onTriggerStay(*r.playerCollider);
    EXPECT_TRUE(hole->highlightPlanka->activeSelf() && hole->PlaceButton->activeSelf() && r.pu->plankaHighlighted);
    r.pu->placeObject = true;
    r.e.frame(kDt);
    EXPECT_TRUE(r.pu->plankaHole->activeSelf()) << "the plank lies across the hole";
    EXPECT_FALSE(r.pu->haveplanka || r.pu->planka->activeSelf() || hole->object().activeSelf());
}

// The remote: far from the lock, a hint for 3 s and a click; near, the door unlocks (an ordinary
// small door from then on) and the lamp turns green; after that, presses only click.
TEST(Mechanisms, RemoteLock) {
    Rig r;
    SceneObject& fx = r.e.createObject("ljudHolder");
    fx.addComponent<AudioSource>()->setPlayOnAwake(false);
    fx.addComponent<soundEffects>()->remoteSound = "snip";
    SceneObject& lockVolume = r.e.createObject("remoteLockVolume");
    auto* near = lockVolume.addComponent<remoteLocktrigger>();
    auto* timer = lockVolume.addComponent<remoteTextScript>();
    auto* remote = r.e.createObject("useRemoteButton").addComponent<UseRemote>();
    remote->doorLock = &lockVolume;
    remote->remoteTextHolder = &lockVolume;
    remote->soundHolder = &fx;
    remote->needToGetCloserText = timer->needToGetCloserText = &r.off("needToGetCloserText");
    remote->door = &r.e.createObject("remoteDoor");
    remote->door->setTag("smalldoorLocked");
    remote->doorLockOpen = &r.off("doorLockOpen");
    remote->doorLockClosed = &r.e.createObject("doorLockClosed");
    remote->doorLockCollider = &r.e.createObject("bolt");
    remote->lockSound = &r.off("lockSound");
    SceneObject& lampObj = r.e.createObject("lamp");
    auto* lamp = lampObj.addComponent<MeshRenderer>();
    lamp->materialNames = {"metal"};
    remote->lamp = lamp;
    const auto clicks = [&] { return r.e.findAllNamed("One shot audio").size(); };

    remote->TaskOnClick();
    EXPECT_EQ(clicks(), 1u) << "every press clicks";
    EXPECT_TRUE(remote->needToGetCloserText->activeSelf());
    r.run(2.9);
    EXPECT_TRUE(remote->needToGetCloserText->activeSelf());
    r.run(0.2);
    EXPECT_FALSE(remote->needToGetCloserText->activeSelf()) << "out after 3 s";
    EXPECT_EQ(remote->door->tag(), "smalldoorLocked");

    near->onTriggerEnter(*r.playerCollider);
    remote->TaskOnClick();
    EXPECT_TRUE(remote->doorUnlocked);
    EXPECT_EQ(remote->door->tag(), "smalldoorClosed");
    EXPECT_TRUE(remote->doorLockOpen->activeSelf() && remote->lockSound->activeSelf());
    EXPECT_FALSE(remote->doorLockClosed->activeSelf() || remote->doorLockCollider->activeSelf());
    EXPECT_EQ(lamp->material(0).color.g, 1.0f);
    remote->door->setTag("smalldoorOpen");
    near->onTriggerExit(*r.playerCollider);
    remote->TaskOnClick();
    EXPECT_EQ(clicks(), 3u);
    EXPECT_FALSE(remote->needToGetCloserText->activeSelf()) << "once open, presses only click";
    EXPECT_EQ(remote->door->tag(), "smalldoorOpen");
}

// The tunnel lock moves aside once, lets him through and is gone 20 s later.
TEST(Mechanisms, TunnelLock) {
    Rig r;
    SceneObject& lock = r.e.createObject("tunnelLock");
    lock.addComponent<Body>()->isKinematic = true;
    lock.addComponent<BoxCollider>();
    auto* clips = lock.addComponent<ClipPlayer>();
    clips->playAutomatically = false;
    clips->clips = {"TunnelLock"};
    lock.addComponent<AudioSource>()->setPlayOnAwake(false);
    auto* t = lock.addComponent<moveTunnellock>();
    t->ObjectLjud = "snip";
    Ref<SceneObject> held(&lock);
    t->onTriggerEnter(*r.playerCollider);
    EXPECT_TRUE(t->LockMoved);
    EXPECT_TRUE(clips->isPlaying("TunnelLock"));
    EXPECT_EQ(lock.getComponent<AudioSource>()->oneShotCount(), 1u);
    t->onTriggerEnter(*r.playerCollider);
    EXPECT_EQ(lock.getComponent<AudioSource>()->oneShotCount(), 1u) << "once";
    r.run(19.9);
    EXPECT_TRUE(held);
    r.run(0.2);
    EXPECT_FALSE(held) << "gone 20 s later";
}

// Standing on the plate slides the door to its open end and it stops there; stepping off before it
// got there sends it back to its shut end.
TEST(Mechanisms, PressurePlateSlidesTheDoor) {
    Rig r;
    SceneObject& doorObj = r.e.createObject("slideDoor");
    doorObj.addComponent<AudioSource>()->setPlayOnAwake(false);
    auto* door = doorObj.addComponent<doorSlide>();
    door->closedX = 28.2f;
    door->openX = 29.6f;
    auto* plate = r.e.createObject("tryckplatta").addComponent<tryckplatta>();
    plate->slideDoor = plate->soundHolder = &doorObj;
    auto* pics = r.e.createObject("pictures").addComponent<haveObjects>();
    plate->standOnPlatta = &pics->object();
    r.run(kDt);
    EXPECT_FLOAT_EQ(doorObj.position().x, 28.2f) << "it starts shut";
    EXPECT_TRUE(door->maxV);

    plate->onTriggerEnter(*r.playerCollider);
    EXPECT_TRUE(pics->playerStandOnPlatta);
    r.run(0.2);
    EXPECT_NEAR(doorObj.position().x, 28.2f + 0.6f, 0.07f) << "3 m/s toward its open end";
    EXPECT_FALSE(door->maxV);
    plate->onTriggerExit(*r.playerCollider);
    EXPECT_FALSE(pics->playerStandOnPlatta);
    r.run(1.0);
    EXPECT_FLOAT_EQ(doorObj.position().x, 28.2f) << "stepping off sends it back";
    EXPECT_TRUE(door->maxV);

    plate->onTriggerEnter(*r.playerCollider);
    r.run(1.0);
    EXPECT_FLOAT_EQ(doorObj.position().x, 29.6f);
    EXPECT_TRUE(door->maxH);
    EXPECT_FALSE(doorObj.getComponent<AudioSource>()->isPlaying()) << "its sound stops at the end";
}
