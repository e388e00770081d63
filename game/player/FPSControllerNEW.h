#pragma once
// The player's movement on the character capsule, once per physics step: stick direction and
// speed, gravity, head-bob speed, floor tag under the player, and the fall that kills.
#include "engine/engine.h"
#include "engine/physics.h"
#include "player/Footsteps.h"

class Joystick;

class FPSControllerNEW : public eng::Behaviour {
    ENGINE_COMPONENT(FPSControllerNEW)
public:
    eng::Ref<Joystick> moveTouchPad;
    float forwardSpeed = 4;
    float backwardSpeed = 1;
    float sidestepSpeed = 1;
    float inAirMultiplier = 0.25f;
    eng::Ref<eng::SceneObject> thisTransform;         // cached at start
    eng::Ref<eng::CharacterCapsule> character;        // cached at start
    eng::Vec3 velocity{0};                            // only its vertical part becomes non-zero
    eng::Ref<eng::SceneObject> footstepScriptHolder;  // has Footsteps
    eng::Ref<eng::SceneObject> headBobAnimHolder;     // has the head-bob clip player
    bool day2 = false;
    bool day3 = false;
    bool playerCrouch = false;
    bool PlayerIsGrounded = true;
    bool fallTimerStarted = false;
    float timeInAir = 0;
    eng::Ref<eng::SceneObject> soundHolder;      // has soundEffects
    eng::Ref<eng::SceneObject> FallsoundHolder;  // has playerFallingSound
    eng::Ref<eng::SceneObject> vorla;            // has EnemyAIVorla
    eng::Ref<eng::SceneObject> Player;           // has playerCaught
    eng::Ref<eng::SceneObject> checkGround;      // origin of the floor ray

    void describe(eng::Fields& f) override;
    void start() override;
    void fixedUpdate() override;

    /// Speeds used by captures, traps and sequences.
    void freeze();
    void standingSpeeds();
    void crouchingSpeeds();
    const char* headBobClip() const { return headBobClipFor(day2, day3); }

private:
    void afterMove();
    void floorProbe();
};
