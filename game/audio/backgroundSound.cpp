/*
 * Runs the two fades on the object's AudioSource at 0.3 volume per second and plays the click on
 * that same source. Other code only raises a flag; update() lowers it when the limit is reached.
 */
#include "audio/backgroundSound.h"

#include "engine/audio_source.h"

using namespace eng;

void backgroundSound::describe(Fields& f) {
    f.field("fadeUp", fadeUp);
    f.field("fadeDown", fadeDown);
    f.field("knappLjud", knappLjud);
    f.op("buttonClick", &backgroundSound::buttonClick);
}

void backgroundSound::update() {
    auto* src = getComponent<AudioSource>();
    if (!src) return;
    const float dt = deltaTime();
    if (fadeUp) {
        src->setVolume(src->volume() + dt * 0.3f);
        // Overshoot is pulled back to 0.5. From silence that takes about 1.7 s; a source already
        // louder drops to 0.5 at once.
        if (src->volume() > 0.5f) {
            fadeUp = false;
            src->setVolume(0.5f);
        }
    }
    if (fadeDown) {
        src->setVolume(src->volume() - dt * 0.3f);
        if (src->volume() <= 0.0f) {
            fadeDown = false;
            src->setVolume(0.0f);
        }
    }
    // While a fade-up runs, a fade-down request is dropped (after one frame of both).
    if (fadeUp) fadeDown = false;
}

void backgroundSound::buttonClick() {
    if (auto* src = getComponent<AudioSource>()) src->playOneShot(knappLjud, 1.0f);
}
