/*
 * Turns clip descriptions, read from JSON or given in code, into keyframe curves and timed events,
 * and computes a curve's value at a given time. A clip file goes through loadClipFile to
 * clipFromJson, where a short-lived reader fills the clip field by field. Clips built in code go
 * through addCurve and addEvent; addCurve shares its property parser with the reader. Both routes
 * sort keys and events by time, and evaluate depends on that because it finds the keys around a
 * time by binary search. Code that edits a curve's keys directly has to call sortKeys before
 * sampling.
 */
#include "engine/anim_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/json_lines.h"
#include "engine/log.h"

namespace eng {

// The match is exact and case-sensitive: "Loop" gives nullopt. A new mode needs a line here and in
// wrapModeName, so that names survive a round trip.
std::optional<WrapMode> wrapModeFromName(std::string_view name) {
    if (name == "once") return WrapMode::Once;
    if (name == "loop") return WrapMode::Loop;
    if (name == "pingPong") return WrapMode::PingPong;
    if (name == "clampForever") return WrapMode::ClampForever;
    return std::nullopt;
}

const char* wrapModeName(WrapMode m) {
    switch (m) {
        case WrapMode::Once: return "once";
        case WrapMode::Loop: return "loop";
        case WrapMode::PingPong: return "pingPong";
        case WrapMode::ClampForever: return "clampForever";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "once";
}

bool parseCurveProperty(std::string_view text, CurveProperty& out, std::string& component, std::string& field) {
    struct Named {
        const char* name;
        CurveProperty prop;
    };
    static constexpr Named kNamed[] = {
        {"localPosition.x", CurveProperty::PositionX}, {"localPosition.y", CurveProperty::PositionY},
        {"localPosition.z", CurveProperty::PositionZ}, {"localRotation.x", CurveProperty::RotationX},
        {"localRotation.y", CurveProperty::RotationY}, {"localRotation.z", CurveProperty::RotationZ},
        {"localScale.x", CurveProperty::ScaleX},       {"localScale.y", CurveProperty::ScaleY},
        {"localScale.z", CurveProperty::ScaleZ},       {"active", CurveProperty::Active},
    };
    // The fixed names are tried first because "localPosition.x" also has the shape of
    // "Type.field". On a match, `component` and `field` are left as they were.
    for (const Named& n : kNamed)
        if (text == n.name) {
            out = n.prop;
            return true;
        }
    const size_t dot = text.find('.');
    // Demands exactly one dot with text on both sides, so ".range", "Light." and "A.b.c" all fail.
    // The outputs are not written on failure.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= text.size() ||
        text.find('.', dot + 1) != std::string_view::npos)
        return false;
    const std::string_view type = text.substr(0, dot);
    // A transform name with an unknown axis, such as "localPosition.w", would otherwise pass as
    // field "w" of a component called "localPosition".
    if (type == "localPosition" || type == "localRotation" || type == "localScale") return false;
    out = CurveProperty::ComponentFloat;
    component = std::string(type);
    field = std::string(text.substr(dot + 1));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Curves
// ---------------------------------------------------------------------------------------------
namespace {

/// Automatic slope of key i: flat at the ends, through the neighbours inside.
float autoSlope(const std::vector<Keyframe>& k, size_t i) {
    // Also covers a curve with a single key, which has no neighbours.
    if (i == 0 || i + 1 >= k.size()) return 0.0f;
    const float dt = k[i + 1].time - k[i - 1].time;
    // Neighbours at the same time would divide by zero, so the slope is then flat. Example: for
    // keys (0, 0), (1, 5), (2, 4) the middle slope is (4 - 0) / (2 - 0) = 2; the key's own value
    // plays no part.
    return dt > 0 ? (k[i + 1].value - k[i - 1].value) / dt : 0.0f;
}

}  // namespace

float AnimationCurve::evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    // These two returns leave a finite t strictly between the first and last key times, so the
    // search below finds a key that has another before it, and i0 and i1 are both valid indices.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // First key after t; keys are few, a binary search keeps long curves cheap too.
    const auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    // When inner keys share a time, `a` is the last of them once t reaches it, which makes a jump:
    // with (1, 0) followed by (1, 5), t just below 1 heads for 0 and t = 1 gives 5.
    const size_t i1 = static_cast<size_t>(it - keys.begin());
    const size_t i0 = i1 - 1;
    const Keyframe& a = keys[i0];
    const Keyframe& b = keys[i1];
    // Holds the earlier key's value up to the next key's time, where the next value takes over at
    // once.
    if (property == CurveProperty::Active || interpolation == Interpolation::Constant) return a.value;
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float u = (t - a.time) / span;
    if (interpolation == Interpolation::Linear) return a.value + (b.value - a.value) * u;
    // Tangents are slopes per second, but the polynomial runs over u from 0 to 1, so they are
    // scaled by the span: a slope of 2 over a span of 0.5 s becomes 1.
    const float m0 = (std::isnan(a.outTangent) ? autoSlope(keys, i0) : a.outTangent) * span;
    const float m1 = (std::isnan(b.inTangent) ? autoSlope(keys, i1) : b.inTangent) * span;
    const float u2 = u * u, u3 = u2 * u;
    // Gives a.value at u = 0 and b.value at u = 1. Example: from 0 to 10 with flat tangents, u =
    // 0.25 weights b by -2 * 0.015625 + 3 * 0.0625 = 0.15625, so the result is 1.5625, where a
    // linear curve would give 2.5.
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value + (u3 - u2) * m1;
}

void AnimationCurve::sortKeys() {
    // Stability matters for keys at the same time: their given order decides which value a jump
    // leaves and which it arrives at.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& x, const Keyframe& y) { return x.time < y.time; });
}

// The keys may come in any order. The returned reference points into `curves`, so finish with it
// before adding another curve, which may move the elements.
AnimationCurve& AnimationClip::addCurve(std::string path, std::string_view property, std::vector<Keyframe> keys,
                                        Interpolation interp) {
    AnimationCurve c;
    c.path = std::move(path);
    if (!parseCurveProperty(property, c.property, c.componentType, c.fieldName))
        logWarn("clip '", name, "': unknown property '", property, "'");
    c.interpolation = interp;
    c.keys = std::move(keys);
    c.sortKeys();
    curves.push_back(std::move(c));
    return curves.back();
}

void AnimationClip::addEvent(float time, std::string op, std::optional<std::string> arg) {
    events.push_back({time, std::move(op), std::move(arg)});
    // Sorting on each call keeps the list ordered at every moment; events at the same time stay in
    // the order they were added.
    std::stable_sort(events.begin(), events.end(),
                     [](const ClipEvent& x, const ClipEvent& y) { return x.time < y.time; });
}

// ---------------------------------------------------------------------------------------------
// Clip files
//
// {
//   "length": 1.5,                 seconds, > 0
//   "wrap": "once",                once | loop | pingPong | clampForever
//   "curves": [
//     { "path": "Door/Handle", "property": "localRotation.y", "interpolation": "smooth",
//       "keys": [ [0, 0], [1.5, 90] ] }          [time, value] or [time, value, inTangent, outTangent]
//   ],
//   "events": [ { "time": 0.5, "op": "Creak", "arg": "door" } ]
// }
// ---------------------------------------------------------------------------------------------
namespace {

using json = nlohmann::json;

// Holds references only, so it must not outlive the document or the clip. Fields that are absent
// or rejected leave the clip's defaults in place.
struct ClipReader {
    const JsonDoc& doc;
    AnimationClip& clip;

    // `ptr` is the JSON pointer of the offending value, for example "/curves/0/keys/2"; doc.where
    // turns it into the location that opens the log line.
    void bad(const std::string& ptr, std::string_view field, std::string_view why) const {
        logWarn(doc.where(ptr), ": clip '", clip.name, "' field '", field, "': ", why);
    }

    // `out` may already be written when this returns false, so callers must drop it then. The
    // finite test catches numbers too large for a float, such as 1e39.
    bool number(const json& v, float& out) const {
        if (!v.is_number()) return false;
        out = v.get<float>();
        return std::isfinite(out);
    }

    void read() {
        const json& r = doc.root;
        if (!r.is_object()) {
            bad("", "(root)", "expected an object");
            return;
        }
        for (auto it = r.begin(); it != r.end(); ++it) {
            const std::string ptr = "/" + jsonPointerToken(it.key());
            if (it.key() == "length") {
                float len = 0;
                if (!number(*it, len) || len <= 0)
                    bad(ptr, "length", "expected a number > 0 (keeping 1)");
                else
                    clip.length = len;
            } else if (it.key() == "wrap") {
                // The type is checked first because get<std::string>() throws on a value that is
                // not a string.
                auto m = it->is_string() ? wrapModeFromName(it->get<std::string>()) : std::nullopt;
                if (!m)
                    bad(ptr, "wrap", "expected once, loop, pingPong or clampForever (keeping once)");
                else
                    clip.wrap = *m;
            } else if (it.key() == "curves") {
                if (!it->is_array()) {
                    bad(ptr, "curves", "expected an array");
                    continue;
                }
                // Each entry is judged alone, so a bad curve does not cost the clip its other
                // curves.
                for (size_t i = 0; i < it->size(); ++i) readCurve((*it)[i], ptr + "/" + std::to_string(i));
            } else if (it.key() == "events") {
                if (!it->is_array()) {
                    bad(ptr, "events", "expected an array");
                    continue;
                }
                for (size_t i = 0; i < it->size(); ++i) readEvent((*it)[i], ptr + "/" + std::to_string(i));
            } else if (it.key() != "name") {
                // "name" is accepted without a warning but not used: the clip's name comes from
                // the caller.
                bad(ptr, it.key(), "unknown field");
            }
        }
    }

    // Builds the curve in a local and adds it only if nothing essential failed. Reading goes on
    // after an error so that one load reports the curve's other mistakes too.
    void readCurve(const json& c, const std::string& ptr) {
        if (!c.is_object()) {
            bad(ptr, "curves", "expected an object (curve skipped)");
            return;
        }
        AnimationCurve curve;
        bool ok = true;
        bool haveProperty = false;
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string p = ptr + "/" + jsonPointerToken(it.key());
            const std::string& k = it.key();
            if (k == "path") {
                if (!it->is_string()) {
                    bad(p, "path", "expected a text (curve skipped)");
                    ok = false;
                } else {
                    curve.path = it->get<std::string>();
                }
            } else if (k == "property") {
                if (!it->is_string() ||
                    !parseCurveProperty(it->get<std::string>(), curve.property, curve.componentType, curve.fieldName)) {
                    bad(p, "property",
                        "expected localPosition.x|y|z, localRotation.x|y|z, localScale.x|y|z, active or "
                        "Component.field (curve skipped)");
                    ok = false;
                }
                // Set even for a bad value, so the "missing" message below does not follow the one
                // just logged.
                haveProperty = true;
            } else if (k == "interpolation") {
                // Unlike a bad path or property, a bad interpolation does not drop the curve,
                // since the smooth default still works.
                const std::string s = it->is_string() ? it->get<std::string>() : "";
                if (s == "smooth")
                    curve.interpolation = Interpolation::Smooth;
                else if (s == "linear")
                    curve.interpolation = Interpolation::Linear;
                else if (s == "constant")
                    curve.interpolation = Interpolation::Constant;
                else
                    bad(p, "interpolation", "expected smooth, linear or constant (keeping smooth)");
            } else if (k == "keys") {
                if (!it->is_array()) {
                    bad(p, "keys", "expected an array (curve skipped)");
                    ok = false;
                    continue;
                }
                for (size_t i = 0; i < it->size(); ++i) {
                    const json& key = (*it)[i];
                    const std::string kp = p + "/" + std::to_string(i);
                    Keyframe kf;
                    // The size is checked before any element is read. A key of two numbers keeps
                    // its NaN tangents, which evaluate treats as automatic; a key of three is
                    // rejected, as tangents come in pairs.
                    bool good = key.is_array() && (key.size() == 2 || key.size() == 4) && number(key[0], kf.time) &&
                                number(key[1], kf.value);
                    if (good && key.size() == 4) good = number(key[2], kf.inTangent) && number(key[3], kf.outTangent);
                    if (!good)
                        bad(kp, "keys", "expected [time, value] or [time, value, inTangent, outTangent] (key skipped)");
                    else
                        curve.keys.push_back(kf);
                }
            } else {
                bad(p, k, "unknown field");
            }
        }
        if (!haveProperty) {
            bad(ptr, "property", "missing (curve skipped)");
            ok = false;
        }
        // Also reached when every key was skipped as bad. Such a curve must not be kept, because
        // evaluate returns 0 without keys. Testing `ok` first avoids a second message for a curve
        // already dropped.
        if (ok && curve.keys.empty()) {
            bad(ptr, "keys", "no keys (curve skipped)");
            ok = false;
        }
        if (!ok) return;
        curve.sortKeys();
        clip.curves.push_back(std::move(curve));
    }

    // Follows the same plan as readCurve: a local event, all its errors logged, and added only
    // when complete.
    void readEvent(const json& e, const std::string& ptr) {
        if (!e.is_object()) {
            bad(ptr, "events", "expected an object (event skipped)");
            return;
        }
        ClipEvent ev;
        bool ok = true;
        bool haveTime = false, haveOp = false;
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string p = ptr + "/" + jsonPointerToken(it.key());
            const std::string& k = it.key();
            if (k == "time") {
                haveTime = true;
                if (!number(*it, ev.time)) {
                    bad(p, "time", "expected a number (event skipped)");
                    ok = false;
                }
            } else if (k == "op") {
                haveOp = true;
                if (!it->is_string() || it->get<std::string>().empty()) {
                    bad(p, "op", "expected an operation name (event skipped)");
                    ok = false;
                } else {
                    ev.op = it->get<std::string>();
                }
            } else if (k == "arg") {
                // A bad argument drops the whole event, so the operation is not called without the
                // argument the file meant to give it.
                if (!it->is_string()) {
                    bad(p, "arg", "expected a text (event skipped)");
                    ok = false;
                } else {
                    ev.arg = it->get<std::string>();
                }
            } else {
                bad(p, k, "unknown field");
            }
        }
        if (!haveTime) bad(ptr, "time", "missing (event skipped)");
        if (!haveOp) bad(ptr, "op", "missing (event skipped)");
        // Appended in file order; clipFromJson sorts the events once after reading.
        if (ok && haveTime && haveOp) clip.events.push_back(std::move(ev));
    }
};

}  // namespace

// Returns a clip even if the root is not an object; it then has the default length of 1, plays
// once and has no curves or events. The name is set before reading because the log messages quote
// it.
std::shared_ptr<AnimationClip> clipFromJson(const JsonDoc& doc, std::string name) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    ClipReader{doc, *clip}.read();
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& x, const ClipEvent& y) { return x.time < y.time; });
    return clip;
}

std::shared_ptr<AnimationClip> loadClipFile(const std::filesystem::path& path) {
    std::string error;
    auto doc = loadJsonFile(path, error);
    if (!doc) {
        logError("clip: ", error);
        return nullptr;
    }
    // The clip is named after the file without its extension: "DoorOpen.json" gives "DoorOpen".
    return clipFromJson(*doc, path.stem().string());
}

}  // namespace eng
