#pragma once
/// The audio module: clip cache, the list of playing voices, the listener, pause-all and master
/// volume. Voices advance in real time in the late step (phase 6), whatever the time scale. A
/// mixing backend (the null mixer headless, an OpenAL device on desktop) reads the voice list.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/engine.h"

namespace eng {

class AudioSource;
class AudioListener;

/// How a 3D voice gets quieter with distance.
enum class RollOff { Logarithmic, Linear };

/// One sound being played: a source's main clip, one of its one-shots, or a point one-shot.
/// The module owns these; backends only read them.
struct Voice {
    uint32_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    Ref<AudioSource> source;
    bool oneShot = false;
    double time = 0;          // seconds into the clip
    float volumeScale = 1;    // one-shot scale (1 for the main clip)
    uint64_t startFrame = 0;  // frame in which it started; it first advances in a later frame
    // Copied from the source each late step, so a backend never touches components.
    bool loop = false;
    bool paused = false;  // the source's pause (pause-all is AudioMix::paused)
    float pitch = 1;
    float spatialBlend = 0;  // 0 = 2D, 1 = fully 3D
    float minDistance = 1, maxDistance = 500;
    RollOff rollOff = RollOff::Logarithmic;
    Vec3 position{0};
    /// 0 (a clear line to the listener) .. 1 (shut off behind walls or doors); 3D voices only.
    float occlusion = 0;
    /// Final loudness 0..1: volume × scale × mute × master × distance roll-off (blended) ×
    /// the occlusion loss (1 − kOcclusionLoss × occlusion, blended).
    float gain = 0;
};

/// How much of a voice's level a full occlusion takes away, and how much of its highs
/// (a backend's low-pass gain at high frequencies is 1 − kOcclusionHighLoss × occlusion).
constexpr float kOcclusionLoss = 0.6f;
constexpr float kOcclusionHighLoss = 0.9f;

/// The house's acoustics as the audio module asks for them: what stands between a source and
/// the listener, and how big the space around the listener is. The simulation answers from the
/// physics world (`installSimModules`); without one nothing is occluded and the room is small.
class AcousticsQuery {
public:
    virtual ~AcousticsQuery() = default;
    /// 0 (open) .. 1 (fully shut off) for a sound at `source` played by `sourceObject`.
    virtual float occlusion(const Vec3& listener, const Vec3& source, const SceneObject* sourceObject) = 0;
    /// 0 (a closet) .. 1 (a hall, or outdoors) around the listener.
    virtual float roomSize(const Vec3& listener) = 0;
};

/// Where the listener is this frame (identity at the origin when the scene has none).
struct ListenerPose {
    Vec3 position{0};
    Quat rotation = identityQuat();
    bool present = false;
};

/// What a backend gets each late step, after the module advanced the voices.
struct AudioMix {
    const std::vector<Voice>& voices;
    ListenerPose listener;
    float masterVolume;
    bool paused;  // pause-all
    float realDt;
    float roomSize = 0;  // 0 (a closet) .. 1 (a hall or outdoors) around the listener
};

/// A mixing device. It is told when voices start and stop and reads the whole list each frame.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void voiceStarted(const Voice& v) = 0;
    virtual void voiceStopped(uint32_t id) = 0;
    virtual void update(const AudioMix& mix) = 0;
};

/// Mixes nothing; mirrors the voice state it is given so tests can compare it with the module.
class NullAudioBackend : public AudioBackend {
public:
    struct Mirror {
        std::string clip;
        double time = 0;
        float gain = 0;
        bool oneShot = false;
    };
    void voiceStarted(const Voice& v) override;
    void voiceStopped(uint32_t id) override { m_voices.erase(id); }
    void update(const AudioMix& mix) override;
    const std::map<uint32_t, Mirror>& voices() const { return m_voices; }
    uint64_t updates() const { return m_updates; }

private:
    std::map<uint32_t, Mirror> m_voices;
    uint64_t m_updates = 0;
};

class AudioModule : public EngineModule {
public:
    /// Sound folders default to <content>/sounds, then the build's generated sounds.
    explicit AudioModule(Engine& e);
    ~AudioModule() override;

    // --- clips ---
    /// Folders searched in order for NAME.wav. Default: <content>/sounds, then the build's
    /// generated sounds folder.
    void setSoundFolders(std::vector<std::string> folders);
    const std::vector<std::string>& soundFolders() const { return m_folders; }
    /// A clip by name, loaded once and cached (a missing or broken one is logged once, null).
    std::shared_ptr<AudioClip> clip(std::string_view name);
    /// Adds a clip made in code under its name (replaces a cached one).
    void addClip(std::shared_ptr<AudioClip> clip);

    // --- global state (survives scene loads) ---
    /// Pause-all: every voice holds its place until unpaused. Time scale does not pause sound.
    void setPaused(bool paused) { m_paused = paused; }
    bool paused() const { return m_paused; }
    /// Clamped to 0..1.
    void setMasterVolume(float v);
    float masterVolume() const { return m_master; }

    /// Plays `clip` once at `position` from a temporary fully 3D object ("One shot audio",
    /// logarithmic roll-off, 1 m to 500 m) that is destroyed when the clip ends. Returns it.
    SceneObject* playClipAtPoint(std::shared_ptr<const AudioClip> clip, const Vec3& position, float volume = 1);

    // --- what backends and tests read ---
    const std::vector<Voice>& voices() const { return m_voices; }
    const ListenerPose& listener() const { return m_listener; }
    /// The listener in use: the first enabled listener on an active object, in enable order.
    AudioListener* activeListener() const;
    void setBackend(std::unique_ptr<AudioBackend> backend);
    /// Who answers occlusion and room size (null: nobody; nothing is occluded).
    void setAcoustics(std::unique_ptr<AcousticsQuery> query) { m_acoustics = std::move(query); }
    AcousticsQuery* acoustics() const { return m_acoustics.get(); }
    /// The room size of the last late step.
    float roomSize() const { return m_roomSize; }
    AudioBackend& backend() { return *m_backend; }
    /// Loudness of a fully 3D voice at `distance` (0..1, before volume and blend).
    static float rollOffGain(RollOff mode, float distance, float minDistance, float maxDistance);

    // --- used by AudioSource / AudioListener ---
    uint32_t startVoice(AudioSource& src, std::shared_ptr<const AudioClip> clip, bool oneShot, float scale);
    void stopVoices(const AudioSource& src, bool mainOnly = false);
    const Voice* mainVoice(const AudioSource& src) const;
    Voice* mainVoice(const AudioSource& src);
    size_t oneShotCount(const AudioSource& src) const;
    void listenerEnabled(AudioListener& l);
    void listenerDisabled(AudioListener& l);

    // --- engine hooks ---
    void lateStep(float scaledDt, float realDt) override;
    void hashState(uint64_t& h) const override;

private:
    void removeVoiceAt(size_t i);
    void refreshVoice(Voice& v, const ListenerPose& l) const;

    Engine* m_engine = nullptr;
    std::vector<std::string> m_folders;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> m_clips;  // null = known missing
    std::vector<Voice> m_voices;
    uint32_t m_nextVoiceId = 1;
    bool m_paused = false;
    float m_master = 1;
    ListenerPose m_listener;
    std::vector<Ref<AudioListener>> m_listeners;  // enabled ones, in enable order
    bool m_warnedListeners = false;
    std::vector<Ref<SceneObject>> m_pointObjects;
    std::unique_ptr<AudioBackend> m_backend;
    std::unique_ptr<AcousticsQuery> m_acoustics;
    float m_roomSize = 0;
    // Where and when the room was last measured: the listener must move half a metre, or a
    // second pass (a door shuts), before its nine rays are cast again.
    Vec3 m_roomMeasuredAt{0};
    double m_roomAge = 0;
    bool m_roomMeasured = false;
};

}  // namespace eng
