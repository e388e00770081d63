/*
 * Plays one named clip as a positional one-shot at the holder's place; a name that yields no clip
 * stays silent.
 */
#include "audio/soundEffectsBeds.h"

#include "engine/audio.h"

using namespace eng;

void soundEffectsBeds::describe(Fields& f) {
    f.field("PCaught", PCaught);
    f.op("playerCaught", &soundEffectsBeds::playerCaught);
}

void soundEffectsBeds::playerCaught() {
    AudioModule& a = *engine().module<AudioModule>();
    if (auto clip = a.clip(PCaught)) a.playClipAtPoint(clip, object().position(), 1.0f);
}
