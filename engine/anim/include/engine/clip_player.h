#pragma once
/// ClipPlayer: plays a fixed, ordered list of clips on its object, with cross-fades, per-clip
/// speed, time, weight and wrap mode. Sampled in phase 6 with the scaled frame time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim_clip.h"
#include "engine/animation_module.h"

namespace eng {

class PoseMixer;

/// The playing state of one clip of a player.
class ClipState {
public:
    /// Playback rate; negative plays backwards.
    float speed = 1;
    /// Seconds into the clip, unwrapped (a loop keeps counting past its length).
    float time = 0;
    /// Blend weight; cross-fades move it, play() sets it to 1.
    float weight = 0;
    /// Playing. Setting it directly starts or stops the clip without touching its time.
    bool enabled = false;
    /// Starts as the clip's own wrap mode.
    WrapMode wrapMode = WrapMode::Once;

    const std::string& name() const { return m_clip->name; }
    float length() const { return m_clip->length; }
    float normalizedTime() const { return m_clip->length > 0 ? time / m_clip->length : 0; }
    void setNormalizedTime(float t) { time = t * m_clip->length; }
    const AnimationClip& clip() const { return *m_clip; }

private:
    friend class ClipPlayer;
    std::shared_ptr<const AnimationClip> m_clip;
    int m_binding = -1;
    float m_fadeFrom = 0;  // weight when the running cross-fade began
};

class ClipPlayer : public AnimationDriver {
    ENGINE_COMPONENT(ClipPlayer)
public:
    ClipPlayer();
    ~ClipPlayer() override;

    /// Clip names from the library, in order (scene field "clips").
    std::vector<std::string> clips;
    /// Played when the component is enabled if playAutomatically (scene field "clip").
    std::string defaultClip;
    bool playAutomatically = true;

    void describe(Fields& f) override;
    void onEnable() override;

    /// Appends a clip (built in code or from the library) after the named ones.
    void addClip(std::shared_ptr<const AnimationClip> clip);

    /// Plays `name` at full weight and stops the others. A clip already playing keeps its time; a
    /// stopped one starts at time 0 whatever its speed. False (nothing happens) for a clip the
    /// player does not hold.
    bool play(std::string_view name);
    /// Fades `name` in over `fade` seconds and the others out (weights keep summing to 1). A clip
    /// already playing keeps its time. With nothing else playing it starts at full weight.
    bool crossFade(std::string_view name, float fade = 0.3f);
    /// Stops and rewinds one clip (the pose stays as it is).
    void stop(std::string_view name);
    void stop();
    /// True from the play call, also while fading out, until a once-clip crosses its end.
    bool isPlaying(std::string_view name) const;
    bool isPlaying() const;

    /// The state of a held clip, or null.
    ClipState* find(std::string_view name);
    /// The state of a held clip; for any other name a scratch state that affects nothing.
    ClipState& state(std::string_view name);
    /// Clips in order: named ones first, then added ones.
    size_t clipCount() const;
    ClipState& stateAt(size_t i);
    const std::string& clipName(size_t i) const;
    /// The first held clip (in clip order) whose name contains `text`, or null; one look at
    /// the clip list for callers that name clips by a part of their name.
    const ClipState* findContaining(std::string_view text) const;

    /// Resolves curve targets again (after the object's children changed).
    void rebind();
    void animate(float dt) override;

private:
    void sync() const;
    ClipState* lookup(std::string_view name) const;
    void stopState(ClipState& s);

    mutable std::vector<std::unique_ptr<ClipState>> m_states;
    mutable std::vector<std::string> m_syncedNames;  // `clips` as last synchronised
    mutable size_t m_namedCount = 0;
    std::vector<std::shared_ptr<const AnimationClip>> m_added;
    std::unique_ptr<PoseMixer> m_mixer;
    ClipState m_scratch;
    mutable std::vector<std::string> m_warned;
    ClipState* m_fadeTarget = nullptr;
    float m_fadeDuration = 0, m_fadeElapsed = 0;
};

}  // namespace eng
