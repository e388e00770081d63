/*
 * Connects trigger volumes and named operations to the game's audio. The trigger components first
 * test for the player, then raise flags, call a fade or switch an object on elsewhere; the rest
 * work through an AudioSource on their own object or through the audio module. A missing component
 * or source makes the step do nothing. Some effects reach past the object itself: the fog setting,
 * the module's pause and the stored music choice.
 */
#include "core/refs.h"
#include "audio/sound_players.h"

#include "audio/backgroundSound.h"
#include "audio/music_faders.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/physics.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "engine/render.h"
#include "engine/settings_store.h"

using namespace eng;

using game::isPlayer;
using game::on;

namespace {
// Raises request flags and leaves the fading itself to backgroundSound. The two sides are looked
// up separately, so one without the component does not keep the other from switching.
void switchAmbience(const Ref<SceneObject>& down, const Ref<SceneObject>& up) {
    if (auto* s = on<backgroundSound>(down)) s->fadeDown = true;
    if (auto* s = on<backgroundSound>(up)) s->fadeUp = true;
}
}  // namespace

void fadeBGsounds::describe(Fields& f) {
    f.field("Sound1", Sound1);
    f.field("Sound2", Sound2);
}
void fadeBGsounds::onTriggerEnter(Collider& other) {
    if (isPlayer(other)) switchAmbience(Sound1, Sound2);
}

void fadeBGsoundsBR::describe(Fields& f) {
    f.field("Sound1", Sound1);
    f.field("Sound2", Sound2);
    f.field("landSoundTrigger", landSoundTrigger);
}
void fadeBGsoundsBR::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    switchAmbience(Sound1, Sound2);
    if (landSoundTrigger) landSoundTrigger->setActive(true);
}

void TriggerNightSoundHigh::describe(Fields& f) { f.field("nightSoundHolder", nightSoundHolder); }
void TriggerNightSoundHigh::onTriggerEnter(Collider& other) {
    if (auto* n = on<FadeNightSound>(nightSoundHolder); n && isPlayer(other)) n->fadeUp();
}

void TriggerNightSoundLow::describe(Fields& f) { f.field("nightSoundHolder", nightSoundHolder); }
void TriggerNightSoundLow::onTriggerEnter(Collider& other) {
    if (auto* n = on<FadeNightSound>(nightSoundHolder); n && isPlayer(other)) n->fadeDown();
}

void triggerForestSound::describe(Fields& f) { f.field("soundHolder", soundHolder); }
void triggerForestSound::onTriggerEnter(Collider& other) {
    if (!isPlayer(other) || !soundHolder) return;
    soundHolder->setActive(true);
    // An earlier timer is not cancelled: entering at 0 s and again at 20 s switches the sound off
    // at 30 s, and the second timer repeats that at 50 s.
    startRoutine(SwitchOffLater());  // each entry starts its own
}
Routine triggerForestSound::SwitchOffLater() {
    co_await wait(30.0f);
    // Tested again, because the reference may have changed during the half minute of waiting.
    if (soundHolder) soundHolder->setActive(false);
}

void onlySound::describe(Fields& f) {
    f.field("ObjectLjud", ObjectLjud);
    f.looksUpTag("golv");
}
// Trigger and collision contacts both end here, so the floor sounds the same whether its collider
// is solid or a trigger. Other tags are ignored.
void onlySound::touched(const SceneObject& other) {
    if (!other.compareTag("golv")) return;
    if (auto* s = getComponent<AudioSource>()) s->playOneShot(ObjectLjud, 1.0f);
}
void onlySound::onTriggerEnter(Collider& other) { touched(other.object()); }
void onlySound::onCollisionEnter(const Collision& c) {
    // A collision may carry no object, so the pointer is checked before it is dereferenced.
    if (c.object) touched(*c.object);
}

void generatorSound::describe(Fields& f) {
    f.field("generatorStart", generatorStart);
    f.op("startGen", &generatorSound::startGen);
    f.op("runGen", &generatorSound::runGen);
    f.op("genTimer", &generatorSound::genTimer);
}
// The start clip plays at 0 s as a one-shot, and genTimer starts the source's own clip at 2 s.
// Calling runGen directly skips that wait.
void generatorSound::startGen() {
    if (auto* s = getComponent<AudioSource>()) s->playOneShot(generatorStart, 1.0f);
    startRoutine(genTimer());
}
Routine generatorSound::genTimer() {
    co_await wait(2.0f);
    runGen();
}
void generatorSound::runGen() {
    if (auto* s = getComponent<AudioSource>()) s->play();
}

void endSound::describe(Fields& f) {
    f.field("playerEnd", playerEnd);
    f.op("startEndSound", &endSound::startEndSound);
}
// The fog goes when this object starts, not when the end sound is requested. It is a shared render
// setting, so it stays off until something else turns it on.
void endSound::start() { engine().module<RenderModule>()->settings().fog.enabled = false; }
void endSound::startEndSound() {
    AudioModule& a = *engine().module<AudioModule>();
    if (auto clip = a.clip(playerEnd)) a.playClipAtPoint(clip, object().position(), 1.0f);
}

void StopAllSound::describe(Fields& f) {
    f.op("stopSounds", &StopAllSound::stopSounds);
    f.op("startSounds", &StopAllSound::startSounds);
}
void StopAllSound::stopSounds() { engine().module<AudioModule>()->setPaused(true); }
void StopAllSound::startSounds() { engine().module<AudioModule>()->setPaused(false); }

void PlayMusic::describe(Fields& f) {
    f.op("fadeUp", &PlayMusic::fadeUp);
    f.op("fadeDown", &PlayMusic::fadeDown);
    f.op("stopAudio", &PlayMusic::stopAudio);
}
void PlayMusic::start() {
    if (auto* s = getComponent<AudioSource>()) s->play();
}
// Makes one step per call, so the caller has to repeat it each frame. The rate is 0.2 per second:
// from 0 to 1 takes 5 s, or about 0.0033 per call at 60 frames a second.
void PlayMusic::fadeUp() {
    if (auto* s = getComponent<AudioSource>()) s->setVolume(s->volume() + deltaTime() * 0.2f);
}
void PlayMusic::fadeDown() {
    if (auto* s = getComponent<AudioSource>()) s->setVolume(s->volume() - deltaTime() * 0.2f);
}
void PlayMusic::stopAudio() {
    if (auto* s = getComponent<AudioSource>()) s->stop();
}

void soundEffects2::describe(Fields& f) {
    f.field("sword", sword);
    f.field("pain", pain);
    f.field("die", die);
    f.op("swordSwing", &soundEffects2::swordSwing);
    f.op("ilvanePain", &soundEffects2::ilvanePain);
    f.op("ilvaneDie", &soundEffects2::ilvaneDie);
}
void soundEffects2::start() {
    if (auto* s = getComponent<AudioSource>()) s->setClip(sword);
}
// Swing, pain and death share one source, and each request replaces the clip it holds before
// playing.
void soundEffects2::playClip(const std::string& clip) {
    if (auto* s = getComponent<AudioSource>()) {
        s->setClip(clip);
        s->play();
    }
}
void soundEffects2::swordSwing() { playClip(sword); }
void soundEffects2::ilvanePain() { playClip(pain); }
void soundEffects2::ilvaneDie() { playClip(die); }

void stopMusik::describe(Fields& f) {
    f.field("musicOnOff", musicOnOff);
    f.op("turnOn", &stopMusik::turnOn);
    f.op("turnOff", &stopMusik::turnOff);
}
void stopMusik::start() {
    // The stored value reads backwards: 0 means music on, and another value means off.
    musicOnOff = storedInt(engine(), keys::musikOnOff);
    auto* s = getComponent<AudioSource>();
    if (!s) return;
    if (musicOnOff == 0)
        s->play();
    else
        s->stop();
}
// The choice is stored before the source is touched, so it is kept even when this object has no
// AudioSource. The musicOnOff field keeps the value read at the start.
void stopMusik::turnOn() {
    engine().settings().setInt(keys::musikOnOff, 0);
    if (auto* s = getComponent<AudioSource>()) s->play();
}
void stopMusik::turnOff() {
    engine().settings().setInt(keys::musikOnOff, 1);
    if (auto* s = getComponent<AudioSource>()) s->stop();
}
