#pragma once
// The game-over films on the house's game controller, one of which plays when the days run out:
// the enemy standing over the player, the guillotine, the car, and the short one of practice
// (no enemy). Each is a timed routine of waits and cuts between cameras and props that the scene
// holds switched off, and each ends in `FetchAds.toMainMenu` (time scale 1, "Menu").
#include "engine/engine.h"
#include "engine/ui.h"

class playerDead : public eng::Behaviour {
    ENGINE_COMPONENT(playerDead)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    eng::Ref<eng::Image> blackScreenTexture;
    // The films' cameras (each object holds the view of its shot).
    Obj cam1, cam2, endScene2, PlayerendScene3;
    // The player and the enemy; the figure that leans over the view (clip "VorlaEnd") and her mark.
    Obj player, vorla, vorlaOverPlayer, vorlaOverPlayerAnim, VorlaEndPos;
    Obj cellarDoor;
    Obj gameController;  // playerInBeartrap and FetchAds
    Obj bloodscreenEnd, gameOverText;
    eng::Ref<eng::Image> gameOverTexture;
    Obj soundHolder, musicHolder, BGnoiceHolder;
    // The car film.
    Obj carEngineSound, carEngineStart, carCrashSound, vorlaLaughSound, vorlaInCar, Motorhuv, Car, carReverseSound,
        carForwardSound, carSensors, carBumper, CarStartPos;
    Obj playerInBed;
    // The guillotine film.
    Obj giljoAnimHolder, giljoSoundHolder, vorlaAnimHolder;

    bool endSceneRunning = false;   // standing over the player (the enemy's car hit reads it)
    bool endSceneRunning2 = false;  // the guillotine
    bool endSceneRunning3 = false;  // the car
    bool gameOverNoVorlaRunning = false;

    void describe(eng::Fields& f) override;
    eng::Routine startEndScene();
    eng::Routine startEndScene2();
    eng::Routine startEndScene3();
    eng::Routine gameOverNoVorla();

private:
    void removeRagdoll();
    void blackTo(float alpha, float seconds);
    /// The last steps every film shares: the game-over text, its fade, the menu.
    eng::Routine gameOverAndMenu();
};
