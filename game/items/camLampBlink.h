#pragma once
// The surveillance camera over the cell: its view volume shuts the player in the cell the first
// time it sees him, and calls the enemy with four noises 15 s apart; its lamp blinks and beeps
// until the last of them (or the cell door falls out).
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"

/// The camera's lamp: blinks grey and red once a second, beeping on red, until soundOff.
class camLampBlink : public eng::Behaviour {
    ENGINE_COMPONENT(camLampBlink)
public:
    bool startBlink = false;
    bool soundOff = false;
    std::string red, grey;  // textures
    std::string pipljud;    // the beep

    void describe(eng::Fields& f) override;
    void update() override;
    eng::Routine blinking();

private:
    void show(const std::string& texture);
};

/// The camera's view volume in the cell.
class cameraSeeTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(cameraSeeTrigger)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    Obj noiceObject1, noiceObject2, noiceObject3, noiceObject4;  // noise makers, switched on one by one
    bool camSee = false, camActivated = false, doorClosed = false;
    Obj Vorla;   // carries EnemyAIVorla
    Obj player;  // carries PickUp
    Obj doorTrigger;
    Obj planka1, planka2, planka3;
    Obj cameraAlarm;  // carries camLampBlink
    Obj galler, gallerColliders;
    Obj prisonDoor;  // carries prisonDoorOpenClose
    static constexpr float kNoiseSeconds = 15;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine noises();
};
