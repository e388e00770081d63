// The player's movement, look, crouch and fall rules on a small rig built in code.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/soundEffects.h"
#include "core/MyHelper.h"
#include "core/settings_keys.h"
#include "doors/openDoors.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/animation_module.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "engine/touchkit.h"
#include "engine/ui.h"
#include "player/CameraFollowExample.h"
#include "player/FPSControllerNEW.h"
#include "player/Footsteps.h"
#include "player/Joystick.h"
#include "player/PlayerWindowController.h"
#include "player/playerCrawl.h"
#include "player/player_triggers.h"
#include "run/playerCaught.h"

using namespace eng;

namespace {

// Builds a one-second looping clip that lifts local y by 0.02 at the half-way key. The first and
// last keys are both 0, so the loop closes without a jump.
std::shared_ptr<AnimationClip> loopClip(const std::string& name) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1;
    c->wrap = WrapMode::Loop;
    c->addCurve("", "localPosition.y", {{0, 0}, {0.5f, 0.02f}, {1, 0}});
    return c;
}

// A floor, the player (capsule, controller, look, crouch) with head and camera, the stick
// adapter and the head-bob rig, an enemy with her flags.
struct Rig {
    // The pointers below refer to objects made through this engine, so they are of use only while
    // the Rig lives.
    Engine e;
    SceneObject* player;
    SceneObject* head;
    FPSControllerNEW* ctl;
    CharacterCapsule* cap;
    Footsteps* steps;
    ClipPlayer* bob;
    EnemyAIVorla* enemy;
    Input* input;

    // The modules go in before anything asks for Input or adds a component. With onFloor false
    // there is nothing under the player, which is how a test gets a falling player.
    explicit Rig(bool onFloor = true) {
        installSimModules(e);
        input = e.module<Input>();
        // The box is 1 high and centred at y -0.5, so its top is at y 0. It reaches 30 to each
        // side, wide enough for every spot a test moves the player to.
        if (onFloor) floor("Floor", {0, -0.5f, 0}, {60, 1, 60}, "golv");
        SceneObject& vorla = e.createObject("VorlaParent");
        enemy = vorla.addComponent<EnemyAIVorla>();
        SceneObject& p = e.createObject("Player");
        p.setTag("Player");
        // The stand height is 2.76 (the crouch test checks it), half of which is 1.38. A capsule
        // centred on the player therefore starts 0.07 above the floor top and has to settle, which
        // is why the tests run some frames before they measure.
        p.setPosition({0, 1.45f, 0});
        player = &p;
        cap = p.addComponent<CharacterCapsule>();
        cap->radius = 0.4f;
        cap->height = playerCrawl::kStandHeight;
        cap->refresh();
        head = &e.createObject("playerHead", &p);
        head->setLocalPosition({0, 0.786f, 0});
        SceneObject& cam = e.createObject("Main Camera", head);
        bob = cam.addComponent<ClipPlayer>();
        bob->playAutomatically = false;
        // The four clips have the same content. Tests tell them apart by name alone, through
        // find() and isPlaying().
        for (const char* n : {"HeadBobAnimation", "HeadBobAnimation2", "HeadBobAnimation3", "playerHurt"})
            bob->addClip(loopClip(n));
        steps = cam.addComponent<Footsteps>();
        steps->headBob = &cam;
        SceneObject& ground = e.createObject("checkGround", &p);
        ground.setLocalPosition({0, -1.0f, 0});
        SceneObject& joy = e.createObject("joystick");
        auto* stick = joy.addComponent<Joystick>();
        // The stick and the controller must share one Footsteps. The stick takes the component
        // itself, while the controller takes the camera object that carries it.
        stick->footstepScriptHolder = steps;
        ctl = p.addComponent<FPSControllerNEW>();
        ctl->moveTouchPad = stick;
        ctl->footstepScriptHolder = &cam;
        ctl->headBobAnimHolder = &cam;
        ctl->checkGround = &ground;
        ctl->vorla = &vorla;
        ctl->Player = &p;
        auto* pc = p.addComponent<playerCaught>();
        pc->player = &p;
        // One frame runs the components' start-up, so what a test writes afterwards comes on top
        // of the start values.
        e.frame(0.02);
    }
    // Makes any solid box, not just floors: tests also use it for a ceiling and, after
    // setTrigger(true), for trigger volumes. pos is the centre and size the full extent. The tag
    // matters for ground, since it picks the footsteps.
    SceneObject& floor(const char* name, Vec3 pos, Vec3 size, const char* tag) {
        SceneObject& o = e.createObject(name);
        o.setPosition(pos);
        o.setTag(tag);
        auto* c = o.addComponent<BoxCollider>();
        c->size = size;
        c->refresh();
        return o;
    }
    // The fed values hold until the next call. The speed table feeds the stick once and expects
    // the player to keep moving for 60 frames.
    void stick(float x, float y) {
        input->feedAxis("Horizontal", x);
        input->feedAxis("Vertical", y);
    }
    // Steps are fixed at 0.02 s, so 50 frames make one second.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) e.frame(0.02);
    }
    // Multiplying by (1, 0, 1) drops the height, so settling onto the floor does not count as
    // distance walked.
    Vec3 flat() const { return player->position() * Vec3(1, 0, 1); }
};

}  // namespace

// Each row walks for exactly one second after settling (50 frames of 0.02 s), so the distance
// covered in metres is the speed in metres per second.
TEST(FPSControllerNEW, StickSpeedAndHeadBobTable) {
    struct Row {
        float x, y;
        bool standing;   // 5/4/5 instead of the first day's 4/1/1
        float speed;     // metres per second over the ground
        float bobSpeed;  // -1: left as it was
    };
    // On one axis the speed scales with the deflection: 0.6 forward at speed 4 gives 2.4, and 0.2
    // gives 0.8. Full back gives 1 and full sideways 1 with the first-day speeds, or 4 and 5 with
    // the standing ones. The diagonal row gives 1 and leaves the bob speed alone.
    const Row rows[] = {
        {0, 1, false, 4, 1.0f},        {0, 0.6f, false, 2.4f, 0.7f}, {0, 0.2f, false, 0.8f, 0.6f},
        {0, -0.2f, false, 0.8f, 0.6f},  // a small backward deflection moves at the forward speed
        {0, -1, false, 1, 0.6f},       {1, 0, false, 1, 0.7f},       {0.5f, 0.5f, false, 1, -1},  // diagonal: unscaled
        {0, 1, true, 5, 1.0f},         {0, -1, true, 4, 0.6f},       {-1, 0, true, 5, 0.7f},
        {0, 0, false, 0, -1},
    };
    for (const Row& r : rows) {
        // A new rig for each row keeps position, speeds and clip state from leaking into the next
        // one.
        Rig rig;
        if (r.standing) rig.ctl->standingSpeeds();
        rig.stick(r.x, r.y);
        MyHelper::PlayAnim(rig.bob, "HeadBobAnimation");
        // 0.123 is a marker that no row expects as a real bob speed. If it is still there at the
        // end, nothing wrote the speed, which is what a bobSpeed of -1 asks for.
        rig.bob->find("HeadBobAnimation")->speed = 0.123f;
        rig.run(10);  // settle; the stick reaches the controller a frame late
        const Vec3 a = rig.flat();
        rig.run(50);
        const float v = glm::length(rig.flat() - a);
        EXPECT_NEAR(v, r.speed, 0.05f) << r.x << "," << r.y;
        const float expectedBob = r.bobSpeed < 0 ? 0.123f : r.bobSpeed;
        EXPECT_NEAR(rig.bob->find("HeadBobAnimation")->speed, expectedBob, 1e-4f) << r.x << "," << r.y;
        // Any deflection counts as walking, the diagonal included. Only the centred stick clears
        // the flag.
        EXPECT_EQ(rig.steps->isWalking, r.speed > 0) << r.x << "," << r.y;
        EXPECT_TRUE(rig.ctl->PlayerIsGrounded);
    }
}

TEST(FPSControllerNEW, MovesAlongTheBodyYawOnly) {
    Rig rig;
    // At yaw 90 forward is +x, so full forward must raise x and leave z at 0. If pitch or roll
    // leaked into the movement, the direction would tilt.
    rig.player->setEulerAngles({20, 90, 10});  // pitch and roll are zeroed, yaw kept
    rig.stick(0, 1);
    rig.run(30);
    const Vec3 e = rig.player->eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
    EXPECT_NEAR(e.y, 90, 1e-3);
    // 30 frames are 0.6 s, or at most 2.4 m at speed 4. The bound of 1 leaves room for the late
    // first frame.
    EXPECT_GT(rig.player->position().x, 1.0f);
    EXPECT_NEAR(rig.player->position().z, 0, 0.01f);
}

TEST(FPSControllerNEW, FallTimerKillsOnlyAfterMoreThanHalfASecond) {
    struct Row {
        float timeInAir;
        bool dies;
    };
    for (const Row& r : {Row{0.5f, false}, Row{0.51f, true}}) {
        Rig rig;
        // Standing speeds make forwardSpeed 5 before the landing. A survivor must still have 5,
        // while a deadly landing sets it to 0.
        rig.ctl->standingSpeeds();
        rig.ctl->fallTimerStarted = true;
        rig.ctl->timeInAir = r.timeInAir;
        rig.run(1);  // grounded on the floor: the landing rule runs
        EXPECT_EQ(rig.enemy->playerFallDeath, r.dies) << r.timeInAir;
        // A deadly fall raises the caught flag as well as the fall flag on the enemy, and a
        // survived one raises neither.
        EXPECT_EQ(rig.enemy->playerGetCaught, r.dies);
        EXPECT_EQ(rig.ctl->forwardSpeed, r.dies ? 0.0f : 5.0f);
        // A survived landing leaves the timer armed and the count as it was; a deadly one clears both.
        EXPECT_EQ(rig.ctl->fallTimerStarted, !r.dies);
        EXPECT_FLOAT_EQ(rig.ctl->timeInAir, r.dies ? 0.0f : r.timeInAir);
    }
}

// Ten frames of 0.02 s give 0.2 s in the air. The tolerance of 0.021 allows the count to be one
// frame off. Unarmed, the count stays at 0 although the player falls just the same.
TEST(FPSControllerNEW, AirborneTimeCountsOnlyWhenArmed) {
    for (bool armed : {false, true}) {
        Rig rig(false);  // no floor: falling
        rig.ctl->fallTimerStarted = armed;
        rig.run(10);
        EXPECT_FALSE(rig.ctl->PlayerIsGrounded);
        EXPECT_NEAR(rig.ctl->timeInAir, armed ? 0.2f : 0.0f, 0.021f) << armed;
        EXPECT_LT(rig.ctl->velocity.y, 0.0f);
    }
}

TEST(FPSControllerNEW, FloorTagUnderThePlayerPicksTheFootsteps) {
    Rig rig;
    // The patch is 1 high and centred at y -0.45, so its top is at 0.05, just above the main
    // floor's 0. Looking down from the player, the gravel comes first.
    rig.floor("Gravel", {0, -0.45f, 0}, {4, 1, 4}, "grus");
    rig.run(2);
    EXPECT_TRUE(rig.steps->walkGrus);
    // The patch reaches only 2 to each side, so (10, 10) is over the main floor alone, and its tag
    // must switch the gravel steps off again.
    rig.player->setPosition({10, 1.45f, 10});
    rig.run(2);
    EXPECT_FALSE(rig.steps->walkGrus);
}

// Yaw speed is the stored slide value plus 1, and pitch speed is half of that. The expected angles
// are input × speed × 5 × 0.02 s: with 75 stored, yaw is 76 × 0.1 = 7.6 and pitch 38 × 0.1 = 3.8.
// An input of 500 would give 1900, which the clamp cuts to 80.
TEST(CameraFollowExample, SensitivityAndPitchClampTable) {
    struct Row {
        int slideData;
        float mouseX, mouseY;
        bool playerActive;
        float expectYawDeg;     // body yaw after one 0.02 s frame
        float expectRotationX;  // after that frame
    };
    const Row rows[] = {
        {0, 1, 1, true, 0.1f, 0.05f},     // yaw speed 1, pitch speed 0.5
        {75, 1, 1, true, 7.6f, 3.8f},     // yaw 76, pitch 38
        {75, 1, 1, false, 7.6f, 0.0f},    // pitch frozen while the player object is inactive
        {75, 0, 500, true, 0.0f, 80.0f},  // clamped
        {75, 0, -500, true, 0.0f, -80.0f},
    };
    for (const Row& r : rows) {
        Engine e;
        installSimModules(e);
        // The setting must be stored before the first frame, because the look component reads its
        // speeds then.
        e.settings().setInt(keys::slideData, r.slideData);
        SceneObject& body = e.createObject("Player");
        SceneObject& head = e.createObject("playerHead", &body);
        // The active flag comes from an object of its own, so a row can switch it off while the
        // body stays active and still turns.
        SceneObject& active = e.createObject("Active");
        active.setActive(r.playerActive);
        auto* look = e.createObject("Look").addComponent<CameraFollowExample>();
        look->player = &body;
        look->playerHead = &head;
        look->playerActive = &active;
        e.frame(0.02);  // start: speeds from the store
        EXPECT_FLOAT_EQ(look->YawSpeed, static_cast<float>(r.slideData + 1));
        e.module<Input>()->feedAxis("Mouse X", r.mouseX);
        e.module<Input>()->feedAxis("Mouse Y", r.mouseY);
        e.frame(0.02);
        const float yaw = body.eulerAngles().y;
        // Euler angles are read back as 0 to 360, so values above 180 are folded to negative ones:
        // a pitch of 280 is compared as -80.
        EXPECT_NEAR(yaw > 180 ? yaw - 360 : yaw, r.expectYawDeg, 1e-3) << r.slideData;
        EXPECT_NEAR(look->rotationx, r.expectRotationX, 1e-3) << r.slideData;
        // The head's pitch has the opposite sign to rotationx, so an upward look, which makes
        // rotationx positive, is a negative angle here.
        const float pitch = head.localEulerAngles().x;
        EXPECT_NEAR(pitch > 180 ? pitch - 360 : pitch, -r.expectRotationX, 1e-2);
    }
}

// The same swipe (or mouse travel) turns the body by the same angle at any frame rate:
// travel in screen widths × 36 (the pad's sensitivity) × 5° at the base yaw speed, 180° per
// screen width.
TEST(CameraFollowExample, SwipeTurnsByDistanceAtAnyFrameRate) {
    struct Row {
        float swipePx;
        double fps;
        bool mouse;
    };
    const Row rows[] = {
        {300, 30, false},   {300, 50, false},  {300, 100, false}, {300, 144, false}, {1280, 50, false},
        {1280, 100, false}, {-640, 60, false}, {300, 50, true},   {300, 100, true},  {1280, 144, true},
    };
    for (const Row& r : rows) {
        Engine e;
        installSimModules(e);
        Input& in = *e.module<Input>();
        SceneObject& body = e.createObject("Player");
        SceneObject& head = e.createObject("playerHead", &body);
        e.createObject("swipe").addComponent<TouchLookPad>()->sensitivity = 36;
        auto* look = e.createObject("Look").addComponent<CameraFollowExample>();
        look->player = &body;
        look->playerHead = &head;
        look->playerActive = &body;
        const double dt = 1.0 / r.fps;
        e.frame(dt);
        // The swipe lasts half a second at any rate, so the travel is cut into 15 steps at 30 fps
        // and 72 at 144 fps. Only the number of steps changes, and the total turn must not.
        const int frames = static_cast<int>(std::lround(r.fps * 0.5));  // a half-second swipe
        const float width = e.module<UiModule>()->screenSize().x;
        // The touch goes down one frame before the first move, so the pad has a starting point to
        // measure from.
        if (!r.mouse) in.feed({InputEvent::Kind::TouchDown, 1, "", 900, 300});
        e.frame(dt);
        // Heading comes from the forward vector rather than from Euler angles, and runs from -180
        // to 180 degrees.
        const auto heading = [&] {
            const Vec3 f = body.forward();
            return std::atan2(f.x, f.z) * kRad2Deg;
        };
        float turned = 0, lastYaw = heading();
        // The two extra frames carry no travel: the mouse axis is fed 0 and the finger stays at
        // its end point. They let late input arrive and would show a turn that runs on.
        for (int i = 1; i <= frames + 2; ++i) {
            // Travel for one frame: 300 px at 30 fps is 20 px in each of 15 frames. The mouse
            // branch divides it by the screen width, while the touch branch sends absolute
            // positions.
            const float step = i <= frames ? r.swipePx / static_cast<float>(frames) : 0;
            if (r.mouse)
                in.feedAxis("Look Mouse X", step / width);
            else
                in.feed({InputEvent::Kind::TouchMove, 1, "",
                         900 + r.swipePx * static_cast<float>(std::min(i, frames)) / static_cast<float>(frames), 300});
            e.frame(dt);
            float d = heading() - lastYaw;  // each frame turns well under 180°
            // Undoes the jump at ±180. Going from 170 to -170 reads as -340, and adding 360 gives
            // the real 20. Summing these steps lets the total pass 180.
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            turned += d;
            lastYaw = heading();
        }
        const float want = r.swipePx / width * 36 * 5;
        EXPECT_NEAR(turned, want, 0.05f) << r.swipePx << " px at " << r.fps << " fps" << (r.mouse ? " (mouse)" : "");
    }
}

// The button toggles between crouching and standing, and the checks follow straight after each
// press because the change happens within the call.
TEST(playerCrawl, CrouchAndStandAndLowCeiling) {
    Rig rig;
    SceneObject& sound = rig.e.createObject("soundHolder");
    sound.addComponent<soundEffects>();
    auto* crawl = rig.e.createObject("crouchButton").addComponent<playerCrawl>();
    crawl->player = rig.player;
    crawl->playerHead = rig.head;
    crawl->soundHolder = &sound;
    // These names exist only in this test. They let the image's sprite show which of the two
    // states the button displays.
    crawl->standTexture = "stand";
    crawl->crouchTexture = "crouch";
    auto* img = crawl->object().addComponent<Image>();
    crawl->button = img;
    rig.run(1);
    crawl->TaskOnClick();
    EXPECT_TRUE(rig.ctl->playerCrouch);
    EXPECT_TRUE(crawl->PlayerHukarSig);
    EXPECT_FLOAT_EQ(rig.cap->height, 1.8f);
    EXPECT_EQ(rig.ctl->forwardSpeed, 1);
    EXPECT_EQ(rig.ctl->backwardSpeed, 1);
    // Crouching lowers the head by 0.77, from 0.786 to 0.016, in the player's local space.
    EXPECT_EQ(rig.head->localPosition(), Vec3(0, 0.016f, 0));
    EXPECT_EQ(img->sprite, "crouch");
    crawl->TaskOnClick();
    EXPECT_FALSE(rig.ctl->playerCrouch);
    EXPECT_FLOAT_EQ(rig.cap->height, 2.76f);
    // Standing up sets the standing speeds 5/4/5. It does not bring back the 4/1/1 the controller
    // had before the crouch.
    EXPECT_EQ(rig.ctl->forwardSpeed, 5);
    EXPECT_EQ(rig.ctl->backwardSpeed, 4);
    EXPECT_EQ(rig.ctl->sidestepSpeed, 5);
    EXPECT_EQ(rig.head->localPosition(), Vec3(0, 0.786f, 0));
    EXPECT_EQ(img->sprite, "stand");
    // Crouched under a low ceiling, the button does not stand the player up into it.
    crawl->TaskOnClick();
    rig.run(5);
    // The ceiling is 0.2 thick and centred at y 2.2, so its underside is at 2.1. Above a floor at
    // 0 there is room for the crouched height of 1.8 but not for 2.76.
    rig.floor("LowCeiling", {0, 2.2f, 0}, {4, 0.2f, 4}, "Untagged");
    crawl->TaskOnClick();
    EXPECT_TRUE(rig.ctl->playerCrouch);
    // A forced stand-up (captures, traps) stands regardless.
    crawl->standUp();
    EXPECT_FALSE(rig.ctl->playerCrouch);
}

// walk() acts on the isWalking flag: it starts the bob clip when the flag is set and stops it when
// not. The steps share one rig, so each begins from the state the last one left.
TEST(Footsteps, WalkStopAndHurtClip) {
    Rig rig;
    rig.steps->isWalking = false;  // standing still: walk() stops the clip
    rig.steps->walk();
    EXPECT_FALSE(rig.bob->isPlaying("HeadBobAnimation"));
    rig.steps->isWalking = true;
    rig.steps->walk();
    EXPECT_TRUE(rig.bob->isPlaying("HeadBobAnimation"));
    rig.steps->stopwalk();
    EXPECT_FALSE(rig.bob->isPlaying("HeadBobAnimation"));
    // isWalking is still true from above, and day2 alone makes walk() choose the second clip.
    rig.steps->day2 = true;
    rig.steps->walk();
    EXPECT_TRUE(rig.bob->isPlaying("HeadBobAnimation2"));
    MyHelper::PlayAnim(rig.bob, "playerHurt");
    rig.steps->walk();
    EXPECT_TRUE(rig.bob->isPlaying("playerHurt")) << "walking leaves the hurt clip alone";
}

TEST(PlayerWindowController, JumpOutHidesThePlayerThenPlacesItOutside) {
    Rig rig;
    auto* wc = rig.e.createObject("WindowController").addComponent<PlayerWindowController>();
    SceneObject& cam = rig.e.createObject("camIndoor");
    // The indoor camera starts switched off, so finding it on after jumpOut() shows that the call
    // did it.
    cam.setActive(false);
    SceneObject& out = rig.e.createObject("PlayerOutPos");
    out.setPosition({5, 1.45f, 5});
    wc->player = rig.player;
    wc->camIndoor = &cam;
    wc->PlayerOutPos = &out;
    wc->vorla = rig.e.find("VorlaParent");
    rig.enemy->seePlayer = true;
    wc->jumpOut();
    EXPECT_FALSE(rig.player->activeSelf());
    EXPECT_TRUE(cam.activeSelf());
    EXPECT_FALSE(rig.enemy->seePlayer);
    // The player must still be hidden at 2.0 s and be back by 2.2 s, so the delay ends between the
    // two checks.
    rig.run(100);  // 2.0 s
    EXPECT_FALSE(rig.player->activeSelf());
    rig.run(10);
    EXPECT_TRUE(rig.player->activeSelf());
    EXPECT_FALSE(cam.activeSelf());
    EXPECT_NEAR(rig.player->position().x, 5, 0.05f);
    // PlayerOutPos was given no rotation, so the yaw of 180 comes from the controller and not from
    // the marker.
    EXPECT_NEAR(rig.player->eulerAngles().y, 180, 1e-3);
}

// The two volumes are 10 apart and 2 wide, so one move of the player leaves the first and enters
// the second. Leaving must clear canJumpOut, and entering must arm the fall timer.
TEST(PlayerTriggers, WindowVolumesAndFallTimerArm) {
    Rig rig;
    auto* doors = rig.player->addComponent<openDoors>();
    SceneObject& vol = rig.floor("CanJumpOutVolume", {0, 1, 0}, {2, 2, 2}, "Untagged");
    // Made a trigger so that the player can stand inside the box instead of being pushed out of
    // it.
    vol.getComponent<BoxCollider>()->setTrigger(true);
    vol.addComponent<CanJumpOut>()->player = rig.player;
    SceneObject& arm = rig.floor("FallTimer", {10, 1, 0}, {2, 2, 2}, "Untagged");
    arm.getComponent<BoxCollider>()->setTrigger(true);
    arm.addComponent<stratFallTimer>()->player = rig.player;
    rig.run(2);
    EXPECT_TRUE(doors->canJumpOut);
    rig.player->setPosition({10, 1.45f, 0});
    rig.run(2);
    EXPECT_FALSE(doors->canJumpOut);
    EXPECT_TRUE(rig.ctl->fallTimerStarted);
}
