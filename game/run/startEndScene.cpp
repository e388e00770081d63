/*
 * Runs the endings after an escape, plus small helpers for time scale, cameras, music and keeping
 * an object across scenes. The end scene picks one of two coroutines from the stored teddy flag.
 * They set the stage and the timing, while update does the gradual work whenever they raise fog or
 * ilvaneFade. Both teddyInPlace and the difficulty come from stored settings, and the teddy flag
 * is put back to 0 once its ending or the car ending has played.
 */
#include "run/startEndScene.h"

#include <algorithm>

#include "core/MyHelper.h"
#include "core/difficulty.h"
#include "core/refs.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "engine/audio_source.h"
#include "engine/mesh_renderer.h"
#include "engine/settings_store.h"
#include "engine/render.h"
#include "ui/menu.h"
#include "ui/options.h"

using namespace eng;
using game::setActive;

namespace {

// Reads the stored difficulty on every call, so callers that wait in between keep the answer in a
// local.
bool practice(Engine& e) { return storedInt(e, keys::DiffData) == difficulty::Practice; }

}  // namespace

// --- the end scene ------------------------------------------------------------------------------

void startEndScene::describe(Fields& f) {
    f.field("blackScreen", blackScreen);
    f.field("fog", fog);
    f.field("vorla1", vorla1);
    f.field("vorla1Anim", vorla1Anim);
    f.field("vorla2", vorla2);
    f.field("vorla2Gone", vorla2Gone);
    f.field("vorla3Home", vorla3Home);
    f.field("VorlaGoneTeddy", VorlaGoneTeddy);
    f.field("teddy", teddy);
    f.field("cam1", cam1);
    f.field("cam2", cam2);
    f.field("vorlaAnim", vorlaAnim);
    f.field("soundEffects", soundEffects);
    f.field("ilvaneTexture", ilvaneTexture);
    f.field("fadeSpeed", fadeSpeed);
    f.field("ilvaneFade", ilvaneFade);
    f.field("theEndText1", theEndText1);
    f.field("theEndText2", theEndText2);
    f.op("startTheEnd1", &startEndScene::startTheEnd1);
    f.op("startTheEnd2", &startEndScene::startTheEnd2);
    f.op("readyToMainMenu", &startEndScene::readyToMainMenu);
}

// Only a stored value of exactly 1 leads to the teddy ending; any other value gives the one
// without.
void startEndScene::start() {
    if (storedInt(engine(), keys::teddyInPlace) == 1)
        startRoutine(startTheEnd2());
    else
        startRoutine(startTheEnd1());
}

// Does nothing until a routine raises a flag. Steps are scaled by the frame time, so the speed
// does not depend on the frame rate.
void startEndScene::update() {
    const float dt = engine().time().deltaTime;
    if (fog) {
        if (auto* r = engine().module<RenderModule>()) {
            FogSettings& s = r->settings().fog;
            // The far edge comes in 9 units per second: from 45 it reaches 0 in 5 seconds. There
            // it is clamped and the flag drops, which ends the work.
            s.end -= 9 * dt;
            if (s.end <= 0) {
                s.end = 0;
                fog = false;
            }
        } else {
            // With no render module there is nothing to move, so the request is dropped instead of
            // being tried again every frame.
            fog = false;
        }
    }
    // The ghost is made of several pieces: every renderer under it fades together.
    if (ilvaneFade && ilvaneTexture)
        for (MeshRenderer* rend : ilvaneTexture->getComponentsInChildren<MeshRenderer>(true)) {
            Color& c = rend->material(0).color;
            // With fadeSpeed 1 an opaque piece is gone in about 3.3 seconds. The flag stays up
            // afterwards, and the clamp holds alpha at 0.
            c.a = std::max(0.0f, c.a - 0.3f * fadeSpeed * dt);
        }
}

void startEndScene::blackTo(float alpha, float seconds) {
    if (blackScreen) blackScreen->crossFadeAlpha(alpha, seconds, false);
}

// No teddy: she stands by the road and watches him go; the camera pulls back into the fog.
Routine startEndScene::startTheEnd1() {
    // Read once, so the whole ending follows one branch even if the setting changes during the
    // waits.
    const bool home = practice(engine());
    if (home) {
        setActive(vorla1, false);
        setActive(vorla3Home, true);
        setActive(theEndText2, true);
    } else {
        setActive(vorla1, true);
        setActive(theEndText1, true);
    }
    setActive(cam1, true);
    setActive(vorla2, false);
    setActive(cam2, false);
    blackTo(0, 3);
    co_await wait(7);
    // On practice the fog stays where it is, here and in the teddy ending.
    if (!home) fog = true;
    co_await wait(2);
    if (!home) {
        MyHelper::PlayAnim(vorla1Anim.get(), "VorlaMoveCamera");
        MyHelper::PlayAnim(vorlaAnim.get(), "idle");
    }
    co_await wait(1);
    if (!home) {
        setActive(soundEffects, true);
    } else {
        // Practice holds the picture longer: black starts at 16 seconds instead of 10, and the
        // menu loads at 23 instead of 17.
        co_await wait(6);
    }
    blackTo(1, 3);
    co_await wait(7);
    readyToMainMenu();
}

// The teddy lies in the cradle: the ghost of the child is with her, and fades.
Routine startEndScene::startTheEnd2() {
    const bool home = practice(engine());
    setActive(vorla2, true);
    if (home) {
        setActive(VorlaGoneTeddy, true);
        setActive(vorla2Gone, false);
        setActive(teddy, false);
        setActive(vorla3Home, true);
        setActive(theEndText2, true);
    } else {
        setActive(theEndText1, true);
        setActive(VorlaGoneTeddy, false);
        setActive(teddy, true);
    }
    setActive(cam2, true);
    setActive(vorla1, false);
    setActive(cam1, false);
    blackTo(0, 3);
    co_await wait(7);
    // The ghost fades on every difficulty, unlike the fog.
    ilvaneFade = true;
    if (!home) fog = true;
    co_await wait(3);
    // start has already made its choice, so clearing the flag now affects only the next visit,
    // which gets the ending without the teddy.
    engine().settings().setInt(keys::teddyInPlace, 0);
    if (home) co_await wait(6);
    blackTo(1, 3);
    co_await wait(7);
    readyToMainMenu();
}

void startEndScene::readyToMainMenu() { game::loadSceneUnpaused(engine(), "Menu"); }

// --- the car ending -----------------------------------------------------------------------------

void theEndCarEscape::describe(Fields& f) {
    f.field("GameController", GameController);
    f.field("theEndText", theEndText);
    f.field("theEndTexture", theEndTexture);
    f.field("fadeTextSpeed", fadeTextSpeed);
    f.field("time", time);
    f.field("time2", time2);
    f.optional("theEndTexture");
}

void theEndCarEscape::start() { startRoutine(carEnding()); }

// With the default times the text shows after 2 seconds and the menu is asked for after 7.
Routine theEndCarEscape::carEnding() {
    co_await wait(time);
    setActive(theEndText, true);
    co_await wait(time2);
    if (auto* f = game::on<FetchAds>(GameController)) f->toMainMenu();
    // Follows the menu call with no wait between, and runs even when no FetchAds was found.
    engine().settings().setInt(keys::teddyInPlace, 0);
}

// --- cinematic helpers --------------------------------------------------------------------------

void SlowMotion::start() { engine().setTimeScale(0.4f); }

void StartTrailer::describe(Fields& f) {
    f.field("Cam1", Cam1);
    f.field("Cam2", Cam2);
}

void StartTrailer::start() {
    // Waits count game time, so the 5 seconds in cut last about 38 real seconds at this scale.
    engine().setTimeScale(0.13f);
    startRoutine(cut());
}

Routine StartTrailer::cut() {
    co_await wait(5);
    engine().setTimeScale(1);
    // The second camera goes on before the first goes off, so one of them is on throughout the
    // switch.
    setActive(Cam2, true);
    setActive(Cam1, false);
}

void playEndMusic::describe(Fields& f) { f.op("play", &playEndMusic::play); }

// Looks for the sound on its own object at each call and stays silent if there is none.
void playEndMusic::play() {
    if (auto* s = object().getComponent<AudioSource>()) s->play();
}

// Only a copy already marked as kept alive counts as the keeper. The first one to wake finds none
// and marks itself; one that wakes later finds it and goes.
void gameOverScenes::awake() {
    for (gameOverScenes* other : engine().findObjectsOfType<gameOverScenes>())
        if (other != this && other->object().isKeptAlive()) {
            // The return matters: without it the copy being destroyed would go on to be marked as
            // kept.
            engine().destroy(object());
            return;
        }
    engine().keepAlive(object());
}
