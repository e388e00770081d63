/*
 * Plays the game-over films as coroutines. Each of the three long ones removes the ragdoll, raises
 * its own running flag, switches its props on and the rival ones off, and only then fades in from
 * black. After timed cuts it fades to black again and awaits gameOverAndMenu, the shared tail that
 * leads to the menu. The practice ending goes straight to that tail. The running flags are raised
 * here and not lowered, so they stay set for other code to read.
 */
#include "run/playerDead.h"

#include "core/MyHelper.h"
#include "core/refs.h"
#include "player/playerInBeartrap.h"
#include "ui/options.h"

using namespace eng;
using game::setActive;

void playerDead::describe(Fields& f) {
    f.field("blackScreenTexture", blackScreenTexture);
    f.field("cam1", cam1);
    f.field("cam2", cam2);
    f.field("endScene2", endScene2);
    f.field("PlayerendScene3", PlayerendScene3);
    f.field("player", player);
    f.field("vorla", vorla);
    f.field("vorlaOverPlayer", vorlaOverPlayer);
    f.field("vorlaOverPlayerAnim", vorlaOverPlayerAnim);
    f.field("VorlaEndPos", VorlaEndPos);
    f.field("cellarDoor", cellarDoor);
    f.field("gameController", gameController);
    f.field("bloodscreenEnd", bloodscreenEnd);
    f.field("gameOverText", gameOverText);
    f.field("gameOverTexture", gameOverTexture);
    f.field("soundHolder", soundHolder);
    f.field("musicHolder", musicHolder);
    f.field("BGnoiceHolder", BGnoiceHolder);
    f.field("carEngineSound", carEngineSound);
    f.field("carEngineStart", carEngineStart);
    f.field("carCrashSound", carCrashSound);
    f.field("vorlaLaughSound", vorlaLaughSound);
    f.field("vorlaInCar", vorlaInCar);
    f.field("Motorhuv", Motorhuv);
    f.field("Car", Car);
    f.field("carReverseSound", carReverseSound);
    f.field("carForwardSound", carForwardSound);
    f.field("carSensors", carSensors);
    f.field("carBumper", carBumper);
    f.field("CarStartPos", CarStartPos);
    f.field("playerInBed", playerInBed);
    f.field("giljoAnimHolder", giljoAnimHolder);
    f.field("giljoSoundHolder", giljoSoundHolder);
    f.field("vorlaAnimHolder", vorlaAnimHolder);
    f.field("endSceneRunning", endSceneRunning);
    f.field("endSceneRunning2", endSceneRunning2);
    f.field("endSceneRunning3", endSceneRunning3);
    f.field("gameOverNoVorlaRunning", gameOverNoVorlaRunning);
    f.looksUp("VorlaRagdoll(Clone)");
    f.looksUp("CarBumper");
    f.looksUp("MotorhuvCar");
    f.op("startEndScene", &playerDead::startEndScene);
    f.op("startEndScene2", &playerDead::startEndScene2);
    f.op("startEndScene3", &playerDead::startEndScene3);
    f.op("gameOverNoVorla", &playerDead::gameOverNoVorla);
}

// Searches by name at the time of the call and destroys the single object found; with no ragdoll
// in the scene it does nothing.
void playerDead::removeRagdoll() {
    if (SceneObject* r = engine().find("VorlaRagdoll(Clone)")) engine().destroy(*r);
}

// Alpha 1 is full black and 0 a clear view. The call only starts the fade, so callers add their
// own wait when a cut must happen behind black.
void playerDead::blackTo(float alpha, float seconds) {
    if (blackScreenTexture) blackScreenTexture->crossFadeAlpha(alpha, seconds, false);
}

// Takes 7 seconds: the text stands for 4, then its image fades for 2.2 of the last 3. Films await
// it, so it runs as their final step.
Routine playerDead::gameOverAndMenu() {
    setActive(gameOverText, true);
    co_await wait(4);
    if (gameOverTexture) gameOverTexture->crossFadeAlpha(0, 2.2f, false);
    co_await wait(3);
    if (auto* f = game::on<FetchAds>(gameController)) f->toMainMenu();
}

// The enemy stands over the player: she waits by him, the screen goes red, then she leans over
// the view from above.
Routine playerDead::startEndScene() {
    removeRagdoll();
    endSceneRunning = true;
    setActive(playerInBed, false);
    setActive(bloodscreenEnd, true);
    setActive(soundHolder, true);
    setActive(cam1, true);
    setActive(cellarDoor, false);
    if (vorla) {
        // She is moved while switched off and comes back on already at her mark. Without a mark
        // she is only switched off and on where she stands.
        vorla->setActive(false);
        if (VorlaEndPos) vorla->setPositionAndRotation(VorlaEndPos->position(), VorlaEndPos->rotation());
        vorla->setActive(true);
    }
    setActive(musicHolder, false);
    blackTo(0, 2);
    co_await wait(0.9f);
    // The hit lands 0.9 seconds into the 2-second fade-in, while the picture is still clearing.
    if (auto* hit = game::on<playerInBeartrap>(gameController)) hit->playerHit();
    co_await wait(4);
    blackTo(1, 0.5f);
    co_await wait(2);
    // The black fade took 0.5 of the 2 seconds just waited, so the change from the first camera to
    // the second is hidden.
    setActive(player, false);
    setActive(cam1, false);
    setActive(cam2, true);
    co_await wait(1);
    blackTo(0, 3.5f);
    co_await wait(3.2f);
    // Together with the wait before it this makes 7.3 seconds, so the 3.5-second fade-in has been
    // over for 3.8 when she leans in.
    co_await wait(4.1f);
    setActive(vorlaOverPlayer, true);
    MyHelper::PlayAnim(vorlaOverPlayerAnim.get(), "VorlaEnd");
    // At triple speed the 0.7 seconds before the blackout cover 2.1 seconds of the clip.
    if (ClipState* s = MyHelper::AnimState(vorlaOverPlayerAnim.get(), "VorlaEnd")) s->speed = 3;
    co_await wait(0.7f);
    blackTo(1, 0.2f);
    co_await wait(3);
    co_await gameOverAndMenu();
}

// The guillotine: she looks down at the player under the blade and pulls the rope.
Routine playerDead::startEndScene2() {
    removeRagdoll();
    endSceneRunning2 = true;
    setActive(playerInBed, false);
    setActive(bloodscreenEnd, true);
    setActive(BGnoiceHolder, false);
    setActive(endScene2, true);
    setActive(cellarDoor, false);
    setActive(vorla, false);
    setActive(musicHolder, false);
    blackTo(0, 6);
    // The fade-in uses 6 of these 9.5 seconds, leaving 3.5 of clear view before she looks down.
    co_await wait(9.5f);
    MyHelper::CrossFade(vorlaAnimHolder.get(), "VorlaLooking");
    co_await wait(2.1f);
    // Sound, blade and the pull on the rope start in one step; the screen goes black 0.9 seconds
    // later.
    setActive(giljoSoundHolder, true);
    MyHelper::PlayAnim(giljoAnimHolder.get(), "giljotinOn");
    MyHelper::CrossFade(vorlaAnimHolder.get(), "VorlaPullGiljotin");
    co_await wait(0.9f);
    blackTo(1, 0.1f);
    co_await wait(3);
    co_await gameOverAndMenu();
}

// The car: she starts the car in the garage, backs it up and drives it into the player.
Routine playerDead::startEndScene3() {
    if (Car) {
        // The car is put on its start mark while switched off, well before any driving clip plays
        // on it.
        Car->setActive(false);
        if (CarStartPos) Car->setPositionAndRotation(CarStartPos->position(), CarStartPos->rotation());
        Car->setActive(true);
    }
    removeRagdoll();
    endSceneRunning3 = true;
    setActive(playerInBed, false);
    setActive(bloodscreenEnd, true);
    setActive(PlayerendScene3, true);
    setActive(cellarDoor, false);
    setActive(vorla, false);
    setActive(carSensors, false);
    // The lookup by name decides whether the bumper is there at all; the object switched off is
    // the one held in the field. The bonnet below follows the same pattern.
    if (engine().find("CarBumper")) setActive(carBumper, false);
    if (engine().find("MotorhuvCar")) MyHelper::PlayAnim(Motorhuv.get(), "motorhuvClose");
    setActive(carEngineStart, true);
    setActive(carEngineSound, true);
    blackTo(0, 6);
    // Covers the 6-second fade-in and 1.5 seconds more before she appears in the car.
    co_await wait(7.5f);
    setActive(vorlaInCar, true);
    co_await wait(7);
    MyHelper::PlayAnim(Car.get(), "CarReverse");
    setActive(carReverseSound, true);
    co_await wait(5);
    // The forward sound leads the motion by 0.3 seconds, so the reverse clip has 5.3 seconds in
    // all before CarForward replaces it.
    setActive(carForwardSound, true);
    co_await wait(0.3f);
    MyHelper::PlayAnim(Car.get(), "CarForward");
    co_await wait(0.7f);
    // Blackout and crash sound begin together, 0.7 seconds into the forward drive, so the impact
    // is heard and not seen.
    blackTo(1, 0.1f);
    setActive(carCrashSound, true);
    co_await wait(3);
    setActive(vorlaLaughSound, true);
    co_await gameOverAndMenu();
}

// Practice has no enemy to end the run: only the text.
Routine playerDead::gameOverNoVorla() {
    // Raised before the first wait, so it reads true for as long as the text is up.
    gameOverNoVorlaRunning = true;
    co_await gameOverAndMenu();
}
