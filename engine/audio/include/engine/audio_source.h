#pragma once
/// Components that make and hear sound.
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/component.h"

namespace eng {

/// Plays a clip (by name from the sound folders, or set in code) and one-shots on top of it.
/// Activating its object starts a play-on-awake source; deactivating the object or disabling
/// the source stops and rewinds it, one-shots included.
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
public:
    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    /// The clip; resolved by name from the audio module on first use.
    std::shared_ptr<const AudioClip> clip();
    const std::string& clipName() const { return m_clipName; }
    /// Sets the clip by name; a different clip stops the one playing.
    void setClip(std::string name);
    void setClip(std::shared_ptr<const AudioClip> c);

    float volume() const;
    void setVolume(float v) { m_volume = v; }  // read back clamped to 0..1
    float pitch() const { return m_pitch; }
    /// Playback rate; negative values play at rate 0 (held).
    void setPitch(float p) { m_pitch = p; }
    bool loop() const { return m_loop; }
    void setLoop(bool l) { m_loop = l; }
    bool playOnAwake() const { return m_playOnAwake; }
    void setPlayOnAwake(bool b) { m_playOnAwake = b; }
    bool mute() const { return m_mute; }
    void setMute(bool m) { m_mute = m; }
    /// 0 = 2D (no distance effect), 1 = fully 3D; clamped to 0..1.
    float spatialBlend() const;
    void setSpatialBlend(float b) { m_spatialBlend = b; }
    float minDistance() const;
    void setMinDistance(float d) { m_minDistance = d; }
    float maxDistance() const;
    void setMaxDistance(float d) { m_maxDistance = d; }
    RollOff rollOff() const { return m_rollOff; }
    void setRollOff(RollOff r) { m_rollOff = r; }

    /// Plays the clip from 0, also when it is already playing or paused.
    void play();
    /// Plays `clip` on top of whatever plays, at volume × `volumeScale`; several overlap.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);
    void playOneShot(std::string_view clipName, float volumeScale = 1);
    /// Stops the clip and every one-shot and rewinds to 0.
    void stop();
    /// Holds the clip and the one-shots where they are; unpause() goes on from there.
    void pause();
    void unpause();
    bool isPaused() const { return m_paused; }
    /// The main clip is playing (started, not ended, not paused by this source).
    bool isPlaying() const;
    /// Seconds into the main clip; 0 when stopped.
    double time() const;
    void setTime(double t);
    size_t oneShotCount() const;

private:
    AudioModule* module() const;

    std::string m_clipName;
    std::shared_ptr<const AudioClip> m_clip;
    std::string m_resolvedName;  // the name m_clip was resolved from
    float m_volume = 1;
    float m_pitch = 1;
    bool m_loop = false;
    bool m_playOnAwake = true;
    bool m_mute = false;
    float m_spatialBlend = 0;
    float m_minDistance = 1;
    float m_maxDistance = 500;
    RollOff m_rollOff = RollOff::Logarithmic;
    bool m_paused = false;
};

/// Where sound is heard from; put on the active listening camera. With several enabled the
/// first one enabled is used (and a line is logged).
class AudioListener : public Component {
    ENGINE_COMPONENT(AudioListener)
public:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
