#pragma once
// The rats of nightmare mode. Each rat is a navigation agent that sits still for a while, then
// runs to a random point near it and sits again; only a sitting rat bites (its bite volume is on
// while it stands). A bite hurts the player, shows the blood overlay and drops a noise object that
// calls her to the place; a dart, a shot or the old woman herself scares the rat off at once.
#include <string>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/navigation.h"
#include "engine/physics.h"

/// One rat: waits, wanders, and switches its bite volume on while it stands.
class ratController : public eng::Behaviour {
    ENGINE_COMPONENT(ratController)
public:
    static constexpr float kRunSpeed = 4.5f;
    /// A timer value above any wander time: the next wander is drawn in the next frame.
    static constexpr float kWanderNow = 50;

    float wanderRadius = 5;
    float wanderTimer = 0;   // seconds between wanders (redrawn 10..29 after each)
    float waitingTimer = 3;  // seconds a rat sits before it runs to a new wander point
    eng::Ref<eng::Animator> ratAnim;
    eng::Ref<eng::SceneObject> target;
    eng::Ref<eng::NavAgent> agent;
    float timer = 0;
    float Waittimer = 0;
    bool wait = false;
    float distanceWaypoint = 0;
    bool ratS = false;  // has stopped (the stop was handled)
    bool ratR = false;  // is running (the start was handled)
    std::string ratNoise;
    eng::Ref<eng::Collider> boxCol;  // the bite volume

    void describe(eng::Fields& f) override;
    void onEnable() override;
    void start() override;
    void update() override;

    /// Sits: speed 0, "Idle", the next wander drawn at once, the bite volume on.
    void ratStopped();
    /// Runs: speed 4.5, "Run", the bite volume off.
    void ratRunning();
    /// The rat's squeak when the shot hits it.
    void getShoot();
    /// The shotgun's hit: the rat stops waiting and squeaks.
    void shotByGun();

private:
    void wanderSomewhere();
    void setSpeed(float s);
    void playState(const char* state);
};

/// The bite volume on a rat. The player stepping into it is bitten; a dart or the old woman
/// scares the rat off.
class ratBite : public eng::Behaviour {
    ENGINE_COMPONENT(ratBite)
public:
    eng::Ref<eng::SceneObject> playerAnim;  // clip player with "playerHurt"
    eng::PrefabRef noiseobject;             // a falling noise maker
    eng::Ref<eng::SceneObject> noiseDropPoint;
    eng::Ref<eng::SceneObject> gameController;  // playerInBeartrap
    eng::Ref<eng::SceneObject> ratController;   // the rat (has ratController)
    std::string ratNoise, ratNoise2;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;

private:
    void scareOff(const std::string& clip);
};
