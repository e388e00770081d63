#pragma once
/// Seeded random numbers that come out the same on every platform and standard library.
///
/// The generator is xoshiro128** (32-bit output) seeded through splitmix64. Ranges are mapped
/// with exact integer arithmetic, so a seed replays the same game on every machine.
#include <cstdint>

namespace eng {

class Random {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x5EED5EED5EED5EEDull;

    Random() { seed(kDefaultSeed); }
    explicit Random(std::uint64_t s) { seed(s); }

    /// Restarts the sequence; the same seed always gives the same sequence.
    void seed(std::uint64_t s) {
        std::uint64_t sm = s;
        for (int i = 0; i < 4; i += 2) {
            const std::uint64_t v = splitmix64(sm);
            state_[i] = static_cast<std::uint32_t>(v);
            state_[i + 1] = static_cast<std::uint32_t>(v >> 32);
        }
        // xoshiro must never run from an all-zero state.
        if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
    }

    /// Next raw 32 bits.
    std::uint32_t nextU32() {
        const std::uint32_t result = rotl(state_[1] * 5u, 7) * 9u;
        const std::uint32_t t = state_[1] << 9;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 11);
        return result;
    }

    /// Uniform integer in [lo, hi], both ends included. If lo > hi the ends are swapped.
    int randomInt(int lo, int hi) {
        if (lo > hi) {
            const int t = lo;
            lo = hi;
            hi = t;
        }
        const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1u;
        const std::int64_t offset = span > 0xFFFFFFFFull ? nextU32() : below(static_cast<std::uint32_t>(span));
        return static_cast<int>(static_cast<std::int64_t>(lo) + offset);
    }

    /// Uniform float in [lo, hi], both ends included (either order of the ends).
    float randomFloat(float lo, float hi) {
        const float v = lo + (hi - lo) * value01();
        const float mn = lo < hi ? lo : hi;
        const float mx = lo < hi ? hi : lo;
        // Rounding in the lerp can step one ulp outside the range.
        return v < mn ? mn : (v > mx ? mx : v);
    }

    /// Uniform float in [0, 1], both ends included.
    float value01() { return unitFromBits(nextU32()); }

    /// Maps raw bits onto [0, 1] on a grid of 2^24 - 1 steps: 0 gives 0.0, all ones gives 1.0.
    static constexpr float unitFromBits(std::uint32_t bits) { return static_cast<float>(bits >> 8) / 16777215.0f; }

    /// splitmix64 step: advances `x` and returns the mixed value (also handy for hashing seeds).
    static constexpr std::uint64_t splitmix64(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    static constexpr std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

    /// Unbiased value in [0, n), n >= 1 (Lemire's multiply-and-reject).
    std::uint32_t below(std::uint32_t n) {
        std::uint64_t m = static_cast<std::uint64_t>(nextU32()) * n;
        std::uint32_t low = static_cast<std::uint32_t>(m);
        if (low < n) {
            const std::uint32_t threshold = (0u - n) % n;
            while (low < threshold) {
                m = static_cast<std::uint64_t>(nextU32()) * n;
                low = static_cast<std::uint32_t>(m);
            }
        }
        return static_cast<std::uint32_t>(m >> 32);
    }

    std::uint32_t state_[4] = {};
};

}  // namespace eng
