#pragma once
// The end of a day for a player found hiding under a bed, on the game controller: the bed view
// has swung to the enemy peering in; the screen goes black, the bed views and buttons are put
// back, the held item is dropped, and player and enemy go back to their morning places.
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

class CameraFollowExample;

class playerCaughtUnderBed : public eng::Behaviour {
    ENGINE_COMPONENT(playerCaughtUnderBed)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    using Img = eng::Ref<eng::Image>;

    Img blackScreenTexture;
    Obj daysCountHolder;  // has startNewDay and resetDay
    Obj playerBedAnim, playerInBedCam;
    Obj Vorla, Player, PlayerStartPos, VorlaStartPos;
    Obj playerCam, playerHead, joystick;
    Img joystickTexture, joystickRingTexture;
    Obj crouchButton, optionButton, mittPrick;
    Obj furnitureHolder, allBedButtons, DoorHolder, PickUpHolder;
    Obj dropButtonHolder, shootButtonHolder, dropButton;
    Obj soundHolder2, teddyMusicHolder, vorlaHuntMusicHolder, bastuSteamHolder, spraySoundholder;
    Obj remoteAndSprayButtonParent;
    Obj bedCam1Holder, bedCam2Holder, bedCam3Holder;
    Obj bedCam1, bedCam2, bedCam3;           // bedEyes, bedEyes2, bedEyes3
    Obj bedButton1, bedButton2, bedButton3;  // bedButton, bedButton2, bedButton3
    Obj playerStop;                          // "Main Camera"
    eng::Ref<CameraFollowExample> playerStopscript;
    std::vector<Obj> beartraps;

    static constexpr float kFirstWait = 1.7f;
    static constexpr float kBlackFade = 0.2f;
    static constexpr float kBlackWait = 2;
    static constexpr float kSoundWait = 3;
    static constexpr float kDropWait = 0.1f;

    void describe(eng::Fields& f) override;
    eng::Routine EndDayUnderBed();
    void beartrapDestroy();

private:
    void resetBedViews();
    void setTaken(bool taken);
};
