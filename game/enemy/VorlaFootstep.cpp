/*
 * Plays one random footstep clip per call. The gravel flag, set from outside, overrides the
 * surface lookup; without it, the floor below her decides between boards, stairs and grass.
 */
#include "enemy/VorlaFootstep.h"

#include "audio/floor_surface.h"
#include "engine/audio_source.h"
#include "engine/random.h"

using namespace eng;

void VorlaFootstep::describe(Fields& f) {
    f.field("footstepVorla", footstepVorla);
    f.field("footstepGrusVorla", footstepGrusVorla);
    f.field("footstepStairsVorla", footstepStairsVorla);
    f.field("footstepGrassVorla", footstepGrassVorla);
    f.field("walkGrus", walkGrus);
    f.op("step", &VorlaFootstep::step);
}

void VorlaFootstep::step() {
    auto* source = getComponent<AudioSource>();
    if (!source) return;
    // her feet are at the holder; look from a little above them
    const std::vector<std::string>& clips =
        walkGrus ? footstepGrusVorla
                 : stepClips(floorSurfaceBelow(engine(), object().position() + Vec3(0, 0.5f, 0)), footstepVorla,
                             footstepStairsVorla, footstepGrassVorla);
    // An empty list would make the upper bound below -1, so she steps silently instead.
    if (clips.empty()) return;
    const int i = engine().random().randomInt(0, static_cast<int>(clips.size()) - 1);
    source->playOneShot(clips[static_cast<size_t>(i)], 1.0f);
}
