#include "enemy/VorlaFootstep.h"

#include "engine/audio_source.h"
#include "engine/random.h"

using namespace eng;

void VorlaFootstep::describe(Fields& f) {
    f.field("footstepVorla", footstepVorla);
    f.field("footstepGrusVorla", footstepGrusVorla);
    f.field("walkGrus", walkGrus);
    f.op("step", &VorlaFootstep::step);
}

void VorlaFootstep::step() {
    auto* source = getComponent<AudioSource>();
    const std::vector<std::string>& clips = walkGrus ? footstepGrusVorla : footstepVorla;
    if (!source || clips.empty()) return;
    const int i = engine().random().randomInt(0, static_cast<int>(clips.size()) - 1);
    source->playOneShot(clips[static_cast<size_t>(i)], 1.0f);
}
