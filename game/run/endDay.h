#pragma once
// The common end of a day, on the game controller: the screen goes black, the camera is rewound,
// player and enemy go back to their morning places, the controls, the hiding places and the
// enemy's flags are put back, the house is tidied and the next morning starts. Started by the
// "caught" sequences of `playerCaught`.
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

class CameraFollowExample;

namespace dayend {
/// Removes every bear trap that went off (tag "BearTrapActivated"), collecting them in `scratch`.
void destroyBeartraps(eng::Engine& e, std::vector<eng::Ref<eng::SceneObject>>& scratch);
/// Stops the teddy and hunt music through their faders' `playerCaught` flag.
void stopChaseMusic(const eng::Ref<eng::SceneObject>& teddy, const eng::Ref<eng::SceneObject>& hunt);
/// `backgroundSound.fadeDown` (or `fadeUp`) on the holder.
void fadeAmbience(const eng::Ref<eng::SceneObject>& holder, bool up);
/// Starts `furnitureControlls.cleanUp`, `startNewDay.newDay` and calls `resetDay.resetDays`.
void nextMorning(const eng::Ref<eng::SceneObject>& furnitureHolder, const eng::Ref<eng::SceneObject>& daysCountHolder);
/// Player to its start (left inactive), enemy off, to her start, on.
void putBack(const eng::Ref<eng::SceneObject>& player, const eng::Ref<eng::SceneObject>& playerStart,
             const eng::Ref<eng::SceneObject>& vorla, const eng::Ref<eng::SceneObject>& vorlaStart);
}  // namespace dayend

class endDay : public eng::Behaviour {
    ENGINE_COMPONENT(endDay)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    using Img = eng::Ref<eng::Image>;

    Img blackScreenTexture;
    Obj daysCountHolder;  // has startNewDay and resetDay
    Obj playerBedAnim;    // its clip player has "PlayerInBed"
    Obj playerInBedCam;
    Obj Vorla, Player, PlayerStartPos, VorlaStartPos;
    Obj playerCam;  // the camera with "PlayerDie"
    Obj playerHead;
    Obj joystick;
    Img joystickTexture, joystickRingTexture;
    Obj crouchButton, optionButton, mittPrick;
    eng::Ref<CameraFollowExample> playerStopscript;  // looked up on "Main Camera"
    Obj playerStop;                                  // "Main Camera"
    Obj swipe;
    Obj furnitureHolder;  // has furnitureControlls
    Obj DoorHolder;       // has openDoors
    Obj PickUpHolder;     // has PickUp
    std::vector<Obj> beartraps;
    Obj bedButton1, bedButton2, bedButton3;
    Obj dropButtonHolder, shootButtonHolder;
    Obj coffinButton1, coffinButton2, carButton;  // coffinButton, coffinButtonBackyard, insideCarButton
    Img trapButtonGUI;
    Obj trapButton, trapBar;
    bool enDayStart = false;                   // the sequence is running
    Obj soundHolder2, Sound1, Sound2, Sound3;  // ambience, with backgroundSound
    Obj cameraSee, prisonDoorTrigger, prisonDoor, prisonGaller, prisonGallerColliders;
    Obj teddyMusicHolder, vorlaHuntMusicHolder;
    Obj brunnsvevButton, bastuSteamHolder;
    Obj Spider;  // has spiderControll
    Obj VorlaEyeLock, VorlaBlindSensor;
    Obj spraySoundHolder, sprayButton, remoteButton, remoteAndSprayButtonParent;

    static constexpr float kFadeWait = 2;
    static constexpr float kBlackFade = 0.8f;
    static constexpr float kBlackWait = 2;
    static constexpr float kRewindWait = 3;
    static constexpr float kRewindSpeed = -50;

    void describe(eng::Fields& f) override;
    eng::Routine EndDay();
    void beartrapDestroy();

private:
    void morningState();
};
