#pragma once
// The shared sound holder: one operation per game event, each playing its fixed clip once as a
// positional one-shot at the holder's position. Clip fields hold clip names.
#include <string>

#include "engine/engine.h"

class soundEffects : public eng::Behaviour {
    ENGINE_COMPONENT(soundEffects)
public:
    std::string PCaught, PCaughtNightmare, exitDoorOpen, playerHit, hukaSig, stand, bedNer, bedUpp, manakin,
        crossbowShoot, crossbowLoad, inCoffin, OutCoffin, landSound, landBRSound, fallFloor, placeTavelbit, gunShot,
        inCar, outCar, shotgunLoad, shotgunEmpty, pickUpLoaded, remoteSound;

    void describe(eng::Fields& f) override;

    void playerCaught();
    void playerCaughtNightmare();
    void openExitDoor();
    void playerGetHit();
    void hukarSig();
    void standUp();
    void underBed();
    void fromBed();
    void manakinLook();
    void CrossbowShoot();
    void CrossbowLoad();
    void CoffinIn();
    void CoffinUt();
    void playerLandSound();
    void playerLandBRSound();
    void playerFallFloor();
    void tavelbitPlace();
    void GunShoot();
    void CarIn();
    void CarOut();
    void loadShotgun();
    void emptyShotgun();
    void loadedPickup();
    void clickRemote();

private:
    void playAtHolder(const std::string& clip);
};
