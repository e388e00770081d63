#pragma once
/// Sound clips: decoded PCM held as interleaved float samples in -1..1.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// A decoded sound. Loaded from WAV (PCM 8/16-bit or float32, mono or stereo) or made in code.
class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    const std::string& name() const { return m_name; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    /// Sample frames (one value per channel each).
    int64_t frames() const { return static_cast<int64_t>(m_samples.size()) / m_channels; }
    /// Length in seconds.
    double length() const { return static_cast<double>(frames()) / m_sampleRate; }
    /// Interleaved samples, frames() × channels() values.
    const std::vector<float>& samples() const { return m_samples; }

    /// Decodes WAV bytes. `label` names the source in log lines. Null (and one log line naming
    /// the label and the reason) when the data is not a WAV this engine reads.
    static std::shared_ptr<AudioClip> fromWav(std::string_view bytes, std::string name, const std::string& label);
    /// Reads and decodes a WAV file; null and a log line naming the file when it cannot.
    static std::shared_ptr<AudioClip> loadWav(const std::string& path, std::string name);
    /// A clip of `seconds` of silence (tests, placeholders).
    static std::shared_ptr<AudioClip> silence(std::string name, double seconds, int sampleRate = 8000);

private:
    std::string m_name;
    int m_sampleRate;
    int m_channels;
    std::vector<float> m_samples;
};

}  // namespace eng
