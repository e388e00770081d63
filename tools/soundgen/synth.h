#pragma once
// Small deterministic DSP kit for soundgen's recipes: noise, biquads, modal resonators, plucked
// strings, a formant voice and a room reverb. Buffers are mono floats at one sample rate.
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

using Buf = std::vector<float>;

constexpr double kPi = 3.14159265358979323846;

/// xorshift noise; the same seed writes the same bytes on every machine.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed | 1u) {}
    /// -1..1
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<double>(s) / 2147483648.0 - 1.0;
    }
    /// 0..1
    double uni() { return (next() + 1) * 0.5; }
    double range(double a, double b) { return a + (b - a) * uni(); }
};

uint32_t seedOf(const std::string& name);

/// RBJ biquad; `process` runs in place.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    static Biquad lowpass(double f, double q, double rate);
    static Biquad highpass(double f, double q, double rate);
    static Biquad bandpass(double f, double q, double rate);  // 0 dB peak
    double step(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void process(Buf& b) {
        for (float& v : b) v = static_cast<float>(step(v));
    }
};

/// One decaying mode of a struck body: frequency (Hz), time to fall 60 dB (s), gain.
struct Mode {
    double freq, t60, gain;
};

/// Runs `excite` through a bank of two-pole resonators (a struck or rubbed body).
Buf modal(const Buf& excite, const std::vector<Mode>& modes, double rate);

Buf silence(double seconds, double rate);
Buf noise(double seconds, double rate, Rng& rng);
/// Adds `src` × gain into `dst` starting at `at` seconds, growing `dst` as needed.
void mixAt(Buf& dst, const Buf& src, double at, double gain, double rate);
/// Multiplies by an attack/exponential-decay envelope (tau: seconds to fall by e).
void envAD(Buf& b, double attack, double tau, double rate);
/// Fades the last `seconds` to silence.
void fadeOut(Buf& b, double seconds, double rate);
void gain(Buf& b, double g);
/// Scales so the largest sample is `peak`.
void normalize(Buf& b, double peak);
/// A short noise click (the excitation of an impact), `seconds` long, low-passed at `bright` Hz.
Buf click(double seconds, double bright, double rate, Rng& rng);
/// Karplus-Strong plucked string.
Buf pluck(double freq, double seconds, double damping, double rate, Rng& rng);
/// Schroeder room: `size` 0 (closet) .. 1 (hall) sets delays and decay; `wet` 0..1. The tail
/// is appended (`tail` seconds) unless `wrap` folds it back onto the start (for loops).
void reverb(Buf& b, double size, double wet, double tail, double rate, bool wrap = false);
/// A voiced sound: a glottal pulse train at `pitch` (Hz, per sample) through formants.
struct Formant {
    double freq, q, gain;
};
Buf voice(const std::vector<double>& pitch, const std::vector<Formant>& formants, double breath, double rate, Rng& rng);

}  // namespace synth
