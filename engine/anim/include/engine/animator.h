#pragma once
/// Animator: a state machine over clips. Named states each play a clip; transitions between
/// them test parameters (bool, trigger, float, int), may wait for an exit time and cross-fade.
/// Controllers come from content/animators/NAME.json or are built in code.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim_clip.h"
#include "engine/animation_module.h"

namespace eng {

class PoseMixer;

enum class ParamType { Bool, Trigger, Float, Int };

struct AnimatorParam {
    std::string name;
    ParamType type = ParamType::Bool;
    float defaultValue = 0;  ///< bool/trigger: non-zero is set; int: rounded
};

/// One test of a transition. Bool: Equals against `value` (1 or 0). Trigger: IsSet (consumed
/// when the transition is taken). Float: Greater, Less. Int: Equals, NotEquals, Greater, Less.
struct AnimatorCondition {
    enum class Test { IsSet, Equals, NotEquals, Greater, Less };
    std::string param;
    Test test = Test::IsSet;
    float value = 0;
};

struct AnimatorTransition {
    std::string from;  ///< "*" (or empty): from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  ///< all must hold
    /// Normalised time of the source state it waits for (1 = one full pass), or none.
    std::optional<float> exitTime;
    float fade = 0;  ///< seconds of cross-fade
    bool fromAny() const { return from.empty() || from == "*"; }
};

struct AnimatorStateDef {
    std::string name;
    std::string clip;                               ///< library clip name
    std::shared_ptr<const AnimationClip> clipData;  ///< or a clip given in code
    float speed = 1;
    bool loop = false;   ///< else the state holds its last pose
    std::string source;  ///< "file:line" of the state in its controller file; empty when built in code
};

struct AnimatorController {
    std::vector<AnimatorParam> params;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;  ///< any-state ones are tested first, then in order
    std::string defaultState;                     ///< empty: the first state

    AnimatorStateDef& addState(std::string name, std::shared_ptr<const AnimationClip> clip, bool loop = false,
                               float speed = 1);
    void addParam(std::string name, ParamType type, float defaultValue = 0);
    AnimatorTransition& addTransition(std::string from, std::string to, float fade = 0,
                                      std::optional<float> exitTime = std::nullopt);
    /// Logs "file:line: animator field 'clip': no clip 'C' (state 'S' plays nothing)" for each
    /// state naming a library clip that `has` does not know; the number of such states.
    int checkClips(const std::function<bool(const std::string&)>& has) const;
};

/// Reads a controller file; every bad field is logged with "file:line: field" and skipped.
std::shared_ptr<AnimatorController> controllerFromJson(const JsonDoc& doc);
/// Null and a log line when the file cannot be read or parsed.
std::shared_ptr<AnimatorController> loadControllerFile(const std::filesystem::path& path);

class Animator : public AnimationDriver {
    ENGINE_COMPONENT(Animator)
public:
    Animator();
    ~Animator() override;

    /// Library controller name (scene field "controller").
    std::string controllerName;

    void describe(Fields& f) override;
    void onEnable() override;

    void setController(std::shared_ptr<const AnimatorController> c);

    /// Switches to a state at once (no fade), cancelling a running transition. The state already
    /// current keeps its time unless `normalizedTime` is given. False for an unknown state.
    bool play(std::string_view state, std::optional<float> normalizedTime = std::nullopt);

    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;
    void setInteger(std::string_view name, int v);
    int getInteger(std::string_view name) const;

    /// Empty before a controller is set.
    const std::string& currentStateName() const;
    /// Time of the current state over its clip length (keeps counting past 1).
    float normalizedTime() const;
    bool isInTransition() const { return m_next >= 0; }
    /// The state being faded to, empty when not in a transition.
    const std::string& nextStateName() const;

    void animate(float dt) override;

private:
    struct Runtime {
        std::shared_ptr<const AnimationClip> clip;
        int binding = -1;
    };
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    void ensureController() const;
    int stateIndex(std::string_view name) const;
    int paramIndex(std::string_view name, ParamType want, bool warn) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    void take(const AnimatorTransition& t, int to);
    float lengthOf(int state) const;
    void warnOnce(const std::string& what) const;

    mutable std::shared_ptr<const AnimatorController> m_ctrl;
    mutable std::string m_loadedName;
    mutable std::vector<Runtime> m_runtime;
    mutable std::vector<Value> m_values;
    mutable int m_current = -1;
    mutable float m_time = 0;
    int m_next = -1;
    float m_nextTime = 0, m_fadeElapsed = 0, m_fadeDuration = 0;
    std::unique_ptr<PoseMixer> m_mixer;
    mutable std::vector<std::string> m_warned;
    static const std::string kEmpty;
};

}  // namespace eng
