#pragma once
// Captions for the sounds that carry meaning: her steps and where they are, doors, falls, the
// hunt. Shown while the stored setting "soundCaptions" is 1, each on the side of the screen its
// sound comes from, for a few seconds after the sound starts.
#include <set>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

/// One caption: its text and the side of the screen it goes to (-1 left, 0 centre, 1 right).
struct SoundCaption {
    std::string text;
    int side = 0;
};

/// The cue table: the caption for a voice of `clip` heard from `local` (the source's position
/// in the listener's frame: +x right, +y up, +z ahead; spatial false for sounds without a place).
/// Empty text for sounds that need none (the player's own steps, music, ambiences).
SoundCaption captionFor(const std::string& clip, const eng::Vec3& local, bool spatial);

/// The captions option on the settings page: a toggle stored as "soundCaptions" (1 on).
class CaptionsOnOff : public eng::Behaviour {
    ENGINE_COMPONENT(CaptionsOnOff)
public:
    eng::Ref<eng::Toggle> m_Toggle;

    void describe(eng::Fields& f) override;
    void start() override;
};

class soundCaptions : public eng::Behaviour {
    ENGINE_COMPONENT(soundCaptions)
public:
    eng::Ref<eng::SceneObject> captionLeft, captionCentre, captionRight;  // objects with a Text
    float showTime = 3;  // seconds a caption stays after its sound started

    void describe(eng::Fields& f) override;
    void update() override;

private:
    void show(const SoundCaption& c);
    std::set<uint32_t> m_seen;  // voices already captioned
    bool m_hunting = false;
    float m_left[3] = {0, 0, 0};  // time left per side
};
