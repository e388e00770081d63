/*
 * Turns the movement stick into capsule moves. fixedUpdate() levels the body, scales the stick
 * direction by one of the three speed fields, adds gravity and moves; afterMove() then judges the
 * landing from the new grounded state, and floorProbe() tells Footsteps whether the player walks
 * and on what floor. `velocity` and `timeInAir` carry a fall from step to step. The speed setters
 * write the fields that fixedUpdate() reads, so a change takes effect at the next step.
 */
#include "player/FPSControllerNEW.h"

#include <cmath>

#include "audio/soundEffects.h"
#include "core/MyHelper.h"
#include "enemy/EnemyAIVorla.h"
#include "player/Footsteps.h"
#include "player/Joystick.h"
#include "player/playerFallingSound.h"
#include "run/playerCaught.h"

using namespace eng;

void FPSControllerNEW::describe(Fields& f) {
    f.field("moveTouchPad", moveTouchPad);
    f.field("forwardSpeed", forwardSpeed);
    f.field("backwardSpeed", backwardSpeed);
    f.field("sidestepSpeed", sidestepSpeed);
    f.field("inAirMultiplier", inAirMultiplier);
    f.field("thisTransform", thisTransform);
    f.field("character", character);
    f.field("velocity", velocity);
    f.field("footstepScriptHolder", footstepScriptHolder);
    f.field("headBobAnimHolder", headBobAnimHolder);
    f.field("day2", day2);
    f.field("day3", day3);
    f.field("playerCrouch", playerCrouch);
    f.field("PlayerIsGrounded", PlayerIsGrounded);
    f.field("fallTimerStarted", fallTimerStarted);
    f.field("timeInAir", timeInAir);
    f.field("soundHolder", soundHolder);
    f.field("FallsoundHolder", FallsoundHolder);
    f.field("vorla", vorla);
    f.field("Player", Player);
    f.field("checkGround", checkGround);
    f.optional("thisTransform");  // its own object, taken at start
    f.optional("character");      // its own capsule, taken at start
    f.looksUp("PlayerSpawn");
    f.looksUpTag("grus");
    f.looksUpTag("golv");
}

void FPSControllerNEW::start() {
    // The first day is walked at 4, 1, 1 until the first crouch-and-stand or the next morning.
    forwardSpeed = 4;
    backwardSpeed = 1;
    sidestepSpeed = 1;
    inAirMultiplier = 0.25f;
    PlayerIsGrounded = true;
    timeInAir = 0;
    thisTransform = &object();
    character = getComponent<CharacterCapsule>();
    // Without a "PlayerSpawn" object the player starts where the scene put him.
    if (SceneObject* spawn = engine().find("PlayerSpawn")) object().setPosition(spawn->position());
}

// Stops the stick's scaled movement but not gravity, which fixedUpdate() still applies. It lasts
// until one of the speed setters below, or another writer, fills the fields again.
void FPSControllerNEW::freeze() { forwardSpeed = backwardSpeed = sidestepSpeed = 0; }

void FPSControllerNEW::standingSpeeds() {
    forwardSpeed = 5;
    backwardSpeed = 4;
    sidestepSpeed = 5;
}

void FPSControllerNEW::crouchingSpeeds() { forwardSpeed = backwardSpeed = sidestepSpeed = 1; }

void FPSControllerNEW::fixedUpdate() {
    if (!character || !thisTransform) return;  // a broken rig: nothing this step
    const float dt = deltaTime();

    // 1. Only yaw survives on the body.
    const Vec3 e = thisTransform->eulerAngles();
    // Done before the stick is transformed, so a tilted body cannot shorten or bend the direction
    // on the floor.
    thisTransform->setEulerAngles({0, e.y, 0});

    // 2. Stick direction in the body's frame, flattened.
    const Vec3 stick = moveTouchPad ? moveTouchPad->position : Vec3(0);
    const float x = stick.x, y = stick.y;
    Vec3 d = thisTransform->transformDirection({x, 0, y});
    d.y = 0;
    // A centred stick gives a zero vector, and normalizing that would divide by zero and put NaN
    // into the move.
    d = glm::length(d) <= 0.00001f ? Vec3(0) : glm::normalize(d);

    // 3. Speed from the stick, and the head-bob clip's speed with it.
    const float ax = std::fabs(x), ay = std::fabs(y);
    ClipState* bob = headBobAnimHolder ? MyHelper::AnimState(headBobAnimHolder.get(), headBobClip()) : nullptr;
    // Crouching holds the bob at 0.6 whatever speed the band asks for.
    auto bobSpeed = [&](float standing) {
        if (bob) bob->speed = playerCrouch ? 0.6f : standing;
    };
    // The larger axis picks the speed field and its size scales the unit direction. Stick (0.2,
    // 0.9) with forwardSpeed 4 gives a length of 0.9 * 4 = 3.6, with the bob at 1.0 standing or
    // 0.6 crouched.
    if (ay > ax && y > -1.5f && y < -0.3f) {
        d *= ay * backwardSpeed;
        if (bob) bob->speed = 0.6f;
    } else if (ay > ax && y > -0.3f && y < 0.4f) {
        d *= ay * forwardSpeed;
        if (bob) bob->speed = 0.6f;
    } else if (ay > ax && y >= 0.4f && y < 0.8f) {
        d *= ay * forwardSpeed;
        bobSpeed(0.7f);
    } else if (ay > ax && y >= 0.8f && y < 1.5f) {
        d *= ay * forwardSpeed;
        bobSpeed(1.0f);
    } else if (ax > ay) {
        d *= ax * sidestepSpeed;
        bobSpeed(0.7f);
    }
    // Otherwise (a diagonal stick, y exactly -0.3, |y| >= 1.5) d stays unscaled.

    // 4. Airborne: gravity builds up and the stick has less grip. There is no jump.
    const Vec3 gravity = engine().module<PhysicsModule>()->gravity();
    // The fall speed grows by gravity times dt a step until afterMove() zeroes it on the ground.
    // With the multiplier at 0.25, a sideways speed of 4 becomes 1 in the air.
    if (!character->isGrounded()) {
        velocity.y += gravity.y * dt;
        d.x *= inAirMultiplier;
        d.z *= inAirMultiplier;
    }

    // 5. Gravity goes into every move, grounded or not.
    character->move((d + velocity + gravity) * dt);

    // Must follow the move: both calls read the state it leaves on the capsule.
    afterMove();
    floorProbe();
}

void FPSControllerNEW::afterMove() {
    const float dt = deltaTime();
    playerFallingSound* fall = FallsoundHolder ? FallsoundHolder->getComponent<playerFallingSound>() : nullptr;
    if (character->isGrounded()) {
        PlayerIsGrounded = true;
        velocity = Vec3(0);
        if (fall) fall->playerFallingNot();
        // Time counts only while fallTimerStarted is set. With 0.25 s steps, two counted steps
        // give exactly 0.5 and he survives; three give 0.75 and he dies.
        if (timeInAir > 0.5f) {
            // A long fall after the timer was armed kills on landing.
            timeInAir = 0;
            // Clearing the time above keeps this to one run; the next grounded step would
            // otherwise start the death routine again.
            fallTimerStarted = false;
            if (soundHolder)
                if (auto* fx = soundHolder->getComponent<soundEffects>()) fx->playerLandSound();
            if (vorla)
                if (auto* ai = vorla->getComponent<EnemyAIVorla>()) {
                    ai->playerGetCaught = true;
                    ai->playerFallDeath = true;
                }
            if (Player)
                if (auto* pc = Player->getComponent<playerCaught>()) startRoutine(pc->fallingDead());
            freeze();
        }
    } else {
        PlayerIsGrounded = false;
        if (fallTimerStarted) {
            timeInAir += dt;
            if (fall) fall->playerFalling();
        }
    }
}

void FPSControllerNEW::floorProbe() {
    Footsteps* fs = footstepScriptHolder ? footstepScriptHolder->getComponent<Footsteps>() : nullptr;
    if (fs) {
        // Only horizontal speed counts, so falling straight down is not walking.
        const Vec3 v = character->velocity();
        fs->isWalking = std::sqrt(v.x * v.x + v.z * v.z) > 0;
    }
    if (!checkGround) return;
    // ~(1 << 2) has each bit set but bit 2, so layer 2 cannot stop the ray.
    constexpr int32_t kAllButIgnoreRaycast = ~(1 << 2);
    auto hit = engine().module<PhysicsModule>()->raycast(checkGround->position(), {0, -1, 0}, 5, kAllButIgnoreRaycast);
    if (!hit || !fs) return;
    // A miss or another tag keeps the last surface.
    if (hit->tag() == "grus")
        fs->walkGrus = true;
    else if (hit->tag() == "golv")
        fs->walkGrus = false;
}
