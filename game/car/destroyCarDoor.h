#pragma once
// The loose parts of the car: the bonnet comes off the first time the car passes its volume, the
// bumper falls when the player walks into it, and the broken door, once pulled off, goes 20 s later.
#include "engine/engine.h"

/// The broken car door: after the interaction ray has pulled it off, its timer runs down and the
/// door is removed.
class destroyCarDoor : public eng::Behaviour {
    ENGINE_COMPONENT(destroyCarDoor)
public:
    float brokenCardoorTimer = 20;
    bool destroyBrokenCardorr = false;

    void describe(eng::Fields& f) override;
    void update() override;
};

/// A volume the car passes on its forward run: the bonnet falls off the first time.
class motorhuvLoss : public eng::Behaviour {
    ENGINE_COMPONENT(motorhuvLoss)
public:
    static constexpr float kBonnetSeconds = 8;
    bool MotorhuvLoss = false;
    eng::Ref<eng::SceneObject> motorhuv;  // the bonnet, with a physics body

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine loseBonnet();
};

/// On the loose bumper: the player walking into it knocks it off; it goes 30 s later.
class carbumberTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(carbumberTrigger)
public:
    static constexpr float kBumperSeconds = 30;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine destroy();
};
