/*
 * Builds and shapes mono sample buffers in plain loops. Noise, plucked strings and the
 * pulse-driven voice create sound; filters, resonators, envelopes and the room then shape it, some
 * in place and others into a new buffer. Times are in seconds and become sample counts through the
 * rate, which must be the same across calls on one buffer. Random draws come from the caller's
 * generator, so the order of calls that share it decides the samples each one gets.
 */
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth {

// FNV-1a over the bytes, relying on unsigned 32-bit wraparound. The cast to unsigned char keeps
// bytes above 127 from sign-extending where char is signed, which would change the seed between
// platforms.
uint32_t seedOf(const std::string& name) {
    uint32_t seed = 2166136261u;
    for (char c : name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    return seed;
}

namespace {
// Dividing through by a0 lets Biquad::step leave that coefficient out.
Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad q;
    q.b0 = b0 / a0;
    q.b1 = b1 / a0;
    q.b2 = b2 / a0;
    q.a1 = a1 / a0;
    q.a2 = a2 / a0;
    return q;
}
// Keeps a cutoff below Nyquist, where the filter formulas hold: at 48000 Hz the ceiling is 21600
// Hz.
double clampF(double f, double rate) { return std::clamp(f, 10.0, rate * 0.45); }
}  // namespace

Biquad Biquad::lowpass(double f, double q, double rate) {
    const double w = 2 * kPi * clampF(f, rate) / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
    return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::highpass(double f, double q, double rate) {
    const double w = 2 * kPi * clampF(f, rate) / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
    return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::bandpass(double f, double q, double rate) {
    const double w = 2 * kPi * clampF(f, rate) / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
    return make(a, 0, -a, 1 + a, -2 * c, 1 - a);
}

// Modes run in parallel on the same excitation and are summed. The output is exactly as long as
// the excitation, so a ring lasts only as far as the caller pads it with silence.
Buf modal(const Buf& excite, const std::vector<Mode>& modes, double rate) {
    Buf out(excite.size(), 0.0f);
    for (const Mode& m : modes) {
        if (m.freq >= rate * 0.45) continue;
        // For t60 = 0.5 s at 48000 Hz, r is 0.001^(1/24000), about 0.99971, so 24000 samples
        // multiply to 0.001.
        const double r = std::pow(0.001, 1.0 / (m.t60 * rate));  // radius giving -60 dB after t60
        const double w = 2 * kPi * m.freq / rate;
        const double c1 = 2 * r * std::cos(w), c2 = -r * r;
        const double norm = (1 - r) * 2;  // keeps modes of different damping comparable
        double y1 = 0, y2 = 0;
        for (size_t i = 0; i < excite.size(); ++i) {
            const double y = c1 * y1 + c2 * y2 + excite[i] * norm;
            y2 = y1;
            y1 = y;
            out[i] += static_cast<float>(y * m.gain);
        }
    }
    return out;
}

Buf silence(double seconds, double rate) { return Buf(static_cast<size_t>(std::max(0.0, seconds) * rate), 0.0f); }

Buf noise(double seconds, double rate, Rng& rng) {
    Buf b = silence(seconds, rate);
    for (float& v : b) v = static_cast<float>(rng.next());
    return b;
}

// A negative start is moved to 0, which shifts the whole source instead of trimming its beginning.
void mixAt(Buf& dst, const Buf& src, double at, double g, double rate) {
    const auto start = static_cast<size_t>(std::max(0.0, at) * rate);
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[start + i] += static_cast<float>(src[i] * g);
}

// Decay starts counting only once the attack ends, so the peak sits at the joint. A tau of 0 or
// less turns decay off.
void envAD(Buf& b, double attack, double tau, double rate) {
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double e = tau > 0 ? std::exp(-std::max(0.0, t - attack) / tau) : 1.0;
        if (attack > 0 && t < attack) e *= t / attack;
        b[i] = static_cast<float>(b[i] * e);
    }
}

// Walks backward from the last sample, which gets gain 0; with n = 4 the gains from the end are 0,
// 0.25, 0.5, 0.75. A fade longer than the buffer covers all of it.
void fadeOut(Buf& b, double seconds, double rate) {
    const auto n = std::min(b.size(), static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < n; ++i) b[b.size() - 1 - i] = static_cast<float>(b[b.size() - 1 - i] * (double(i) / n));
}

void gain(Buf& b, double g) {
    for (float& v : b) v = static_cast<float>(v * g);
}

void normalize(Buf& b, double peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::abs(v));
    // A silent buffer stays as it is instead of being divided by zero.
    if (m > 1e-9f) gain(b, peak / m);
}

Buf click(double seconds, double bright, double rate, Rng& rng) {
    Buf b = noise(seconds, rate, rng);
    Biquad lp = Biquad::lowpass(bright, 0.7, rate);
    lp.process(b);
    // With tau a quarter of the length, the level ends near e^-4, about 2%.
    envAD(b, 0.0005, seconds / 4, rate);
    return b;
}

Buf pluck(double freq, double seconds, double damping, double rate, Rng& rng) {
    // The loop length is a whole number of samples, so pitch is quantized: 440 Hz at 48000 Hz
    // gives 109. The minimum of 2 keeps p and q distinct.
    const auto period = static_cast<size_t>(std::max(2.0, rate / freq));
    std::vector<double> line(period);
    for (double& v : line) v = rng.next();
    Buf out = silence(seconds, rate);
    size_t p = 0;
    for (float& v : out) {
        const size_t q = (p + 1) % period;
        const double y = line[p];
        line[p] = damping * 0.5 * (line[p] + line[q]);
        v = static_cast<float>(y);
        p = q;
    }
    return out;
}

void reverb(Buf& b, double size, double wet, double tail, double rate, bool wrap) {
    const size_t n = b.size();
    // Must precede the copy into `in`, so that the combs have silent input to ring through.
    if (!wrap) b.resize(n + static_cast<size_t>(tail * rate), 0.0f);
    const std::array<double, 4> combMs = {29.7, 37.1, 41.1, 43.7};
    const std::array<double, 2> apMs = {5.0, 1.7};
    const double scale = 0.4 + 1.6 * size;
    const double decay = 0.3 + 2.2 * size;  // seconds to -60 dB
    Buf in = b;
    if (wrap) in.insert(in.end(), b.begin(), b.end());  // run twice so the tail of the end wraps on the start
    Buf acc(in.size(), 0.0f);
    for (double ms : combMs) {
        const auto d = static_cast<size_t>(ms * scale * rate / 1000);
        // At size 0.5 the first comb lasts 35.64 ms and decay is 1.4 s, giving about 0.84 per
        // trip.
        const double fb = std::pow(0.001, (ms * scale / 1000) / decay);
        std::vector<double> line(d, 0.0);
        size_t p = 0;
        double damp = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const double y = line[p];
            damp = damp * 0.3 + y * 0.7;  // walls absorb highs
            line[p] = in[i] + damp * fb;
            p = (p + 1) % d;
            acc[i] += static_cast<float>(y * 0.25);
        }
    }
    for (double ms : apMs) {
        const auto d = static_cast<size_t>(ms * rate / 1000);
        std::vector<double> line(d, 0.0);
        size_t p = 0;
        for (float& v : acc) {
            const double x = v, y = line[p];
            line[p] = x + y * 0.5;
            v = static_cast<float>(y - x * 0.5);
            p = (p + 1) % d;
        }
    }
    // When wrapping, the second pass is read, since it already carries the ringing from the end of
    // the first.
    const size_t off = wrap ? n : 0;
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(b[i] * (1 - wet * 0.5) + acc[i + off] * wet);
}

// The pitch vector also sets the length, one entry per output sample.
Buf voice(const std::vector<double>& pitch, const std::vector<Formant>& formants, double breath, double rate,
          Rng& rng) {
    Buf src(pitch.size(), 0.0f);
    double phase = 0;
    for (size_t i = 0; i < pitch.size(); ++i) {
        phase += pitch[i] / rate;
        // Subtracting keeps the fractional phase, so pulses don't drift; one step is enough while
        // pitch stays below the rate.
        if (phase >= 1) phase -= 1;
        // a glottal pulse: quick rise, slower fall, then closed
        const double g = phase < 0.4 ? std::sin(kPi * phase / 0.4) : 0.0;
        src[i] = static_cast<float>(g * g * (1 - breath) + rng.next() * breath * 0.6);
    }
    Buf out(src.size(), 0.0f);
    for (const Formant& f : formants) {
        // Each formant filters a fresh copy, so the bands add in parallel.
        Buf s = src;
        Biquad bp = Biquad::bandpass(f.freq, f.q, rate);
        bp.process(s);
        for (size_t i = 0; i < s.size(); ++i) out[i] += static_cast<float>(s[i] * f.gain);
    }
    return out;
}

}  // namespace synth
