#pragma once
/// A curve of keys over one variable (time, progress): Hermite pieces between keys, flat before
/// the first key and after the last. Scene files hold it as one flat list of numbers, four per
/// key: time, value, in-slope, out-slope, keys in rising time.
#include <span>
#include <string>
#include <vector>

namespace eng {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inSlope = 0;   ///< slope arriving at the key from the left
    float outSlope = 0;  ///< slope leaving the key to the right
    bool operator==(const CurveKey&) const = default;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);

    /// The value at `t`; 0 for a curve without keys.
    float evaluate(float t) const;
    const std::vector<CurveKey>& keys() const { return m_keys; }
    bool empty() const { return m_keys.empty(); }
    bool operator==(const Curve&) const = default;

    /// Four numbers per key, as scene files hold it.
    std::vector<float> flat() const;
    /// The curve a flat list describes, or an error text (the list's length is not a multiple of
    /// four, a number is not finite, times do not rise) and no curve.
    static bool fromFlat(std::span<const float> flat, Curve& out, std::string& error);

private:
    std::vector<CurveKey> m_keys;
};

}  // namespace eng
