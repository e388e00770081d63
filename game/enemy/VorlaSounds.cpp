#include "enemy/VorlaSounds.h"

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/random.h"

using namespace eng;

void VorlaSounds::describe(Fields& f) {
    f.field("Glaugh", Glaugh);
    f.field("skratt", skratt);
    f.op("startVorlaSound", &VorlaSounds::startVorlaSound);
    f.op("vorlaSkrattar", &VorlaSounds::vorlaSkrattar);
}

void VorlaSounds::startVorlaSound() {
    auto* source = getComponent<AudioSource>();
    if (!source || Glaugh.empty()) return;
    const int i = engine().random().randomInt(0, static_cast<int>(Glaugh.size()) - 1);
    source->setClip(Glaugh[static_cast<size_t>(i)]);
    source->play();
}

void VorlaSounds::vorlaSkrattar() {
    AudioModule& a = *engine().module<AudioModule>();
    auto clip = a.clip(skratt);
    if (!clip) return;  // an unset or missing clip plays nothing
    // The voice object rides on her, so its position is hers.
    a.playClipAtPoint(clip, object().position(), 1.0f);
}
