#pragma once
/// The sound device: OpenAL Soft playing the audio module's voices. The module computes each
/// voice's loudness (volume, master, distance roll-off); the device only places 3D voices around
/// the listener for panning, so its own distance model is off.
#include <memory>
#include <vector>

#include "engine/audio.h"

namespace eng {

class OpenAlAudio : public AudioBackend {
public:
    struct Impl;
    explicit OpenAlAudio(std::unique_ptr<Impl> impl);
    ~OpenAlAudio() override;

    /// The default output device; null and one log line when none opens.
    static std::unique_ptr<OpenAlAudio> openDevice();
    /// A loopback device (ALC_SOFT_loopback) mixing stereo float at `sampleRate` into memory
    /// with render(); null and a log line when the extension is missing.
    static std::unique_ptr<OpenAlAudio> openLoopback(int sampleRate = 44100);

    void voiceStarted(const Voice& v) override;
    void voiceStopped(uint32_t id) override;
    void update(const AudioMix& mix) override;

    /// Loopback only: mixes `frames` stereo frames (left, right interleaved) and appends them.
    void render(int frames, std::vector<float>& out);
    bool isLoopback() const;
    /// Voices with a device source right now.
    size_t sourceCount() const;

private:
    std::unique_ptr<Impl> m;
};

/// Puts the OpenAL device on the engine's audio module; keeps the null mixer (one log line)
/// when no device opens. True when a device is in use.
bool installAudioDevice(Engine& engine);

}  // namespace eng
