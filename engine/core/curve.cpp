/*
 * Evaluates a smooth curve through timed keys, using cubic Hermite pieces with a slope on each
 * side of a key. The constructor puts the keys in time order, which evaluate() relies on for its
 * search; flat() and fromFlat() convert to and from four floats per key.
 */
#include "engine/curve.h"

#include <algorithm>
#include <cmath>

namespace eng {

Curve::Curve(std::vector<CurveKey> keys) : m_keys(std::move(keys)) {
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

float Curve::evaluate(float t) const {
    if (m_keys.empty()) return 0.0f;
    if (!(t > m_keys.front().time)) return m_keys.front().value;  // also NaN
    if (t >= m_keys.back().time) return m_keys.back().value;
    // First key after t; the piece runs from the key before it.
    const auto hi =
        std::upper_bound(m_keys.begin(), m_keys.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
    const CurveKey& b = *hi;
    // t lies strictly between the first and last times here, so both neighbours exist.
    const CurveKey& a = *(hi - 1);
    const float span = b.time - a.time;
    if (!(span > 0)) return b.value;
    const float s = (t - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Slopes are per unit of time, so span scales them to the 0..1 range of s. Keys (0, 0) and (2,
    // 10) with zero slopes give s = 0.25 at t = 0.5 and a value of 1.5625.
    return h00 * a.value + h10 * span * a.outSlope + h01 * b.value + h11 * span * b.inSlope;
}

std::vector<float> Curve::flat() const {
    std::vector<float> out;
    out.reserve(m_keys.size() * 4);
    for (const CurveKey& k : m_keys) out.insert(out.end(), {k.time, k.value, k.inSlope, k.outSlope});
    return out;
}

bool Curve::fromFlat(std::span<const float> flat, Curve& out, std::string& error) {
    if (flat.size() % 4 != 0) {
        error =
            "a curve needs four numbers per key (time, value, in-slope, out-slope); got " + std::to_string(flat.size());
        return false;
    }
    std::vector<CurveKey> keys;
    for (size_t i = 0; i < flat.size(); i += 4) {
        const CurveKey k{flat[i], flat[i + 1], flat[i + 2], flat[i + 3]};
        if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.inSlope) ||
            !std::isfinite(k.outSlope)) {
            error = "key " + std::to_string(i / 4) + " of the curve is not finite";
            return false;
        }
        if (!keys.empty() && !(k.time > keys.back().time)) {
            error = "key " + std::to_string(i / 4) + " of the curve does not come after the one before it";
            return false;
        }
        keys.push_back(k);
    }
    // out is written only once every key has passed, so a failure leaves it unchanged. An empty
    // input gives an empty curve.
    out = Curve(std::move(keys));
    return true;
}

}  // namespace eng
