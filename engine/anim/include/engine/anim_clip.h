#pragma once
/// Keyframe clips: curves over an object's (and its descendants') local transform, active flag
/// and float fields of components, plus timed events. Loaded from content/clips/NAME.json or
/// built in code.
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct JsonDoc;

/// What happens when a clip's time runs past its ends.
enum class WrapMode {
    Once,          ///< stops when the time leaves [0, length]; keeps the pose of the end it crossed
    Loop,          ///< starts over
    PingPong,      ///< runs back and forth
    ClampForever,  ///< keeps playing, holding the end pose
};
/// "once", "loop", "pingPong", "clampForever"; nullopt for anything else.
std::optional<WrapMode> wrapModeFromName(std::string_view name);
const char* wrapModeName(WrapMode m);

/// One key. Tangents are slopes (value per second); NaN means automatic.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = std::numeric_limits<float>::quiet_NaN();
    float outTangent = std::numeric_limits<float>::quiet_NaN();
};

enum class Interpolation { Smooth, Linear, Constant };

/// The property a curve drives.
enum class CurveProperty {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,  ///< local Euler degrees (applied Z, then X, then Y)
    ScaleX,
    ScaleY,
    ScaleZ,
    Active,          ///< step curve: value > 0.5 is active
    ComponentFloat,  ///< a described float field, "Type.field"
};
/// Parses "localPosition.x", "localRotation.y", "localScale.z", "active" or "Type.field".
/// False for a malformed name; `component`/`field` are filled for ComponentFloat.
bool parseCurveProperty(std::string_view text, CurveProperty& out, std::string& component, std::string& field);

/// A keyframe curve bound to an object path relative to the player's object and a property.
struct AnimationCurve {
    std::string path;  ///< "" = the player's own object, "Door/Handle" a descendant
    CurveProperty property = CurveProperty::PositionX;
    std::string componentType;  ///< for ComponentFloat
    std::string fieldName;      ///< for ComponentFloat
    Interpolation interpolation = Interpolation::Smooth;
    std::vector<Keyframe> keys;  ///< sorted by time

    /// Value at `t`; before the first key the first value, after the last key the last value.
    /// Smooth keys are cubic Hermite: automatic tangents are flat at the first and last key and
    /// the slope through the neighbours elsewhere. Active curves are always stepped.
    float evaluate(float t) const;
    /// Sorts the keys by time (stable).
    void sortKeys();
};

/// A call by name at a time of a clip, on every component of the player's object that has it.
struct ClipEvent {
    float time = 0;
    std::string op;
    std::optional<std::string> arg;
};

/// A clip: length, wrap mode, curves and events.
struct AnimationClip {
    std::string name;
    float length = 1;
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimationCurve> curves;
    std::vector<ClipEvent> events;  ///< sorted by time

    /// Code-building helpers.
    AnimationCurve& addCurve(std::string path, std::string_view property, std::vector<Keyframe> keys,
                             Interpolation interp = Interpolation::Smooth);
    void addEvent(float time, std::string op, std::optional<std::string> arg = std::nullopt);
};

/// Builds a clip from a parsed document; every bad field is logged with "source:line: field"
/// and skipped (the rest of the clip stays usable).
std::shared_ptr<AnimationClip> clipFromJson(const JsonDoc& doc, std::string name);
/// Loads a clip file; null and a log line when the file cannot be read or parsed.
std::shared_ptr<AnimationClip> loadClipFile(const std::filesystem::path& path);

}  // namespace eng
