/*
 * Holds sound as interleaved float samples and builds it from WAV bytes, a WAV file or a length of
 * silence. loadWav reads the file and passes its bytes to fromWav, which walks the chunks, checks
 * the format and converts the samples to the range -1 to 1. Both log the reason and return null on
 * failure, so callers must test the result. Every successful path ends in the constructor, which
 * enforces whole frames.
 */
#include "engine/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace eng {

// Raising the channel count to at least 1 keeps the modulo below from dividing by zero. Seven
// samples in stereo are cut to six.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : m_name(std::move(name)),
      m_sampleRate(std::max(1, sampleRate)),
      m_channels(std::max(1, channels)),
      m_samples(std::move(samples)) {
    // Drop a trailing partial frame so frames() × channels() is the sample count.
    m_samples.resize(m_samples.size() - m_samples.size() % static_cast<size_t>(m_channels));
}

namespace {

// Assembles the value lowest byte first, whatever the host's byte order. Nothing is checked here:
// the caller must know that four bytes exist at that offset. The top byte is made unsigned before
// the shift because it could overflow an int.
uint32_t readU32(std::string_view b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t readU16(std::string_view b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Format tags as read from the fmt chunk; the extensible one says that the real tag is further on
// in the chunk.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

// Returns at the first data chunk, so whatever follows it is not read. The label only prefixes log
// messages, while the name goes into the clip.
std::shared_ptr<AudioClip> AudioClip::fromWav(std::string_view b, std::string name, const std::string& label) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        logError(label, ": cannot load sound: ", why);
        return nullptr;
    };
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
        return fail("header: not a RIFF/WAVE file");

    // Walk the chunks: "fmt " must come before "data"; others (LIST, fact, ...) are skipped.
    bool haveFmt = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t at = 12;
    // Eight bytes cover a chunk's id and size, so both reads below stay in bounds.
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const uint32_t size = readU32(b, at + 4);
        const size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) return fail("fmt chunk: shorter than 16 bytes");
            format = readU16(b, body);
            channels = readU16(b, body + 2);
            rate = readU32(b, body + 4);
            bits = readU16(b, body + 14);
            if (format == kFormatExtensible && size >= 40 && body + 26 <= b.size())
                format = readU16(b, body + 24);  // first two bytes of the sub-format GUID
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt) return fail("data chunk before fmt chunk");
            if (channels != 1 && channels != 2) return fail(concat("fmt.channels: ", channels, " (only 1 or 2)"));
            if (rate == 0 || rate > 384000) return fail(concat("fmt.sampleRate: ", rate));
            const bool pcm8 = format == kFormatPcm && bits == 8;
            const bool pcm16 = format == kFormatPcm && bits == 16;
            const bool f32 = format == kFormatFloat && bits == 32;
            if (!pcm8 && !pcm16 && !f32)
                return fail(concat("fmt.format: ", format, " with ", bits, " bits (PCM 8/16 or float 32 only)"));
            // The check above leaves only 8, 16 or 32 bits, so frameBytes cannot be zero when it
            // divides.
            const size_t bytesPer = bits / 8u;
            const size_t frameBytes = bytesPer * channels;
            if (body + size > b.size())
                return fail(concat("data chunk: truncated (", size, " bytes declared, ", b.size() - body, " present)"));
            // Counts whole frames: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, hence 4
            // samples.
            const size_t count = (size / frameBytes) * channels;
            std::vector<float> s(count);
            const auto* p = reinterpret_cast<const unsigned char*>(b.data() + body);
            for (size_t i = 0; i < count; ++i) {
                if (pcm8) {
                    // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 192
                    // becomes 0.5.
                    s[i] = (static_cast<float>(p[i]) - 128.0f) / 128.0f;
                } else if (pcm16) {
                    // The cast brings back the sign: 0x8000 turns into -32768 and then -1.
                    const int16_t v = static_cast<int16_t>(p[2 * i] | (p[2 * i + 1] << 8));
                    s[i] = static_cast<float>(v) / 32768.0f;
                } else {
                    float v;
                    // Copied bytewise because the data need not be aligned for a float.
                    std::memcpy(&v, p + 4 * i, 4);
                    s[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
                }
            }
            return std::make_shared<AudioClip>(std::move(name), static_cast<int>(rate), channels, std::move(s));
        }
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    // Also reached when a skipped chunk declares a size beyond the end of the bytes.
    return fail(haveFmt ? "data chunk: missing" : "fmt chunk: missing");
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::string& path, std::string name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError(path, ": cannot load sound: cannot open file");
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // fromWav takes only a view, so the bytes need an owner for the length of the call.
    const std::string bytes = ss.str();
    return fromWav(bytes, std::move(name), path);
}

std::shared_ptr<AudioClip> AudioClip::silence(std::string name, double seconds, int sampleRate) {
    // A negative length gives an empty clip; 0.5 seconds at 44100 Hz gives 22050 samples.
    const auto n = static_cast<size_t>(std::llround(std::max(0.0, seconds) * sampleRate));
    return std::make_shared<AudioClip>(std::move(name), sampleRate, 1, std::vector<float>(n, 0.0f));
}

}  // namespace eng
