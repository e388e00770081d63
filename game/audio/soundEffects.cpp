/*
 * A bank of one-shot sounds. The fields hold clip names, and the parameterless methods, also
 * registered as ops, each pass their own to playAtHolder(), which looks up the clip and plays it
 * at this object's position. No state is kept between calls, so they can come in any order, and a
 * new sound needs a field, a method and both registrations.
 */
#include "audio/soundEffects.h"

#include "engine/audio.h"
#include "engine/audio_source.h"

using namespace eng;

// Clip fields and ops share one naming space with near twins: crossbowShoot is a clip name while
// CrossbowShoot is the op that plays it, and hukaSig and hukarSig differ by one letter. Keep each
// string equal to its member when editing.
void soundEffects::describe(Fields& f) {
    f.field("PCaught", PCaught);
    f.field("PCaughtNightmare", PCaughtNightmare);
    f.field("exitDoorOpen", exitDoorOpen);
    f.field("playerHit", playerHit);
    f.field("hukaSig", hukaSig);
    f.field("stand", stand);
    f.field("bedNer", bedNer);
    f.field("bedUpp", bedUpp);
    f.field("manakin", manakin);
    f.field("crossbowShoot", crossbowShoot);
    f.field("crossbowLoad", crossbowLoad);
    f.field("inCoffin", inCoffin);
    f.field("OutCoffin", OutCoffin);
    f.field("landSound", landSound);
    f.field("landBRSound", landBRSound);
    f.field("fallFloor", fallFloor);
    f.field("placeTavelbit", placeTavelbit);
    f.field("gunShot", gunShot);
    f.field("inCar", inCar);
    f.field("outCar", outCar);
    f.field("shotgunLoad", shotgunLoad);
    f.field("shotgunEmpty", shotgunEmpty);
    f.field("pickUpLoaded", pickUpLoaded);
    f.field("remoteSound", remoteSound);
    f.op("playerCaught", &soundEffects::playerCaught);
    f.op("playerCaughtNightmare", &soundEffects::playerCaughtNightmare);
    f.op("openExitDoor", &soundEffects::openExitDoor);
    f.op("playerGetHit", &soundEffects::playerGetHit);
    f.op("hukarSig", &soundEffects::hukarSig);
    f.op("standUp", &soundEffects::standUp);
    f.op("underBed", &soundEffects::underBed);
    f.op("fromBed", &soundEffects::fromBed);
    f.op("manakinLook", &soundEffects::manakinLook);
    f.op("CrossbowShoot", &soundEffects::CrossbowShoot);
    f.op("CrossbowLoad", &soundEffects::CrossbowLoad);
    f.op("CoffinIn", &soundEffects::CoffinIn);
    f.op("CoffinUt", &soundEffects::CoffinUt);
    f.op("playerLandSound", &soundEffects::playerLandSound);
    f.op("playerLandBRSound", &soundEffects::playerLandBRSound);
    f.op("playerFallFloor", &soundEffects::playerFallFloor);
    f.op("tavelbitPlace", &soundEffects::tavelbitPlace);
    f.op("GunShoot", &soundEffects::GunShoot);
    f.op("CarIn", &soundEffects::CarIn);
    f.op("CarOut", &soundEffects::CarOut);
    f.op("loadShotgun", &soundEffects::loadShotgun);
    f.op("emptyShotgun", &soundEffects::emptyShotgun);
    f.op("loadedPickup", &soundEffects::loadedPickup);
    f.op("clickRemote", &soundEffects::clickRemote);
}

// The clip is looked up by name on every call, so a changed field counts from the next play. The
// position is read at the moment of the call, and the volume argument is fixed at 1. It asks this
// object for no AudioSource, so none has to be attached.
void soundEffects::playAtHolder(const std::string& clipName) {
    AudioModule& a = *engine().module<AudioModule>();
    auto clip = a.clip(clipName);
    if (!clip) return;  // an unset or missing clip plays nothing (the module logs the miss once)
    a.playClipAtPoint(clip, object().position(), 1.0f);
}

void soundEffects::playerCaught() { playAtHolder(PCaught); }
// Plays the ordinary capture clip and the nightmare one in the same call. Each is looked up
// separately, so one missing clip does not silence the other.
void soundEffects::playerCaughtNightmare() {
    playAtHolder(PCaught);
    playAtHolder(PCaughtNightmare);
}
void soundEffects::openExitDoor() { playAtHolder(exitDoorOpen); }
void soundEffects::playerGetHit() { playAtHolder(playerHit); }
void soundEffects::hukarSig() { playAtHolder(hukaSig); }
void soundEffects::standUp() { playAtHolder(stand); }
// The bed pair is easy to swap: going under plays bedNer, coming out plays bedUpp.
void soundEffects::underBed() { playAtHolder(bedNer); }
void soundEffects::fromBed() { playAtHolder(bedUpp); }
void soundEffects::manakinLook() { playAtHolder(manakin); }
void soundEffects::CrossbowShoot() { playAtHolder(crossbowShoot); }
void soundEffects::CrossbowLoad() { playAtHolder(crossbowLoad); }
// The coffin methods follow the same pattern, with inCoffin for CoffinIn() and OutCoffin for
// CoffinUt().
void soundEffects::CoffinIn() { playAtHolder(inCoffin); }
void soundEffects::CoffinUt() { playAtHolder(OutCoffin); }
// The two landing sounds have separate clips, and the caller chooses between them; nothing here
// tests the surface.
void soundEffects::playerLandSound() { playAtHolder(landSound); }
void soundEffects::playerLandBRSound() { playAtHolder(landBRSound); }
void soundEffects::playerFallFloor() { playAtHolder(fallFloor); }
void soundEffects::tavelbitPlace() { playAtHolder(placeTavelbit); }
void soundEffects::GunShoot() { playAtHolder(gunShot); }
void soundEffects::CarIn() { playAtHolder(inCar); }
void soundEffects::CarOut() { playAtHolder(outCar); }
// Loading and firing empty are separate calls because this class knows nothing of the ammunition;
// the caller decides which applies.
void soundEffects::loadShotgun() { playAtHolder(shotgunLoad); }
void soundEffects::emptyShotgun() { playAtHolder(shotgunEmpty); }
void soundEffects::loadedPickup() { playAtHolder(pickUpLoaded); }
void soundEffects::clickRemote() { playAtHolder(remoteSound); }
