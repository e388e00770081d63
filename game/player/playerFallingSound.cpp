/*
 * Drives the volume of one wind sound from two flags. playerFalling starts the clip and sets both,
 * playerFallingNot clears only soundPlaying, and update() moves the volume each frame to match.
 */
#include "player/playerFallingSound.h"

#include "engine/audio_source.h"

using namespace eng;

void playerFallingSound::describe(Fields& f) {
    f.field("fallWindSound", fallWindSound);
    f.field("soundPlaying", soundPlaying);
    f.field("fadingSound", fadingSound);
    f.op("playerFalling", &playerFallingSound::playerFalling);
    f.op("playerFallingNot", &playerFallingSound::playerFallingNot);
}

void playerFallingSound::playerFalling() {
    if (soundPlaying) return;
    auto* src = getComponent<AudioSource>();
    if (!src) return;
    src->setClip(fallWindSound);
    src->play();
    soundPlaying = true;
    fadingSound = true;
}

void playerFallingSound::playerFallingNot() { soundPlaying = false; }

void playerFallingSound::update() {
    auto* src = getComponent<AudioSource>();
    if (!src) return;
    const float dt = deltaTime();
    if (!soundPlaying) {
        // Rates are per second: 2.0 empties a full volume in 0.5 s, 2.2 fills it from 0 in about
        // 0.45 s.
        src->setVolume(src->volume() - 2.0f * dt);
    } else if (fadingSound) {
        src->setVolume(src->volume() + 2.2f * dt);
        if (src->volume() >= 1.0f) fadingSound = false;
    }
}
