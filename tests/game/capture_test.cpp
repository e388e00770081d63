// Capture and the end of a day: what happens when after a capture, each cause's own steps, the
// bed variant, and what the next morning finds restored, on a small house built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "audio/backgroundSound.h"
#include "audio/soundEffects.h"
#include "core/MyHelper.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/spiderControll.h"
#include "enemy/vorlaRestart.h"
#include "engine/animation_module.h"
#include "engine/camera.h"
#include "engine/clip_player.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "items/PickUp.h"
#include "player/CameraFollowExample.h"
#include "player/FPSControllerNEW.h"
#include "enemy/sight_triggers.h"
#include "player/bedEyes.h"
#include "player/hidingPlaces.h"
#include "player/playerInBeartrap.h"
#include "run/endDay.h"
#include "run/furnitureControlls.h"
#include "run/playerCaught.h"
#include "run/playerCaughtUnderBed.h"
#include "run/playerDead.h"
#include "run/resetDay.h"
#include "run/startNewDay.h"

using namespace eng;

namespace {

// Length of one simulated frame in seconds, so 50 frames make a second. The tests pass this fixed
// step to every frame instead of reading a clock, which makes the moment of each check repeatable.
constexpr double kDt = 0.02;

// A whole small scene for one test: engine, player, enemy, on-screen controls and game controller,
// wired together by hand. A test sets a cause flag or starts a routine, lets time pass with
// seconds(), then reads the components through the pointers kept here or the objects by name
// through obj. Each test builds its own rig, and the table test builds one per row, so flags left
// by one capture cannot colour the next. The pointers do not own anything; what they point to was
// created through the engine member.
struct CaptureRig {
    Engine e;
    std::map<std::string, SceneObject*> obj;
    playerCaught* pc = nullptr;
    endDay* ed = nullptr;
    playerCaughtUnderBed* bed = nullptr;
    startNewDay* day = nullptr;
    resetDay* doors = nullptr;
    furnitureControlls* furniture = nullptr;
    EnemyAIVorla* ai = nullptr;
    FPSControllerNEW* move = nullptr;
    CameraFollowExample* look = nullptr;
    Camera* cam = nullptr;
    PickUp* held = nullptr;
    openDoors* rayDoors = nullptr;
    playerInBeartrap* overlays = nullptr;
    vorlaRestart* restart = nullptr;
    playerDead* dead = nullptr;
    Image* black = nullptr;
    Image* removeBar = nullptr;

    // Creates an object and files it in obj under its name. The name is the key, so a second
    // make() with the same name would replace the entry, and on() and the obj lookups would then
    // see the newer object.
    SceneObject* make(const std::string& name, bool active = true, SceneObject* parent = nullptr) {
        SceneObject& o = e.createObject(name);
        if (parent) o.setParent(parent, false);
        o.setActive(active);
        obj[name] = &o;
        return &o;
    }
    // Registers a one-second clip that has a name and a length but no motion, enough to ask
    // whether it is playing. The length matters to the door test: a clip started in the morning
    // must still be running when it is checked about 0.1 s later.
    void clip(const std::string& name) {
        auto c = std::make_shared<AnimationClip>();
        c->name = name;
        c->length = 1;
        e.module<AnimationModule>()->addClip(c);
    }
    ClipPlayer* clips(SceneObject* o, std::vector<std::string> names) {
        for (const auto& n : names) clip(n);
        auto* p = o->addComponent<ClipPlayer>();
        // With automatic play off, a clip found playing later was started by the code under test
        // and not by the rig.
        p->playAutomatically = false;
        p->clips = std::move(names);
        return p;
    }

    // Builds the scene in a fixed order: objects and components first, then the references of
    // playerCaught and endDay, which look up those objects in obj, and last the activation of the
    // controller and one frame. A reference taken from obj before its make() call would silently
    // be null, because operator[] inserts an empty entry for an unknown name.
    CaptureRig() {
        installSimModules(e);
        // Created inactive, so that the components added to it further down are fully wired before
        // the object is switched on at the end of the constructor.
        SceneObject* gc = make("GameController", false);
        // The player, its head and camera.
        SceneObject* player = make("Player");
        player->setPosition(Vec3(4, 0, 4));
        move = player->addComponent<FPSControllerNEW>();
        move->setEnabled(false);  // no capsule here; only its speeds are read
        move->standingSpeeds();
        pc = player->addComponent<playerCaught>();
        SceneObject* head = make("playerHead", true, player);
        SceneObject* camObj = make("Main Camera", true, head);
        cam = camObj->addComponent<Camera>();
        look = camObj->addComponent<CameraFollowExample>();
        look->setEnabled(false);  // no touch pad here
        look->rotationx = 25;
        clips(camObj, {"PlayerDie"});
        held = make("seeHolder")->addComponent<PickUp>();
        rayDoors = make("dooropener")->addComponent<openDoors>();
        rayDoors->setEnabled(false);
        removeBar = make("removeBar")->addComponent<Image>();
        // Starts full so that the drop to 0 at the capture can be seen.
        removeBar->setFillAmount(1);
        // The enemy: looking at the player from +Z.
        SceneObject* vorla = make("VorlaParent");
        vorla->setPosition(Vec3(10, 0, 10));
        ai = vorla->addComponent<EnemyAIVorla>();
        ai->setEnabled(false);
        SceneObject* eye = make("VorlaEye");
        // The head ends up at (4, 1.6, 4), so this point lies 6 m from it straight along +z at the
        // same height. The head is turned to +x below, which makes the starting angle 90 degrees
        // and leaves the view a long way to turn.
        eye->setPosition(Vec3(4, 1.6f, 10));
        make("spiderPos")->setPosition(Vec3(-2, 1.6f, 4));
        head->setLocalPosition(Vec3(0, 1.6f, 0));
        head->setRotation(lookRotation(Vec3(1, 0, 0)));
        make("PlayerStartPos")->setPositionAndRotation(Vec3(1, 0, 2), quatFromEuler(Vec3(0, 90, 0)));
        make("VorlaStartPos")->setPosition(Vec3(-5, 0, -5));
        SceneObject* sfx = make("soundHolder");
        sfx->addComponent<soundEffects>();
        make("soundHolder2")->addComponent<backgroundSound>();
        for (const char* n : {"Sound1", "Sound2", "Sound3"}) make(n)->addComponent<backgroundSound>();
        for (const char* n : {"joystick", "swipe", "duckaKnapp", "optionButton", "trapButton", "trapBar", "bedButton1",
                              "bedButton2", "bedButton3", "CoffinButton1", "CoffinButton2", "CarButton", "crouchButton",
                              "dropButtonHolder", "shootButtonHolder", "mittPrick", "playerInBedCam"})
            make(n);
        obj["bedButton1"]->addComponent<bedButton>();
        obj["bedButton2"]->addComponent<bedButton2>();
        obj["bedButton3"]->addComponent<bedButton3>();
        // Set beforehand so that the check for a cleared flag in the morning proves something; a
        // flag that started false would pass without any reset. The same idea is behind
        // dropButtonHolder and playerInBedCam, which start off because the morning must turn them
        // on.
        obj["CoffinButton1"]->addComponent<coffinButton>()->PlayerHiding = true;
        obj["CoffinButton2"]->addComponent<coffinButtonBackyard>();
        obj["CarButton"]->addComponent<insideCarButton>();
        obj["dropButtonHolder"]->setActive(false);
        obj["playerInBedCam"]->setActive(false);
        clips(make("playerBedAnim"), {"PlayerInBed"});
        black = make("blackScreen")->addComponent<Image>();
        black->setFadeAlpha(0);

        pc->vorla = vorla;
        pc->vorlaEye = eye;
        pc->spiderPos = obj["spiderPos"];
        pc->playerEye = head;
        // Turning speed of the view, in radians per second. The 17.2 degrees expected in the first
        // capture test is computed from this 1, so the two must change together.
        pc->speed = 1;
        pc->joystick = obj["joystick"];
        pc->swipe = obj["swipe"];
        pc->duckaKnapp = obj["duckaKnapp"];
        pc->optionButton = obj["optionButton"];
        pc->trapButton = obj["trapButton"];
        pc->trapBar = obj["trapBar"];
        pc->bedButton1 = obj["bedButton1"];
        pc->bedButton2 = obj["bedButton2"];
        pc->bedButton3 = obj["bedButton3"];
        pc->CoffinButton1 = obj["CoffinButton1"];
        pc->CoffinButton2 = obj["CoffinButton2"];
        pc->CarButton = obj["CarButton"];
        pc->player = player;
        pc->dooropener = obj["dooropener"];
        pc->seeHolder = obj["seeHolder"];
        pc->removeBar = removeBar;
        pc->playerStop = camObj;
        pc->MainCam = camObj;
        pc->playerStopscript = look;
        pc->soundHolder = sfx;
        pc->gameController = gc;

        // The game controller.
        ed = gc->addComponent<endDay>();
        bed = gc->addComponent<playerCaughtUnderBed>();
        overlays = gc->addComponent<playerInBeartrap>();
        overlays->bloodScreenHit = make("bloodHit")->addComponent<Image>();
        // Both overlays start transparent, since the tests read an alpha of exactly 1 as shown.
        overlays->bloodScreenHit->color.a = 0;
        overlays->bloodScreen = make("bloodStuck")->addComponent<Image>();
        overlays->bloodScreen->color.a = 0;
        restart = gc->addComponent<vorlaRestart>();
        dead = gc->addComponent<playerDead>();
        day = gc->addComponent<startNewDay>();
        day->setEnabled(false);  // only its later mornings run here
        day->daysCounter = 1;
        doors = gc->addComponent<resetDay>();
        furniture = gc->addComponent<furnitureControlls>();

        ed->blackScreenTexture = black;
        // The day counter, the furniture component and the door reset all sit on the game
        // controller here, so daysCountHolder and furnitureHolder are the same object.
        ed->daysCountHolder = gc;
        ed->playerBedAnim = obj["playerBedAnim"];
        ed->playerInBedCam = obj["playerInBedCam"];
        ed->Vorla = vorla;
        ed->Player = player;
        ed->PlayerStartPos = obj["PlayerStartPos"];
        ed->VorlaStartPos = obj["VorlaStartPos"];
        ed->playerCam = camObj;
        ed->playerHead = head;
        ed->joystick = obj["joystick"];
        ed->crouchButton = obj["crouchButton"];
        ed->optionButton = obj["optionButton"];
        ed->mittPrick = obj["mittPrick"];
        ed->swipe = obj["swipe"];
        ed->furnitureHolder = gc;
        ed->DoorHolder = obj["dooropener"];
        ed->PickUpHolder = obj["seeHolder"];
        ed->bedButton1 = obj["bedButton1"];
        ed->dropButtonHolder = obj["dropButtonHolder"];
        ed->shootButtonHolder = obj["shootButtonHolder"];
        ed->coffinButton1 = obj["CoffinButton1"];
        ed->coffinButton2 = obj["CoffinButton2"];
        ed->carButton = obj["CarButton"];
        ed->trapButton = obj["trapButton"];
        ed->trapBar = obj["trapBar"];
        ed->soundHolder2 = obj["soundHolder2"];
        ed->Sound1 = obj["Sound1"];
        ed->Sound2 = obj["Sound2"];
        ed->Sound3 = obj["Sound3"];

        // Everything the controller's components refer to is in place by now. The single frame
        // that follows gives them a first run before a test touches a flag, so time 0 in the tests
        // comes after this frame.
        gc->setActive(true);
        e.frame(kDt);
    }

    // Advances the scene by whole frames, rounding to the nearest count. The added 0.5 matters
    // because differences of decimal times fall slightly short: 2.30 - 2.10 gives a little under
    // 0.2, which divided by 0.02 is just below 10 and would be cut to 9 frames. A zero or negative
    // time runs no frame, so table rows with the same time look at the same moment.
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(s / kDt + 0.5); i < n; ++i) e.frame(kDt);
    }
    // Uses at(), which throws for a name that was not made, so a misspelled name fails the test
    // instead of reading a null object.
    bool on(const std::string& n) { return obj.at(n)->activeSelf(); }
    // Movement is judged by the speeds alone, since the rig keeps the controller component
    // disabled. The counterpart standing() expects the values that standingSpeeds() sets; a change
    // to those speeds has to be repeated there.
    bool frozen() const { return move->forwardSpeed == 0 && move->backwardSpeed == 0 && move->sidestepSpeed == 0; }
    bool standing() const { return move->forwardSpeed == 5 && move->backwardSpeed == 4 && move->sidestepSpeed == 5; }
    bool dieClip() { return MyHelper::IsPlaying(obj["Main Camera"], "PlayerDie"); }
    // Returns 0 when the clip has no state. A check that the speed is not -50 therefore also
    // passes before the clip exists, while a check for -50 needs a real state.
    float dieSpeed() {
        ClipState* st = MyHelper::AnimState(obj["Main Camera"], "PlayerDie");
        return st ? st->speed : 0;
    }
    // Angle in degrees between where the head looks and the line from the head to the enemy's eye;
    // 0 means she is in the middle of the view. It is about 90 when the rig is new.
    float headAngleToEnemy() {
        SceneObject* head = obj["playerHead"];
        return angleBetween(head->forward(), obj["VorlaEye"]->position() - head->position());
    }
};

}  // namespace

// The enemy's grab, step by step from the grab (t = 0) to the next morning.
TEST(Capture, TheGrabFreezesBlacksOutAndWakesThePlayerNextMorning) {
    CaptureRig rig;
    rig.ai->playerHidingInCoffin = rig.ai->hidingInCoffin4 = true;  // left over from a hiding place
    rig.pc->vorlaTakePlayer = true;
    // Requests the zoom, which is separate from the cause flag: the table test sets the cause
    // alone and the day still ends.
    rig.pc->startFOV = true;
    const float angleAtGrab = rig.headAngleToEnemy();

    // One check at one time. The check is a plain function pointer, so its lambda cannot capture
    // and must take everything from the rig it is given. Rows must be in ascending order of time,
    // because the loop only moves forward by the difference; an earlier time after a later one
    // would be checked too late.
    struct Step {
        double at;  // seconds after the grab
        const char* what;
        bool (*check)(CaptureRig&);
    };
    // Rows in pairs close in on a change from both sides. The end of the day starts between 0.10
    // and 0.30, and its stages fall between 2.10 and 2.30, 4.10 and 4.30, and 7.10 and 7.30, which
    // is about 2, 4 and 7 seconds after that start. A shift of a stage by more than about 0.1 s
    // breaks one row of its pair.
    const Step steps[] = {
        {0.10, "frozen, controls hidden, look off, the held item dropped, the sound once",
         [](CaptureRig& r) {
             // At this time the capture's own first step has run but the day is not ending yet,
             // hence the cause flag still set and enDayStart still false. Both swap by the 0.30
             // rows.
             return r.frozen() && !r.on("joystick") && !r.on("swipe") && !r.on("optionButton") && !r.on("trapButton") &&
                    !r.on("CoffinButton1") && !r.on("bedButton2") && !r.look->enabled() &&
                    r.removeBar->fillAmount() == 0 && r.rayDoors->playerTaken && r.held->playerTaken &&
                    r.held->dropObject && r.pc->soundPlaying && r.pc->vorlaTakePlayer && !r.ed->enDayStart;
         }},
        {0.10, "hit overlay shown, hiding flags cleared",
         [](CaptureRig& r) {
             return r.overlays->bloodScreenHit->color.a == 1 && !r.ai->playerHidingInCoffin && !r.ai->hidingInCoffin4;
         }},
        {0.30, "zoomed to 30 and stopped", [](CaptureRig& r) { return r.pc->stopFOV && !r.pc->startFOV; }},
        {0.30, "cause cleared, end of day running, ambience fading",
         [](CaptureRig& r) {
             return !r.pc->vorlaTakePlayer && r.ed->enDayStart &&
                    r.obj["soundHolder2"]->getComponent<backgroundSound>()->fadeDown;
         }},
        {2.10, "screen not yet black, pitch kept", [](CaptureRig& r) { return r.black->fadeAlpha() == 0; }},
        {2.30, "pitch reset, screen going black",
         [](CaptureRig& r) { return r.look->rotationx == 0 && r.black->fadeAlpha() > 0 && r.black->fadeAlpha() < 1; }},
        {3.20, "black", [](CaptureRig& r) { return r.black->fadeAlpha() == 1; }},
        {4.10, "the camera's clip not yet rewound", [](CaptureRig& r) { return r.dieSpeed() != -50; }},
        {4.30, "the camera's clip runs back", [](CaptureRig& r) { return r.dieSpeed() == -50 && r.frozen(); }},
        {7.10, "still the night", [](CaptureRig& r) { return r.on("Player") && r.day->daysCounter == 1; }},
        {7.30, "morning: player back in bed, enemy at her start, next day",
         [](CaptureRig& r) {
             // The player object is expected to be off because the bed camera takes over in the
             // morning, so its position is read from the inactive object. Positions are compared
             // by distance to allow for float rounding.
             return !r.on("Player") && glm::length(r.obj["Player"]->position() - Vec3(1, 0, 2)) < 1e-4f &&
                    glm::length(r.obj["VorlaParent"]->position() - Vec3(-5, 0, -5)) < 1e-4f && r.on("VorlaParent") &&
                    !r.ai->enabled() && r.day->daysCounter == 2 && !r.ed->enDayStart;
         }},
        {7.30, "controls and flags in their morning state",
         [](CaptureRig& r) {
             return r.standing() && r.look->enabled() && r.cam->fieldOfView == 60 && r.on("swipe") &&
                    !r.on("joystick") && !r.on("crouchButton") && !r.on("optionButton") && !r.on("bedButton1") &&
                    r.on("dropButtonHolder") && r.on("trapButton") && !r.on("trapBar") && r.on("playerInBedCam") &&
                    !r.on("CoffinButton1") && !r.obj["CoffinButton1"]->getComponent<coffinButton>()->PlayerHiding &&
                    !r.rayDoors->playerTaken && !r.held->playerTaken && !r.held->dropObject && !r.pc->soundPlaying;
         }},
    };
    double now = 0;
    bool turned = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(s.at));
        rig.seconds(s.at - now);
        now = s.at;
        // At 1 rad/s, 0.3 s gives 0.3 rad, or 17.2 degrees. The tolerance of 1.5 is slightly more
        // than the 1.15 degrees turned in one frame, so starting a frame early or late still
        // passes. The turned flag keeps this to the first row at 0.30, since the view turns
        // further in later rows and the figure would no longer hold.
        if (!turned && now >= 0.3) {
            // 0.3 s at 1 rad/s: the view turned about 17 degrees toward her, not many times that.
            EXPECT_NEAR(angleAtGrab - rig.headAngleToEnemy(), 17.2, 1.5);
            turned = true;
        }
        // Equality works because the same literal stands in the table. If that row's time changes,
        // this must change too, or the block is silently skipped. A turn of 90 degrees at about 57
        // degrees per second takes under 1.6 s, so the view has long arrived by now.
        if (s.at == 3.20) {
            // It went on turning (no longer than the end of the day needs) and holds her face
            // as the screen goes black.
            EXPECT_GT(angleAtGrab, 60.0f) << "the rig starts the view well away from her";
            EXPECT_LT(rig.headAngleToEnemy(), 1.0f);
        }
        EXPECT_TRUE(s.check(rig));
    }
}

// Each cause runs its own sequence; all of them end the day 0.2 s later.
TEST(Capture, EachCauseHasItsOwnFirstStep) {
    enum Cause { Grab, Bite, Blast, Fall };
    struct Row {
        const char* name;
        // The cause and the ragdoll flag are the inputs of a row; the booleans after them are what
        // must be seen 0.1 s into the capture, whether true or false.
        Cause cause;
        bool ragdoll;  // she lies knocked out
        bool hitOverlay, stuckOverlay, dieClip, dontHit, sound, restartAtOnce;
    };
    // The grab and the bite play the sound, while the blast and the fall show the other overlay
    // and start the death clip at once. The ragdoll rows repeat their plain rows except for the
    // last column, which shows that her lying knocked out changes nothing but the immediate
    // restart.
    const Row rows[] = {
        {"grab", Grab, false, true, false, false, false, true, false},
        {"bite", Bite, false, false, false, false, true, true, false},
        {"blast", Blast, false, false, true, true, true, false, false},
        {"fall", Fall, false, false, true, true, false, false, false},
        {"fall beside her ragdoll", Fall, true, false, true, true, false, false, true},
        {"blast beside her ragdoll", Blast, true, false, true, true, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CaptureRig rig;
        rig.ai->ragdollSpawn = r.ragdoll;
        // Three causes are flags that playerCaught acts on in a later frame. The fall has no such
        // flag here, so its routine is started directly.
        switch (r.cause) {
            case Grab: rig.pc->vorlaTakePlayer = true; break;
            case Bite: rig.pc->spiderBitePlayer = true; break;
            case Blast: rig.pc->explodingPlayer = true; break;
            case Fall: rig.pc->startRoutine(rig.pc->fallingDead()); break;
        }
        rig.seconds(0.1);
        EXPECT_TRUE(rig.frozen());
        EXPECT_TRUE(rig.held->dropObject);
        // The comparison with the expected value also catches an overlay that is shown when it
        // should not be.
        EXPECT_EQ(rig.overlays->bloodScreenHit->color.a == 1, r.hitOverlay);
        EXPECT_EQ(rig.overlays->bloodScreen->color.a == 1, r.stuckOverlay);
        EXPECT_EQ(rig.dieClip(), r.dieClip);
        EXPECT_EQ(rig.ai->dontHitPlayer, r.dontHit);
        EXPECT_EQ(rig.pc->soundPlaying, r.sound);
        EXPECT_EQ(rig.restart->playerFallDead, r.restartAtOnce);
        // The grab and the bite hide the hiding-place buttons as a first step; the blast and the
        // fall leave them on at this point.
        EXPECT_EQ(rig.on("CoffinButton1"), r.cause == Blast || r.cause == Fall);
        // Brings the time to 0.3 s, past the 0.2 s delay, when the shared end of day has taken
        // over and the cause flags must be down, or the capture would start again.
        rig.seconds(0.2);
        EXPECT_TRUE(rig.ed->enDayStart);
        EXPECT_FALSE(rig.pc->vorlaTakePlayer || rig.pc->spiderBitePlayer || rig.pc->explodingPlayer);
        // Now at 7.3 s, just after the morning. The bite and the blast had set dontHitPlayer, so
        // its check below is a real reset for them.
        rig.seconds(7);
        EXPECT_EQ(rig.day->daysCounter, 2);
        EXPECT_FALSE(rig.ai->dontHitPlayer);
        EXPECT_TRUE(rig.standing());
    }
}

// With no next day left to her, the grab ends in the death clip and the day does not end.
TEST(Capture, TheLastGrabShowsTheDeathClipInstead) {
    CaptureRig rig;
    rig.ai->playerCaughtLastTime = true;
    rig.pc->vorlaTakePlayer = true;
    rig.pc->startFOV = true;
    // The clip must begin between 0.7 and 0.9 s after the grab, later than for a blast or a fall,
    // where it already runs at 0.1 s.
    rig.seconds(0.7);
    EXPECT_FALSE(rig.dieClip());
    rig.seconds(0.2);
    EXPECT_TRUE(rig.dieClip());
    EXPECT_EQ(rig.cam->fieldOfView, 60);
    // An ordinary grab reaches the morning by 7.3 s. At 8.9 s the unchanged day counter shows that
    // no end of day was started, not that it was merely slow.
    rig.seconds(8);
    EXPECT_FALSE(rig.ed->enDayStart);
    EXPECT_EQ(rig.day->daysCounter, 1);
    EXPECT_TRUE(rig.frozen());
}

// A second end of day while one runs ends at once; the day advances once.
TEST(Capture, OneEndOfDayAtATime) {
    CaptureRig rig;
    rig.ed->startRoutine(rig.ed->EndDay());
    rig.seconds(1);
    // Comes one second into the first run, and the grab flag set next asks for yet another end of
    // day. Had either been carried through, it would finish about 8 s after the first start; the
    // test waits until 11 s, so a second advance would show as day 3.
    rig.ed->startRoutine(rig.ed->EndDay());
    rig.pc->vorlaTakePlayer = true;
    rig.seconds(10);
    EXPECT_EQ(rig.day->daysCounter, 2);
    EXPECT_FALSE(rig.ed->enDayStart);
}

// The later captures zoom in as the first one does.
TEST(Capture, EveryCaptureZooms) {
    CaptureRig rig;
    for (int capture = 1; capture <= 2; ++capture) {
        SCOPED_TRACE(capture);
        rig.pc->vorlaTakePlayer = rig.pc->startFOV = true;
        rig.seconds(0.1);
        // Well below the normal 60 after only five frames, so a zoom that failed to start the
        // second time would be noticed. After the morning the field of view must be back at 60 for
        // the next round.
        EXPECT_LT(rig.cam->fieldOfView, 55);
        rig.seconds(8);
        EXPECT_EQ(rig.cam->fieldOfView, 60);
        // The morning leaves the player object off, and playerCaught sits on that object, so it
        // has to be active again before the second capture.
        rig.obj["Player"]->setActive(true);
    }
}

// Losing the last day hands over to a game-over sequence instead of a morning.
TEST(Capture, LosingTheLastDayEndsTheGame) {
    CaptureRig rig;
    rig.day->daysCounter = 5;  // day 5 without the picture: the last
    rig.pc->vorlaTakePlayer = true;
    rig.seconds(7.3);
    // The counter still advances past the last day; the game-over sequence is what replaces the
    // morning.
    EXPECT_EQ(rig.day->daysCounter, 6);
    EXPECT_TRUE(rig.dead->endSceneRunning3);
}

// Every door and drawer plays its closing clip in the morning; its state tag stays as it was.
TEST(Reset, DoorsAndDrawersShowTheirClosingClip) {
    CaptureRig rig;
    // Pairs each object name with the one clip it must play. Doors 1 to 4 share a clip, as do 5, 6
    // and 10, and 7 to 9; drawers 1, 2, 11 and 12 differ from 3 to 10. With the fridge-like single
    // entry and the two cupboard groups this gives 10 + 12 + 1 + 6 + 4 = 33.
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 1; i <= 10; ++i)
        expected.push_back({"door" + std::to_string(i), i <= 4                ? "InnerdoorClose"
                                                        : (i <= 6 || i == 10) ? "SmallDoorClose"
                                                                              : "Garde1Close"});
    for (int i = 1; i <= 12; ++i)
        expected.push_back({"loda" + std::to_string(i), (i <= 2 || i >= 11) ? "Loda1Close" : "Loda2Close"});
    expected.push_back({"kylDoor", "KylClose"});
    for (int i = 1; i <= 6; ++i)
        expected.push_back({"kitchenDoor" + std::to_string(i), i <= 4 ? "KitchenDoor1Close" : "KitchenDoor2Close"});
    expected.push_back({"vitrinDoor1", "VitrindoorVRLClose"});
    expected.push_back({"vitrinDoor2", "VitrindoorVRRClose"});
    expected.push_back({"vitrinDoor3", "VitrindoorHallLClose"});
    expected.push_back({"vitrinDoor4", "VitrindoorHallClose"});
    ASSERT_EQ(expected.size(), 33u);
    for (auto& [name, clipName] : expected) {
        SceneObject* d = rig.make(name);
        // The same tag goes on every piece, drawers included, so that the end of the test can tell
        // whether the reset touched any of them.
        d->setTag("InnerdoorOpen");
        // Every door knows every closing clip, so a wrong pairing would play.
        std::vector<std::string> all;
        for (auto& [n2, c2] : expected)
            if (std::find(all.begin(), all.end(), c2) == all.end()) all.push_back(c2);
        rig.clips(d, all);
    }
    rig.doors->door1 = rig.obj["door1"];
    rig.doors->door2 = rig.obj["door2"];
    rig.doors->door3 = rig.obj["door3"];
    rig.doors->door4 = rig.obj["door4"];
    rig.doors->door5 = rig.obj["door5"];
    rig.doors->door6 = rig.obj["door6"];
    rig.doors->door7 = rig.obj["door7"];
    rig.doors->door8 = rig.obj["door8"];
    rig.doors->door9 = rig.obj["door9"];
    rig.doors->door10 = rig.obj["door10"];
    // Pointers to the numbered fields, so that a loop can fill them. The order is part of the
    // meaning: entry i receives the object numbered i + 1, and two swapped entries would pair a
    // drawer with the wrong clip.
    resetDay::Obj* lodor[] = {&rig.doors->loda1, &rig.doors->loda2,  &rig.doors->loda3,  &rig.doors->loda4,
                              &rig.doors->loda5, &rig.doors->loda6,  &rig.doors->loda7,  &rig.doors->loda8,
                              &rig.doors->loda9, &rig.doors->loda10, &rig.doors->loda11, &rig.doors->loda12};
    for (int i = 0; i < 12; ++i) *lodor[i] = rig.obj["loda" + std::to_string(i + 1)];
    rig.doors->kylDoor = rig.obj["kylDoor"];
    resetDay::Obj* kitchen[] = {&rig.doors->kitchenDoor1, &rig.doors->kitchenDoor2, &rig.doors->kitchenDoor3,
                                &rig.doors->kitchenDoor4, &rig.doors->kitchenDoor5, &rig.doors->kitchenDoor6};
    for (int i = 0; i < 6; ++i) *kitchen[i] = rig.obj["kitchenDoor" + std::to_string(i + 1)];
    resetDay::Obj* vitrin[] = {&rig.doors->vitrinDoor1, &rig.doors->vitrinDoor2, &rig.doors->vitrinDoor3,
                               &rig.doors->vitrinDoor4};
    for (int i = 0; i < 4; ++i) *vitrin[i] = rig.obj["vitrinDoor" + std::to_string(i + 1)];

    rig.pc->vorlaTakePlayer = true;
    // Shortly before the morning nothing may be closing yet. The check after another 0.2 s falls
    // inside the one-second clips, so they are still playing.
    rig.seconds(7.1);
    for (auto& [name, clipName] : expected) EXPECT_FALSE(MyHelper::IsPlaying(rig.obj[name], clipName)) << name;
    rig.seconds(0.2);
    for (auto& [name, clipName] : expected) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(MyHelper::IsPlaying(rig.obj[name], clipName));
        // Counts closing clips other than the expected one. Since every object knows all twelve, a
        // wrong or additional clip would be counted here.
        int playing = 0;
        for (auto& [n2, c2] : expected)
            if (c2 != clipName && MyHelper::IsPlaying(rig.obj[name], c2)) ++playing;
        EXPECT_EQ(playing, 0);
        EXPECT_EQ(rig.obj[name]->tag(), "InnerdoorOpen");
    }
}

// Knocked-over furniture stands at home again under its plain name; pieces never moved, and
// bear traps that went off, are handled as the morning expects.
TEST(Reset, FurnitureAndTrapsAreTidied) {
    struct Row {
        const char* piece;     // the plain name
        bool fallen;           // renamed "(Clone)" by its fall
        bool templateAndHome;  // both set on the tidy-up
    };
    // The rows cover three outcomes: a fallen piece with a template and a home is replaced, one
    // that did not fall is left alone even though it has both, and a fallen one without them is
    // just removed.
    const Row rows[] = {
        {"LampaVR", true, true},  {"ManikinDoll", true, true}, {"TavlaKitchen", false, true},
        {"Tallrik2", true, true}, {"WoodenBox", true, false},
    };
    CaptureRig rig;
    std::map<std::string, furnitureControlls::Piece> byName;
    // The pieces are copied into the map, but furniture and home in them are pointers to the
    // component's own fields, so the assignments through them below still reach the component.
    for (const auto& p : rig.furniture->pieces()) byName[p.name] = p;
    ASSERT_EQ(rig.furniture->pieces().size(), 26u);
    std::map<std::string, SceneObject*> placed;
    int k = 0;
    for (const Row& r : rows) {
        // Numbers the rows from 1 to give each piece its own place and angle: Tallrik2 is the
        // fourth, so it belongs at (4, 1, 3) turned by 120 degrees. The checking loop counts again
        // in the same order and must increase k before any continue, or the later expectations
        // would shift.
        ++k;
        const furnitureControlls::Piece& p = byName.at(r.piece);
        SceneObject* piece = rig.make(std::string(r.piece) + (r.fallen ? "(Clone)" : ""));
        piece->setPosition(Vec3(k, 0.1f, -3));  // where it fell (or stands)
        placed[r.piece] = piece;
        if (r.templateAndHome) {
            // The template has a different name and stands far off at x = 100. A search for the
            // plain name therefore cannot find the template itself, and a copy left at the
            // template's position would fail the position check.
            SceneObject* tmpl = rig.make(std::string("template ") + r.piece);
            tmpl->setPosition(Vec3(100, 0, 0));
            SceneObject* home = rig.make(std::string("home ") + r.piece);
            home->setPositionAndRotation(Vec3(k, 1, 3), quatFromEuler(Vec3(0, 30.0f * k, 0)));
            auto prefab = std::make_shared<Prefab>();
            prefab->name = tmpl->name();
            prefab->root = tmpl;
            *p.furniture = prefab;
            *p.home = home;
        }
    }
    // One trap that has gone off and one still armed: the first must be gone in the morning and
    // the second must remain.
    SceneObject* trap = rig.make("BearTrap(Clone)");
    trap->setTag("BearTrapActivated");
    SceneObject* armed = rig.make("BearTrap armed");
    armed->setTag("BearTrap");

    rig.pc->vorlaTakePlayer = true;
    rig.held->havecarKey = true;
    rig.seconds(7.3);
    EXPECT_EQ(rig.e.find("BearTrap(Clone)"), nullptr);
    EXPECT_NE(rig.e.find("BearTrap armed"), nullptr);
    // Three rows are put back, which takes about 1.5 s with those waits, so 3 s leaves room to
    // spare.
    rig.seconds(3);  // the tidy-up waits half a second after each piece it puts back
    k = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.piece);
        ++k;
        const std::string clone = std::string(r.piece) + "(Clone)";
        if (!r.fallen) {
            // Compares the object itself and not just its name, so replacing an upright piece with
            // a fresh copy would fail. For the fallen pieces the opposite is required further
            // down.
            EXPECT_EQ(rig.e.find(r.piece), placed[r.piece]);  // untouched
            EXPECT_EQ(placed[r.piece]->position(), Vec3(k, 0.1f, -3));
            continue;
        }
        EXPECT_EQ(rig.e.find(clone), nullptr);
        SceneObject* back = rig.e.find(r.piece);
        if (!r.templateAndHome) {
            EXPECT_EQ(back, nullptr);  // removed, nothing to put back
            continue;
        }
        ASSERT_NE(back, nullptr);
        EXPECT_NE(back, placed[r.piece]);
        EXPECT_LT(glm::length(back->position() - Vec3(k, 1, 3)), 1e-4f);
        EXPECT_LT(angleBetween(back->rotation(), quatFromEuler(Vec3(0, 30.0f * k, 0))), 0.1f);
    }
    // The held item was let go at the capture and the request is gone by the morning.
    EXPECT_FALSE(rig.held->dropObject);
    EXPECT_FALSE(rig.held->playerTaken);
}

// The enemy's flags of the day are put back; the prison is opened again.
TEST(Reset, TheEnemyAndThePrisonAreReset) {
    CaptureRig rig;
    // Pointers to members let one loop raise all these flags and another check them. The number in
    // a failure message is the index from 0 in this list; flag 7, for example, is
    // hitByPepperStart.
    bool EnemyAIVorla::*flags[] = {
        &EnemyAIVorla::playerGetCaught, &EnemyAIVorla::attackingPlayer,     &EnemyAIVorla::huntPlayer,
        &EnemyAIVorla::playerFallDeath, &EnemyAIVorla::playerInHole,        &EnemyAIVorla::spiderIsDead,
        &EnemyAIVorla::hitByPepper,     &EnemyAIVorla::hitByPepperStart,    &EnemyAIVorla::vorlaPepperReact,
        &EnemyAIVorla::VorlaGonnaSmack, &EnemyAIVorla::vorlaStandBesideCar, &EnemyAIVorla::playerInPrison,
        &EnemyAIVorla::prisondoorClosed};
    for (auto f : flags) rig.ai->*f = true;
    rig.ai->playerHaveTeddy = true;  // progress stays
    SceneObject* galler = rig.make("prisonGaller");
    auto* bars = galler->addComponent<BoxCollider>();
    // Like the bars' tag and helper objects below, this starts in the opposite state to the one
    // expected in the morning, so each check needs an actual change.
    bars->setEnabled(false);
    rig.ed->prisonGaller = galler;
    rig.ed->prisonGallerColliders = rig.make("prisonGallerColliders");
    rig.ed->cameraSee = rig.make("cameraSee");
    SceneObject* door = rig.make("prisonDoor");
    door->setTag("innerdoorLocked");
    rig.ed->prisonDoor = door;
    SceneObject* spider = rig.make("Spider");
    auto* sc = spider->addComponent<spiderControll>();
    sc->huntPlayer = true;
    // The spider is its own parent here, so moving spiderParent moves the object whose position is
    // checked. The start marker is left at the origin, which is why the expected position is
    // Vec3(0) after starting from (3, 3, 3).
    sc->spiderParent = spider;
    spider->setPosition(Vec3(3, 3, 3));
    sc->spiderStartPosition = rig.make("spiderStart");
    rig.ed->Spider = spider;

    rig.pc->vorlaTakePlayer = true;
    rig.seconds(7.3);
    int i = 0;
    for (auto f : flags) EXPECT_FALSE(rig.ai->*f) << "flag " << i++;
    EXPECT_TRUE(rig.ai->playerHaveTeddy);
    EXPECT_TRUE(bars->enabled());
    EXPECT_FALSE(rig.on("prisonGallerColliders"));
    EXPECT_FALSE(rig.on("cameraSee"));
    EXPECT_EQ(door->tag(), "Untagged");
    EXPECT_FALSE(sc->huntPlayer);
    EXPECT_EQ(spider->position(), Vec3(0));
}

// Found under a bed: the bed view is put back, the held item dropped, the next morning begins.
TEST(Reset, CaughtUnderABed) {
    CaptureRig rig;
    SceneObject* holder = rig.make("bedCam2Holder");
    SceneObject* view = rig.make("BedCam2", true, holder);
    auto* eyes = view->addComponent<bedEyes2>();
    // The view is left following the enemy and tilted, so that both the cleared flag and the
    // restored rotation at the end of the test show a real change.
    eyes->lookAtVorla = true;
    view->setLocalEulerAngles(Vec3(10, 20, 0));
    rig.obj["bedButton2"]->getComponent<bedButton2>()->PlayerHiding = true;
    rig.obj["Player"]->setActive(false);
    // All flags belong to the second bed, matching the bedCam2 and bedButton2 references set
    // below.
    rig.ai->playerHidingUnderBed = rig.ai->hidingUnderBed2 = rig.ai->vorlaLookUnderBed = true;
    rig.bed->bedCam2Holder = holder;
    rig.bed->bedCam2 = view;
    rig.bed->bedButton2 = rig.obj["bedButton2"];
    rig.bed->Player = rig.obj["Player"];
    rig.bed->Vorla = rig.obj["VorlaParent"];
    rig.bed->PlayerStartPos = rig.obj["PlayerStartPos"];
    rig.bed->VorlaStartPos = rig.obj["VorlaStartPos"];
    rig.bed->PickUpHolder = rig.obj["seeHolder"];
    rig.bed->DoorHolder = rig.obj["dooropener"];
    rig.bed->blackScreenTexture = rig.black;
    rig.bed->daysCountHolder = rig.obj["GameController"];
    rig.bed->mittPrick = rig.obj["mittPrick"];
    // Started directly and not through playerCaught, so the times in the table count from the
    // start of this routine, without the 0.2 s delay of the other captures.
    rig.bed->startRoutine(rig.bed->EndDayUnderBed());

    struct Step {
        double at;
        const char* what;
        bool (*check)(CaptureRig&);
    };
    // The last two rows are only five frames apart on purpose. At 6.75 the player is briefly
    // active again with the drop request pending; by 6.85 the morning has turned the player off
    // and cleared the request. Checking at the end alone would not show that the drop was ever
    // asked for.
    const Step steps[] = {
        {0.1, "aim gone", [](CaptureRig& r) { return !r.on("mittPrick") && r.black->fadeAlpha() == 0; }},
        {2.0, "black", [](CaptureRig& r) { return r.black->fadeAlpha() == 1; }},
        {6.75, "out of the bed, dropping the held item",
         [](CaptureRig& r) {
             return r.on("Player") && r.held->dropObject && r.held->playerTaken && !r.on("bedCam2Holder") &&
                    !r.on("bedButton2") && !r.obj["bedButton2"]->getComponent<bedButton2>()->PlayerHiding;
         }},
        {6.85, "morning",
         [](CaptureRig& r) {
             return !r.on("Player") && !r.held->dropObject && !r.held->playerTaken && r.day->daysCounter == 2 &&
                    glm::length(r.obj["VorlaParent"]->position() - Vec3(-5, 0, -5)) < 1e-4f &&
                    !r.ai->playerHidingUnderBed && !r.ai->hidingUnderBed2 && !r.ai->vorlaLookUnderBed;
         }},
    };
    double now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        rig.seconds(s.at - now);
        now = s.at;
        EXPECT_TRUE(s.check(rig));
    }
    EXPECT_FALSE(eyes->lookAtVorla);
    // The rotation is compared as an angle in local space, so the tilt of 10 degrees given at the
    // start must be gone as well as the old heading.
    EXPECT_LT(angleBetween(view->localRotation(), quatFromEuler(Vec3(0, 90, 0))), 0.01f);
}
