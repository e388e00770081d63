#pragma once
// What knocks the enemy out and what follows: the faders on the two ragdolls, the hit detectors on
// a flying arrow and the car's front, the pepper spray's particles and the sensor that ends the
// blindness, her breaking the plank barricade, the sauna bar giving way, the ragdoll's thud.
#include <string>

#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"

/// The fade of a ragdoll: after its wait it drops its small parts, turns transparent and fades
/// out over `timerCount` seconds, then starts her return and removes itself.
class RagdollFaderBase : public eng::Behaviour {
public:
    using Obj = eng::Ref<eng::SceneObject>;
    Obj gameController;  // "GameController", with vorlaRestart
    bool ragdollFade = true;
    std::string shader1, shader2;
    eng::Ref<eng::MeshRenderer> rend;
    Obj ragdollTexture, leg1Texture, leg2Texture, Hair, Eyes, Tand, Bat;
    float fadeStartTime = 0;
    float timerCount = 5;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    /// Waits `fadeStartTime` (15 s on Extreme), then the fade begins.
    eng::Routine startFade();

protected:
    /// The shot ragdoll keeps her away by the shot's out time.
    virtual bool shot() const = 0;
};

class RagdollFade : public RagdollFaderBase {
    ENGINE_COMPONENT(RagdollFade)
protected:
    bool shot() const override { return false; }
};

class RagdollShotFade : public RagdollFaderBase {
    ENGINE_COMPONENT(RagdollShotFade)
protected:
    bool shot() const override { return true; }
};

/// On a flying dart: for its first 2 s the first touch of her knocks her out; the dart sticks in
/// her and is replaced by a loose one 2 s later.
class arrowHit : public eng::Behaviour {
    ENGINE_COMPONENT(arrowHit)
public:
    bool timer = false;      // older than 2 s: it no longer hits
    bool noMoreHit = false;  // it has hit
    float depth = 0;         // how far it goes into her
    eng::Ref<eng::SceneObject> Vorla;
    eng::PrefabRef arrow;  // the loose dart left behind

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine arrowTimer();
    eng::Routine leaveArrow();
};

/// On the car's front: running her over knocks her out (standing beside the parked car does not).
class carHitVorla : public eng::Behaviour {
    ENGINE_COMPONENT(carHitVorla)
public:
    bool noMoreHit = false;
    eng::Ref<eng::SceneObject> Vorla;

    void describe(eng::Fields& f) override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// On the spray's particle emitter: a particle that reaches her blinds her for 30 s.
class PepperSprayHit : public eng::Behaviour {
    ENGINE_COMPONENT(PepperSprayHit)
public:
    eng::Ref<eng::SceneObject> vorla;
    eng::Ref<eng::SceneObject> VorlaClosetrigger;  // the sensor that ends the blindness

    void describe(eng::Fields& f) override;
    void onParticleCollision(eng::SceneObject& other) override;
};

/// Round the blinded enemy: the player touching her ends the blindness at once.
class VorlaCloseSensor : public eng::Behaviour {
    ENGINE_COMPONENT(VorlaCloseSensor)
public:
    eng::Ref<eng::SceneObject> vorla;
    eng::Ref<eng::SceneObject> vorlaEye;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The plank barricade: she walks into it and the planks fall.
class stopVorla : public eng::Behaviour {
    ENGINE_COMPONENT(stopVorla)
public:
    eng::Ref<eng::SceneObject> planka1, planka2, planka3;
    std::string taBortPlanka;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// On the sauna bar: the door breaking outward (its "bomdestroyer") throws the bar off.
class bomDestroyTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(bomDestroyTrigger)
public:
    std::string taBortPlanka;
    bool soundPlaying = false;
    eng::Ref<eng::SceneObject> vorla;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// On a ragdoll: its thud when it meets the floor.
class ragdollFallSound : public eng::Behaviour {
    ENGINE_COMPONENT(ragdollFallSound)
public:
    std::string ObjectLjud;
    bool played = false;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
