#pragma once
// Small volumes around the player: the fall-timer arming volume, the window-jump permissions,
// the reset floor, the landing sound and the weak floor that gives way.
#include "engine/engine.h"
#include "engine/physics.h"

/// Arms the player's fall timer and switches the ambience when the player enters.
class stratFallTimer : public eng::Behaviour {
    ENGINE_COMPONENT(stratFallTimer)
public:
    eng::Ref<eng::SceneObject> player;  // has FPSControllerNEW
    eng::Ref<eng::SceneObject> Sound1;  // backgroundSound faded down
    eng::Ref<eng::SceneObject> Sound2;  // backgroundSound faded up
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// Allows the jump out through the window while the player is inside the volume.
class CanJumpOut : public eng::Behaviour {
    ENGINE_COMPONENT(CanJumpOut)
public:
    eng::Ref<eng::SceneObject> player;  // has openDoors
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// Allows the jump in through the window while the player is inside the volume.
class CanJumpIn : public eng::Behaviour {
    ENGINE_COMPONENT(CanJumpIn)
public:
    eng::Ref<eng::SceneObject> player;  // has openDoors
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// On the player: a volume tagged "resetfloor" puts the player back at playerResetPos.
class playerResetFloor : public eng::Behaviour {
    ENGINE_COMPONENT(playerResetFloor)
public:
    eng::Ref<eng::SceneObject> player;
    eng::Ref<eng::SceneObject> playerResetPos;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The first time the player enters: the bats come out and the trigger holder goes.
class resetFloorTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(resetFloorTrigger)
public:
    eng::Ref<eng::SceneObject> bats;
    eng::Ref<eng::SceneObject> triggerHolder;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// Plays the landing sound once when the player enters, then switches itself off.
class playerLandBR : public eng::Behaviour {
    ENGINE_COMPONENT(playerLandBR)
public:
    eng::Ref<eng::SceneObject> soundHolder;  // has soundEffects
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The volume over a weak floor: the player stepping onto it makes the boards fall (their bodies
/// stop being kinematic), opens the hole for the plank, plays the floor's crash and goes.
class triggerFallFloor : public eng::Behaviour {
    ENGINE_COMPONENT(triggerFallFloor)
public:
    eng::Ref<eng::SceneObject> bit1, bit2, bit3, bit4;  // the boards, each with a body
    eng::Ref<eng::SceneObject> soundHolder;             // has soundEffects
    eng::Ref<eng::SceneObject> placePlankTrigger;       // has placePlanka (the plank bridge)
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
