#pragma once
// The player's interaction with doors and fixtures: a short ray from the camera every frame, one
// on-screen open button shown while the ray rests on something it can work, and on a press the
// matching clip on the object or the fixture's action. The door controllers react to the clips.
#include <string>

#include "core/hint_timer.h"
#include "engine/engine.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/ui.h"

class openDoors : public eng::Behaviour {
    ENGINE_COMPONENT(openDoors)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    static constexpr float kRayLength = 4;

    int layerMask = 0;  // -257 once started: every layer but 8
    Obj vorla;          // carries EnemyAIVorla
    Obj openDoorButton;
    Obj doorRay;               // ray origin; its forward is the ray direction
    bool openTheDoor = false;  // a press is pending
    bool playerTaken = false;  // caught or leaving: no interaction
    Obj footstepScriptHolder;  // the head-bob clip player
    Obj microSparks;
    // Sound clips, played on the own audio source.
    std::string doorLocked, microDoor, fingerFan, giljotinLjud, doorLockedLjud, secretDoorButton, garagePortSound,
        bakluckaLocked, brokenCarDoor, switchOnOff, bastuBomNer, bokhyllaLjud;
    bool playSound = false;  // the pending press has been used for a one-shot action
    Obj bloodScreenHolder;   // carries playerInBeartrap
    bool playerFanHurt = false;
    bool garageportLock = false;               // the garage padlock has been removed
    Obj garageportAnimHolder, carSensorFront;  // carSensorFront carries carFrontSensor
    Obj objectsHolder;                         // carries PickUp
    Obj needCarkeyText, garageportLockedText;
    game::HintTimer hint;  // textTimerOnOff / textTimer
    bool canJumpOut = false;
    bool canJumpIn = false;
    Obj winController;  // carries PlayerWindowController
    Obj checkPcrouch;   // the crouch button, carrying playerCrawl
    Obj giljotin, secretDoor, secretDoorTrigger;
    Obj bastuSpak, bastuSteam, bastuBom, bastuDoor;
    eng::Ref<eng::NavObstacle> bastuDoorCarv;
    Obj noiceObjectBastu;
    Obj tavelspak, bokhylla;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    eng::Routine bastuBommenNere();
    eng::Routine bastuBommenUppe();

private:
    void act(eng::SceneObject& hit);
    void dropPress();
    void showButton(bool on);
    /// Shows the button and plays `clip` on the hit object while a press is pending.
    void toggle(eng::SceneObject& hit, const char* clip);
    /// Shows the button; true once for a pending press that has not acted yet.
    bool oncePerPress();
    void sound(const std::string& clip);
    void window();
    void hideHints();
};

/// The open button's press handler: marks a press pending on the ray.
class pressOpenDoor : public eng::Behaviour {
    ENGINE_COMPONENT(pressOpenDoor)
public:
    eng::Ref<eng::SceneObject> doorScriptHolder;  // carries openDoors
    eng::Ref<eng::Button> btn1;

    void describe(eng::Fields& f) override;
    void start() override;
    void TaskOnClick();
};
