/*
 * Records the game's mix by acting as the audio module's backend: voice events and mixes go on to
 * a loopback device, which is then asked for as many samples as the frame lasted, and these are
 * appended to the WAV. The count of samples written is also the clock of the cue list, so its
 * times are positions in the sound file. start() gives the recorder to the engine and keeps a
 * plain pointer to it, so finish() must run while the engine still holds it.
 */
#include "fivedays/audio_record.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_device.h"

namespace recordaudio {

namespace {

constexpr int kRate = 44100;

class Recorder : public eng::AudioBackend {
public:
    Recorder(std::unique_ptr<eng::OpenAlAudio> dev, std::FILE* f, std::string path)
        : m_dev(std::move(dev)), m_file(f), m_path(std::move(path)) {
        // The length is not known yet, so a 44-byte header with a data size of zero holds the
        // place until close() writes over it.
        writeHeader(0);
        m_cues = std::fopen((m_path + ".cues").c_str(), "w");  // what started when; best effort
    }
    ~Recorder() override { close(); }

    void voiceStarted(const eng::Voice& v) override {
        m_dev->voiceStarted(v);
        if (!m_cues || !v.clip) return;
        // where it is heard from: distance, the listener's right (+) or left (-), above or below
        const eng::Vec3 local = glm::inverse(m_listener.rotation) * (v.position - m_listener.position);
        std::fprintf(m_cues, "%8.2f  %-22s gain %.2f", static_cast<double>(m_samples) / 2.0 / kRate,
                     v.clip->name().c_str(), static_cast<double>(v.gain));
        if (v.spatialBlend > 0)
            std::fprintf(m_cues, "  %5.1f m  right %+5.1f  up %+5.1f  occluded %.2f",
                         static_cast<double>(glm::length(local)), static_cast<double>(local.x),
                         static_cast<double>(local.y), static_cast<double>(v.occlusion));
        std::fputc('\n', m_cues);
    }
    void voiceStopped(uint32_t id) override { m_dev->voiceStopped(id); }
    void update(const eng::AudioMix& mix) override {
        m_dev->update(mix);
        // Kept for voiceStarted(), which is given no listener and so measures from the pose of the
        // latest update.
        m_listener = mix.listener;
        // once a second, the level of each bed of sound (music and ambiences) as it is mixed
        const double now = static_cast<double>(m_samples) / 2.0 / kRate;
        if (m_cues && now >= m_nextLevels) {
            // Counted from now, not from the previous mark, so a long frame gives one line and not
            // a burst to catch up.
            m_nextLevels = now + 1.0;
            std::fprintf(m_cues, "%8.2f  levels:", now);
            // Gains up to 0.005 are left out, as two decimals would show them as 0.00.
            for (const eng::Voice& v : mix.voices)
                if (v.clip && !v.oneShot && v.loop && v.gain > 0.005f)
                    std::fprintf(m_cues, " %s %.2f", v.clip->name().c_str(), static_cast<double>(v.gain));
            std::fputc('\n', m_cues);
        }
        // this frame's share of samples; the fraction carries to the next frame
        m_owed += static_cast<double>(mix.realDt) * kRate;
        // With realDt 0.016, 705.6 frames are owed: 705 are rendered now, and the 0.6 left makes
        // 706.2 at the next update, so 706.
        const int frames = static_cast<int>(m_owed);
        if (frames <= 0 || !m_file) return;
        m_owed -= frames;
        m_buf.clear();
        m_dev->render(frames, m_buf);
        std::vector<int16_t> pcm(m_buf.size());
        // Clamped before scaling because 1.2 * 32767 = 39320 would not fit in 16 bits; 0.5 becomes
        // 16384.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(m_buf[i], -1.0f, 1.0f) * 32767.0f));
        if (std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), m_file) != pcm.size()) m_failed = true;
        m_samples += pcm.size();
    }

    // Runs from finish() and again from the destructor; the null checks make the second call only
    // return the first result.
    bool close() {
        if (m_cues) std::fclose(m_cues);
        m_cues = nullptr;
        if (!m_file) return !m_failed;
        std::fseek(m_file, 0, SEEK_SET);
        writeHeader(static_cast<uint32_t>(m_samples * sizeof(int16_t)));
        // Buffered samples may reach the disk only here, so a full disk can first show as a failed
        // fclose.
        if (std::fclose(m_file) != 0) m_failed = true;
        m_file = nullptr;
        if (m_failed) std::fprintf(stderr, "fivedays: --record-audio %s: could not be written\n", m_path.c_str());
        return !m_failed;
    }

private:
    void put(uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), m_file);
    }
    void writeHeader(uint32_t dataBytes) {
        std::fwrite("RIFF", 1, 4, m_file);
        // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
        put(36 + dataBytes, 4);
        std::fwrite("WAVEfmt ", 1, 8, m_file);
        put(16, 4);
        put(1, 2);  // PCM
        put(2, 2);  // stereo
        put(kRate, 4);
        put(kRate * 4, 4);
        put(4, 2);
        put(16, 2);
        std::fwrite("data", 1, 4, m_file);
        put(dataBytes, 4);
        if (std::ferror(m_file)) m_failed = true;
    }

    std::unique_ptr<eng::OpenAlAudio> m_dev;
    std::FILE* m_file;
    std::FILE* m_cues = nullptr;
    eng::ListenerPose m_listener;
    std::string m_path;
    std::vector<float> m_buf;
    double m_owed = 0, m_nextLevels = 0;
    // Counts single 16-bit values, two to a stereo frame: 88200 of them are one second and 176400
    // bytes.
    size_t m_samples = 0;
    bool m_failed = false;
};

Recorder* g_recorder = nullptr;

}  // namespace

bool start(eng::Engine& engine, const std::string& path) {
    setenv("ALSOFT_DRIVERS", "null", 0);  // the loopback needs no sound card
    auto dev = eng::OpenAlAudio::openLoopback(kRate);
    if (!dev) {
        std::fprintf(stderr, "fivedays: --record-audio %s: no OpenAL loopback device to record with\n", path.c_str());
        return false;
    }
    // Opened after the device because "wb" empties an existing file; with no device, an earlier
    // recording stays as it was.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "fivedays: --record-audio %s: cannot be opened for writing\n", path.c_str());
        return false;
    }
    auto rec = std::make_unique<Recorder>(std::move(dev), f, path);
    g_recorder = rec.get();
    engine.module<eng::AudioModule>()->setBackend(std::move(rec));
    return true;
}

bool finish(eng::Engine& /*engine*/) {
    if (!g_recorder) return true;
    const bool ok = g_recorder->close();
    g_recorder = nullptr;
    return ok;
}

}  // namespace recordaudio
