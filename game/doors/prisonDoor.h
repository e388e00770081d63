#pragma once
// The cell door and its two hinge pins: the door starts open, closes on the player and is
// reopened by the enemy, or falls out once both pins have been worked loose.
#include <string>

#include "doors/door_common.h"
#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/physics.h"

class prisonDoorOpenClose : public eng::Behaviour {
    ENGINE_COMPONENT(prisonDoorOpenClose)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    bool DoorOpen = false;
    bool DoorMoving = false;
    std::string doorOpen, doorClose, doorLockedLjud;  // sound clips
    bool doorLocked = false;
    bool sprint1Bort = false;  // the pins are out (set by the item use)
    bool sprint2Bort = false;
    Obj sprint1, sprint2;  // the pin objects
    bool doorFree = false;
    Obj sparcle1, sparcle2;  // sparkles on the pins
    Obj galler;              // the bars (a collider switched on when the door falls)
    Obj gallerColliders;
    Obj doorTrigger;
    Obj camSeeTrigger;
    Obj camSound;  // carries camLampBlink
    Obj bottomCollider;
    bool doorOpenAgain = false;
    Obj vorla;  // carries EnemyAIVorla
    eng::Ref<eng::ClipPlayer> anim;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerStay(eng::Collider& other) override;

    eng::Routine timerDooropen();
    eng::Routine timerDoorclosed();
    eng::Routine doorLoose();

private:
    void pinTag(const char* pinName, const Obj& pin, const char* tag);
    void pinSparkle(const char* pinName, const Obj& sparkle, bool on);
    void sweepRule(eng::Collider& other);
    doors::SolidCollider m_solid;
};

/// On each hinge pin: once its "sprintAnim" has been played it drops out and goes.
class sprintScript : public eng::Behaviour {
    ENGINE_COMPONENT(sprintScript)
public:
    bool sprintGone = false;
    eng::Ref<eng::SceneObject> sparcle1;
    eng::Ref<eng::ClipPlayer> anim;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    eng::Routine pinOut();
};

/// The volume in the cell: the player inside counts as hiding.
class closePrisonDoorSimple : public eng::Behaviour {
    ENGINE_COMPONENT(closePrisonDoorSimple)
public:
    eng::Ref<eng::SceneObject> vorla;  // carries EnemyAIVorla

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};
