/*
 * Puts the startText clip on the AudioSource of the same object and plays it; without a source the
 * call does nothing.
 */
#include "audio/SoundEffectsPlayerInBed.h"

#include "engine/audio_source.h"

using namespace eng;

void SoundEffectsPlayerInBed::describe(Fields& f) {
    f.field("startText", startText);
    f.op("startTextSound", &SoundEffectsPlayerInBed::startTextSound);
}

void SoundEffectsPlayerInBed::startTextSound() {
    auto* src = getComponent<AudioSource>();
    if (!src) return;
    src->setClip(startText);
    src->play();
}
