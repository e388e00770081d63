/*
 * Moves the player through a window in two stages. jumpOut() and jumpIn() call jump(), which swaps
 * the player for a camera and starts the clips and sound fades, then start a routine that waits,
 * places the player on the far side and swaps back. The hole collider is on just for the time
 * between.
 */
#include "player/PlayerWindowController.h"

#include "audio/backgroundSound.h"
#include "core/MyHelper.h"
#include "enemy/EnemyAIVorla.h"

using namespace eng;

void PlayerWindowController::describe(Fields& f) {
    f.field("player", player);
    f.field("vorla", vorla);
    f.field("camIndoor", camIndoor);
    f.field("camOutdoor", camOutdoor);
    f.field("holeCollider", holeCollider);
    f.field("window", window);
    f.field("SoundOut", SoundOut);
    f.field("SoundIn", SoundIn);
    f.field("PlayerOutPos", PlayerOutPos);
    f.field("PlayerInPos", PlayerInPos);
    f.field("crouchButton", crouchButton);
    f.op("jumpOut", &PlayerWindowController::jumpOut);
    f.op("jumpIn", &PlayerWindowController::jumpIn);
}

void PlayerWindowController::jump(Ref<SceneObject> cam, const char* camClip, Ref<SceneObject> down,
                                  Ref<SceneObject> up) {
    // Both callers repeat this test, so no spawn routine starts when nothing was hidden here.
    if (!player || !cam) return;
    if (vorla)
        if (auto* ai = vorla->getComponent<EnemyAIVorla>()) ai->seePlayer = false;
    player->setActive(false);
    cam->setActive(true);
    if (holeCollider) holeCollider->setActive(true);
    MyHelper::PlayAnim(window.get(), "WindowOpenClose");
    MyHelper::PlayAnim(cam.get(), camClip);
    if (down)
        if (auto* s = down->getComponent<backgroundSound>()) s->fadeDown = true;
    if (up)
        if (auto* s = up->getComponent<backgroundSound>()) s->fadeUp = true;
}

void PlayerWindowController::jumpOut() {
    jump(camIndoor, "CamInToOut", SoundOut, SoundIn);
    if (player && camIndoor) startRoutine(playerSpawnOutside());
}

void PlayerWindowController::jumpIn() {
    jump(camOutdoor, "CamOutToIn", SoundIn, SoundOut);
    if (player && camOutdoor) startRoutine(playerSpawnInside());
}

Routine PlayerWindowController::playerSpawnOutside() {
    // This is the time the camera clip gets: the camera goes off right after the wait, so a longer
    // clip would be cut short.
    co_await wait(2.1f);
    // The object may have gone during the wait.
    if (!player) co_return;
    // Position and facing are set while he is still inactive, so he never appears at the old
    // place.
    if (PlayerOutPos) player->setPosition(PlayerOutPos->position());
    player->setLocalEulerAngles({0, -180, 0});
    player->setActive(true);
    if (camIndoor) camIndoor->setActive(false);
    if (crouchButton) crouchButton->setActive(true);
    if (holeCollider) holeCollider->setActive(false);
}

Routine PlayerWindowController::playerSpawnInside() {
    // Same order as playerSpawnOutside(), with a shorter wait and the opposite facing: 0 degrees
    // instead of -180.
    co_await wait(1.75f);
    if (!player) co_return;
    if (PlayerInPos) player->setPosition(PlayerInPos->position());
    player->setLocalEulerAngles({0, 0, 0});
    player->setActive(true);
    if (camOutdoor) camOutdoor->setActive(false);
    if (crouchButton) crouchButton->setActive(true);
    if (holeCollider) holeCollider->setActive(false);
}
