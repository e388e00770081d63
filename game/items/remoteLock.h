#pragma once
// The door lock worked with the remote control from close by, and the tunnel lock that moves aside
// when the player crawls into it.
#include <string>

#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "engine/ui.h"

/// The remote's use button: near the lock it unlocks the door; far from it, a hint to get closer.
/// Every press clicks.
class UseRemote : public eng::Behaviour {
    ENGINE_COMPONENT(UseRemote)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    Obj doorLock;  // carries remoteLocktrigger
    eng::Ref<eng::MeshRenderer> lamp;
    Obj doorLockCollider, lockSound, door, doorLockOpen, doorLockClosed, soundHolder;
    Obj needToGetCloserText;
    Obj remoteTextHolder;  // carries remoteTextScript
    bool doorUnlocked = false;
    eng::Ref<eng::Button> btn1;
    bool textTimerOnOff = false;
    float textTimer = 0;

    void describe(eng::Fields& f) override;
    void start() override;
    void TaskOnClick();
};

/// The volume round the remote lock: whether the player is near enough to work it.
class remoteLocktrigger : public eng::Behaviour {
    ENGINE_COMPONENT(remoteLocktrigger)
public:
    bool playerNearDoorLock = false;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// The "get closer" hint's 3-second timer.
class remoteTextScript : public eng::Behaviour {
    ENGINE_COMPONENT(remoteTextScript)
public:
    eng::Ref<eng::SceneObject> needToGetCloserText;
    bool textTimerOnOff = false;
    float textTimer = 0;
    void describe(eng::Fields& f) override;
    void update() override;
};

/// The tunnel lock: the player crawling into it pushes it aside (its clip), it no longer stops
/// him, and 20 s later it is gone.
class moveTunnellock : public eng::Behaviour {
    ENGINE_COMPONENT(moveTunnellock)
public:
    bool LockMoved = false;
    std::string ObjectLjud;
    static constexpr float kGoneSeconds = 20;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine moveAside(eng::Ref<eng::Collider> player);
};
