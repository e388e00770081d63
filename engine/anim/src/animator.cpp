/*
 * Holds animator state graphs and runs them. A controller (states, parameters, transitions) is
 * either built by code or read from JSON by ControllerReader, which logs bad entries and carries
 * on with the rest. The Animator component loads its controller on first need and keeps two arrays
 * beside it, m_runtime indexed like the states and m_values indexed like the parameters. Game code
 * changes the parameter values. Once per step animate() advances time, picks a transition from
 * those values, mixes the pose through PoseMixer and then fires clip events.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/json_lines.h"
#include "engine/log.h"
#include "pose_mixer.h"

namespace eng {

// Lets the name getters return a reference even when there is no state to name.
const std::string Animator::kEmpty;

// ---------------------------------------------------------------------------------------------
// Controllers built in code
// ---------------------------------------------------------------------------------------------
AnimatorStateDef& AnimatorController::addState(std::string name, std::shared_ptr<const AnimationClip> clip, bool loop,
                                               float speed) {
    AnimatorStateDef s;
    s.name = std::move(name);
    // The name is copied before the next line moves the pointer away; a null clip leaves the state
    // without one.
    if (clip) s.clip = clip->name;
    s.clipData = std::move(clip);
    s.loop = loop;
    s.speed = speed;
    states.push_back(std::move(s));
    // The reference points into the states vector, so use it before the next addState, which may
    // reallocate and leave it dangling.
    return states.back();
}

// One float holds the default for every type; setController later turns it into a float, an int
// and a bool view.
void AnimatorController::addParam(std::string name, ParamType type, float defaultValue) {
    params.push_back({std::move(name), type, defaultValue});
}

// The names are not checked here. A target that names no state makes animate() pass the transition
// over, and a condition on an unknown parameter never holds. As with addState, the returned
// reference lasts only until the next transition is added.
AnimatorTransition& AnimatorController::addTransition(std::string from, std::string to, float fade,
                                                      std::optional<float> exitTime) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.fade = fade;
    t.exitTime = exitTime;
    transitions.push_back(std::move(t));
    return transitions.back();
}

// Counts and logs the states whose clip name `has` rejects. States that carry their clip in memory
// or name no clip are passed over. It only reports: the state stays in the controller and can
// still be entered.
int AnimatorController::checkClips(const std::function<bool(const std::string&)>& has) const {
    int missing = 0;
    for (const AnimatorStateDef& s : states) {
        if (s.clipData || s.clip.empty() || has(s.clip)) continue;
        ++missing;
        // States read from a file carry their position in `source`; those built in code have none,
        // so a plain word stands in.
        logWarn(s.source.empty() ? std::string("animator") : s.source, ": animator field 'clip': no clip '", s.clip,
                "' (state '", s.name, "' plays nothing)");
    }
    return missing;
}

// ---------------------------------------------------------------------------------------------
// Controller files
//
// {
//   "parameters": [ { "name": "Open", "type": "bool", "default": false } ],   bool|trigger|float|int
//   "states": [ { "name": "Idle", "clip": "idle", "speed": 1, "loop": true } ],
//   "default": "Idle",
//   "transitions": [ { "from": "Idle", "to": "Walk", "fade": 0.25, "exitTime": 0.9,
//                      "conditions": [ { "param": "Speed", "test": ">", "value": 0.1 } ] } ]
// }
// Tests: bool "==" (value true/false), trigger "set" (the default), float ">" "<",
// int "==" "!=" ">" "<". "from": "*" is any state.
// ---------------------------------------------------------------------------------------------
namespace {

using json = nlohmann::json;

/// An int parameter's number must round to an int (it is compared after rounding).
bool fitsInt(float v) { return std::fabs(v) < 2147483520.0f; }

// Fills `c` from `doc`, holding both by reference, so both must outlive the reader. States and
// parameters have to be in `c` before transitions are read, because transition() and condition()
// look names up there.
struct ControllerReader {
    const JsonDoc& doc;
    AnimatorController& c;

    void bad(const std::string& ptr, std::string_view field, std::string_view why) const {
        logWarn(doc.where(ptr), ": animator field '", field, "': ", why);
    }
    // Extends a JSON pointer by one key: "/states/0" and "clip" give "/states/0/clip", which bad()
    // turns into a place in the file.
    static std::string at(const std::string& ptr, std::string_view key) { return ptr + "/" + jsonPointerToken(key); }

    // Calls f(element, pointer) for each object in the array; the second state gets "/states/1". A
    // wrong element is logged and skipped without ending the loop, so one bad entry does not cost
    // the others.
    template <class F>
    void eachOf(const json& arr, const std::string& ptr, std::string_view field, F f) {
        if (!arr.is_array()) {
            bad(ptr, field, "expected an array");
            return;
        }
        for (size_t i = 0; i < arr.size(); ++i) {
            const std::string p = ptr + "/" + std::to_string(i);
            if (!arr[i].is_object())
                bad(p, field, "expected an object (skipped)");
            else
                f(arr[i], p);
        }
    }

    void read() {
        const json& r = doc.root;
        if (!r.is_object()) {
            bad("", "(root)", "expected an object");
            return;
        }
        // Parameters and states first: transitions are checked against them.
        if (r.contains("parameters"))
            eachOf(r["parameters"], "/parameters", "parameters", [&](auto& o, auto& p) { param(o, p); });
        if (r.contains("states")) eachOf(r["states"], "/states", "states", [&](auto& o, auto& p) { state(o, p); });
        // This pass resolves what refers to states, and also reports unknown top-level keys.
        for (auto it = r.begin(); it != r.end(); ++it) {
            const std::string p = at("", it.key());
            if (it.key() == "default") {
                if (!it->is_string() || !findState(it->get<std::string>()))
                    bad(p, "default", "expected the name of a state (using the first state)");
                else
                    c.defaultState = it->get<std::string>();
            } else if (it.key() == "transitions") {
                eachOf(*it, p, "transitions", [&](auto& o, auto& pp) { transition(o, pp); });
            } else if (it.key() != "parameters" && it.key() != "states") {
                bad(p, it.key(), "unknown field");
            }
        }
    }

    // Returns the first match. The pointer goes into c.states and is valid only until another
    // state is pushed.
    const AnimatorStateDef* findState(const std::string& n) const {
        for (auto& s : c.states)
            if (s.name == n) return &s;
        return nullptr;
    }
    const AnimatorParam* findParam(const std::string& n) const {
        for (auto& p : c.params)
            if (p.name == n) return &p;
        return nullptr;
    }

    void param(const json& o, const std::string& ptr) {
        AnimatorParam p;
        if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty()) {
            bad(at(ptr, "name"), "name", "expected a parameter name (skipped)");
            return;
        }
        p.name = o["name"].get<std::string>();
        // The kind is checked before o.value() below, which throws when the key exists but is not
        // a string.
        if (o.contains("type") && !o["type"].is_string()) {
            bad(at(ptr, "type"), "type", "expected a text: bool, trigger, float or int (skipped)");
            return;
        }
        // A missing type becomes the empty text, which matches no branch and is rejected like a
        // misspelt one.
        const std::string type = o.value("type", std::string());
        if (type == "bool")
            p.type = ParamType::Bool;
        else if (type == "trigger")
            p.type = ParamType::Trigger;
        else if (type == "float")
            p.type = ParamType::Float;
        else if (type == "int")
            p.type = ParamType::Int;
        else {
            bad(at(ptr, "type"), "type", "expected bool, trigger, float or int (skipped)");
            return;
        }
        // true and false are stored as 1 and 0. A number is taken for any type, but for an int it
        // must also pass fitsInt: 3000000000 is refused and the default stays 0.
        if (o.contains("default")) {
            const json& d = o["default"];
            if (d.is_boolean())
                p.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
            else if (jsonFloat(d) && (p.type != ParamType::Int || fitsInt(*jsonFloat(d))))
                p.defaultValue = *jsonFloat(d);
            else
                bad(at(ptr, "default"), "default", "expected a number or true/false (keeping 0)");
        }
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.key() != "name" && it.key() != "type" && it.key() != "default")
                bad(at(ptr, it.key()), it.key(), "unknown field");
        c.params.push_back(std::move(p));
    }

    // Reads one state. A known key with the wrong kind of value is logged and leaves the
    // AnimatorStateDef default in place.
    void state(const json& o, const std::string& ptr) {
        AnimatorStateDef s;
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string p = at(ptr, it.key());
            const std::string& k = it.key();
            if (k == "name" && it->is_string())
                s.name = it->get<std::string>();
            else if (k == "clip" && it->is_string())
                s.clip = it->get<std::string>();
            else if (k == "speed" && jsonFloat(*it))
                s.speed = *jsonFloat(*it);
            else if (k == "loop" && it->is_boolean())
                s.loop = it->get<bool>();
            else if (k == "name" || k == "clip" || k == "speed" || k == "loop")
                bad(p, k, "wrong kind of value (ignored)");
            else
                bad(p, k, "unknown field");
        }
        // Checked after the loop because the keys can come in any order.
        if (s.name.empty()) {
            bad(at(ptr, "name"), "name", "missing state name (state skipped)");
            return;
        }
        // Transitions, play() and the default state all find states by name and take the first
        // match, so a second one with the same name could not be reached.
        if (findState(s.name)) {
            bad(at(ptr, "name"), "name", "duplicate state '" + s.name + "' (skipped)");
            return;
        }
        // Remembered as text because checkClips reports missing clips later, when the document may
        // be gone. It points at the clip field if there is one, else at the state.
        s.source = doc.where(o.contains("clip") ? at(ptr, "clip") : ptr);
        c.states.push_back(std::move(s));
    }

    // Errors clear `ok` instead of returning, so several mistakes in one transition are all logged
    // in one load.
    void transition(const json& o, const std::string& ptr) {
        AnimatorTransition t;
        bool ok = true;
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string p = at(ptr, it.key());
            const std::string& k = it.key();
            if (k == "from" || k == "to") {
                // A value that is not text becomes the empty name. state() refuses empty names, so
                // the lookup below fails and the transition is skipped. "*" is special only for
                // "from".
                const std::string v = it->is_string() ? it->get<std::string>() : std::string();
                const bool any = k == "from" && v == "*";
                if (!any && !findState(v)) {
                    bad(p, k, "no state '" + v + "' (transition skipped)");
                    ok = false;
                }
                (k == "from" ? t.from : t.to) = v;
            } else if (k == "fade") {
                if (!jsonFloat(*it) || *jsonFloat(*it) < 0)
                    bad(p, k, "expected seconds >= 0 (keeping 0)");
                else
                    t.fade = *jsonFloat(*it);
            } else if (k == "exitTime") {
                // Measured in clip lengths, not seconds, and not limited to 1: 0.9 means 90%
                // through the clip, and 2.5 means halfway through the third loop.
                if (!jsonFloat(*it))
                    bad(p, k, "expected a normalised time (ignored)");
                else
                    t.exitTime = *jsonFloat(*it);
            } else if (k == "conditions") {
                eachOf(*it, p, "conditions", [&](auto& co, auto& cp) {
                    if (!condition(co, cp, t)) ok = false;
                });
            } else {
                bad(p, k, "unknown field");
            }
        }
        if (!o.contains("to")) {
            bad(ptr, "to", "missing (transition skipped)");
            ok = false;
        }
        // Leaving out "from" means any state, while "to" has no such default.
        if (!o.contains("from")) t.from = "*";
        if (ok) c.transitions.push_back(std::move(t));
    }

    // Appends one condition to `t`, or returns false to have the whole transition dropped. Leaving
    // out just the faulty condition would let the transition fire more easily than the file asks.
    bool condition(const json& o, const std::string& ptr, AnimatorTransition& t) {
        AnimatorCondition cond;
        for (const char* field : {"param", "test"})
            if (o.contains(field) && !o[field].is_string()) {
                bad(at(ptr, field), field, "expected a text (transition skipped)");
                return false;
            }
        // A missing "param" gives an empty name, which no parameter has because param() refuses
        // it, so the lookup fails as for an unknown name.
        const std::string name = o.value("param", std::string());
        const AnimatorParam* p = findParam(name);
        if (!p) {
            bad(at(ptr, "param"), "param", "no parameter '" + name + "' (transition skipped)");
            return false;
        }
        cond.param = name;
        // The default test follows the parameter type. For a float it becomes "==", which floats
        // do not support, so a float condition has to spell out ">" or "<".
        const std::string test = o.value("test", std::string(p->type == ParamType::Trigger ? "set" : "=="));
        using T = AnimatorCondition::Test;
        // Stays false for a test text that matches no branch, so unknown tests and ill-fitting
        // ones share the same message.
        bool fits = false;
        if (test == "set")
            cond.test = T::IsSet, fits = p->type == ParamType::Trigger;
        else if (test == "==")
            cond.test = T::Equals, fits = p->type == ParamType::Bool || p->type == ParamType::Int;
        else if (test == "!=")
            cond.test = T::NotEquals, fits = p->type == ParamType::Int;
        else if (test == ">")
            cond.test = T::Greater, fits = p->type == ParamType::Float || p->type == ParamType::Int;
        else if (test == "<")
            cond.test = T::Less, fits = p->type == ParamType::Float || p->type == ParamType::Int;
        if (!fits) {
            bad(at(ptr, "test"), "test", "'" + test + "' does not fit parameter '" + name + "' (transition skipped)");
            return false;
        }
        // A bool parameter takes only true or false, not 1 or 0; the other types take only
        // numbers. A trigger may carry a number, but conditionsHold ignores it.
        if (o.contains("value")) {
            const json& v = o["value"];
            if (v.is_boolean() && p->type == ParamType::Bool)
                cond.value = v.get<bool>() ? 1.0f : 0.0f;
            else if (jsonFloat(v) && p->type != ParamType::Bool &&
                     (p->type != ParamType::Int || fitsInt(*jsonFloat(v))))
                cond.value = *jsonFloat(v);
            else {
                bad(at(ptr, "value"), "value", "wrong kind of value (transition skipped)");
                return false;
            }
        } else if (p->type == ParamType::Bool) {
            // A bool condition without a value asks for true.
            cond.value = 1;
        } else if (p->type != ParamType::Trigger) {
            bad(ptr, "value", "missing (transition skipped)");
            return false;
        }
        t.conditions.push_back(std::move(cond));
        return true;
    }
};

}  // namespace

// Does not return null: a document that cannot be used gives an empty controller, and its problems
// are only logged.
std::shared_ptr<AnimatorController> controllerFromJson(const JsonDoc& doc) {
    auto c = std::make_shared<AnimatorController>();
    ControllerReader{doc, *c}.read();
    return c;
}

// Returns null only when the file itself cannot be loaded; mistakes in its content still give a
// controller.
std::shared_ptr<AnimatorController> loadControllerFile(const std::filesystem::path& path) {
    std::string error;
    auto doc = loadJsonFile(path, error);
    if (!doc) {
        logError("animator: ", error);
        return nullptr;
    }
    return controllerFromJson(*doc);
}

// ---------------------------------------------------------------------------------------------
// The component
// ---------------------------------------------------------------------------------------------
Animator::Animator() : m_mixer(std::make_unique<PoseMixer>()) {}
// Defined here because the unique_ptr needs the complete PoseMixer type to delete it, and
// pose_mixer.h is included in this file.
Animator::~Animator() = default;

void Animator::describe(Fields& f) { f.field("controller", controllerName); }

// enlist() puts this animator on the module's list, from which lateStep calls animate(); it does
// nothing when already enlisted.
void Animator::onEnable() {
    enlist();
    ensureController();
}

// The whole message is the key, so the same problem with another parameter or state name is logged
// once more.
void Animator::warnOnce(const std::string& what) const {
    if (std::find(m_warned.begin(), m_warned.end(), what) != m_warned.end()) return;
    m_warned.push_back(what);
    logWarn("Animator on '", object().name(), "': ", what);
}

// Replaces the controller and drops all playback: values return to their defaults, any fade ends,
// and the default state starts at time 0. Null is allowed and leaves the animator idle.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    m_ctrl = std::move(c);
    // Marks the current field value as dealt with. Without this, ensureController would overwrite
    // a controller set from code with the one named in the scene; now it acts only once
    // controllerName changes.
    m_loadedName = controllerName;
    m_runtime.clear();
    m_values.clear();
    m_mixer->clear();
    m_current = -1;
    m_next = -1;
    m_time = 0;
    if (!m_ctrl) return;
    AnimationModule* lib = hasEngine() ? engine().module<AnimationModule>() : nullptr;
    // One Runtime is pushed for every state, with a null clip if none is found, so a state index
    // fits both arrays.
    for (const AnimatorStateDef& s : m_ctrl->states) {
        Runtime r;
        r.clip = s.clipData ? s.clipData : (lib && !s.clip.empty() ? lib->clip(s.clip) : nullptr);
        m_runtime.push_back(r);
    }
    // Each value gets all three views of the default: 2.6 becomes f = 2.6, i = 3 and b = true.
    // m_values keeps the order of params.
    for (const AnimatorParam& p : m_ctrl->params) {
        Value v;
        v.f = p.defaultValue;
        v.i = fitsInt(p.defaultValue) ? static_cast<int>(std::lround(p.defaultValue)) : 0;  // a float's int view
        v.b = p.defaultValue != 0;
        m_values.push_back(v);
    }
    if (!m_ctrl->states.empty()) {
        // An unset or unknown default falls back to the first state. Without states m_current
        // stays -1, which animate() and the getters check.
        const int d = stateIndex(m_ctrl->defaultState);
        m_current = d >= 0 ? d : 0;
    }
}

// A controller named by the scene field is loaded the first time it is needed.
void Animator::ensureController() const {
    // setController records the name even when loading fails, so a missing controller is not
    // retried every frame. Without an engine or module nothing is recorded, and a later call tries
    // again. The const_cast below lets const getters trigger the load.
    if (controllerName == m_loadedName || !hasEngine()) return;
    AnimationModule* lib = engine().module<AnimationModule>();
    if (!lib) return;
    auto* self = const_cast<Animator*>(this);
    self->setController(lib->controller(controllerName));
    if (!m_ctrl && !controllerName.empty())
        warnOnce("field 'controller': no controller '" + controllerName + "' (content/animators/" + controllerName +
                 ".json); it plays nothing");
}

int Animator::stateIndex(std::string_view name) const {
    if (!m_ctrl) return -1;
    for (size_t i = 0; i < m_ctrl->states.size(); ++i)
        if (m_ctrl->states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns an index valid for both params and m_values, or -1 when the name is unknown or the type
// does not fit.
int Animator::paramIndex(std::string_view name, ParamType want, bool warn) const {
    ensureController();
    if (m_ctrl)
        for (size_t i = 0; i < m_ctrl->params.size(); ++i)
            if (m_ctrl->params[i].name == name) {
                const ParamType t = m_ctrl->params[i].type;
                // A trigger also passes as a bool, so setBool and getBool work on it. The reverse
                // is refused: setTrigger on a bool only warns.
                const bool ok = t == want || (want == ParamType::Bool && t == ParamType::Trigger);
                if (!ok) {
                    if (warn) warnOnce("parameter '" + std::string(name) + "' has another type");
                    return -1;
                }
                return static_cast<int>(i);
            }
    if (warn) warnOnce("no parameter '" + std::string(name) + "'");
    return -1;
}

// This and the setters and getters below all go through paramIndex. On a bad name or type they
// warn once, and then setters change nothing and getters return false or zero.
void Animator::setBool(std::string_view name, bool v) {
    if (int i = paramIndex(name, ParamType::Bool, true); i >= 0) m_values[static_cast<size_t>(i)].b = v;
}
bool Animator::getBool(std::string_view name) const {
    const int i = paramIndex(name, ParamType::Bool, true);
    return i >= 0 && m_values[static_cast<size_t>(i)].b;
}
// The trigger stays set over any number of frames until take() consumes it or resetTrigger clears
// it.
void Animator::setTrigger(std::string_view name) {
    if (int i = paramIndex(name, ParamType::Trigger, true); i >= 0) m_values[static_cast<size_t>(i)].b = true;
}
void Animator::resetTrigger(std::string_view name) {
    if (int i = paramIndex(name, ParamType::Trigger, true); i >= 0) m_values[static_cast<size_t>(i)].b = false;
}
// Only the float view changes. That is enough, because conditionsHold reads the view that belongs
// to the parameter's type.
void Animator::setFloat(std::string_view name, float v) {
    if (int i = paramIndex(name, ParamType::Float, true); i >= 0) m_values[static_cast<size_t>(i)].f = v;
}
float Animator::getFloat(std::string_view name) const {
    const int i = paramIndex(name, ParamType::Float, true);
    return i >= 0 ? m_values[static_cast<size_t>(i)].f : 0.0f;
}
void Animator::setInteger(std::string_view name, int v) {
    if (int i = paramIndex(name, ParamType::Int, true); i >= 0) m_values[static_cast<size_t>(i)].i = v;
}
int Animator::getInteger(std::string_view name) const {
    const int i = paramIndex(name, ParamType::Int, true);
    return i >= 0 ? m_values[static_cast<size_t>(i)].i : 0;
}

// The reference points into the controller, so copy the name if it must outlive a setController
// call.
const std::string& Animator::currentStateName() const {
    ensureController();
    return m_current >= 0 ? m_ctrl->states[static_cast<size_t>(m_current)].name : kEmpty;
}

// Empty outside a fade, since m_next is set only while take() has a timed fade running.
const std::string& Animator::nextStateName() const {
    return m_next >= 0 ? m_ctrl->states[static_cast<size_t>(m_next)].name : kEmpty;
}

float Animator::lengthOf(int state) const {
    const auto& c = m_runtime[static_cast<size_t>(state)].clip;
    return c ? c->length : 0.0f;
}

// Not wrapped: a 2 second clip looping at m_time 5 gives 2.5. A state with no clip or a zero
// length gives 0, so it never reaches an exit time above 0.
float Animator::normalizedTime() const {
    ensureController();
    if (m_current < 0) return 0;
    const float len = lengthOf(m_current);
    return len > 0 ? m_time / len : 0.0f;
}

// Jumps to a state without a fade and drops any fade in progress. Playing the current state again
// without a time lets it run on; any other state starts at 0.
bool Animator::play(std::string_view state, std::optional<float> normalizedTime) {
    ensureController();
    const int s = stateIndex(state);
    if (s < 0) {
        warnOnce("no state '" + std::string(state) + "'");
        return false;
    }
    if (s != m_current) m_time = 0;
    // The time is a share of the clip: 0.5 on a 2 second clip starts at 1 second.
    if (normalizedTime) m_time = *normalizedTime * lengthOf(s);
    m_current = s;
    m_next = -1;
    return true;
}

// All conditions must hold, so a transition with none always passes.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        int i = -1;
        for (size_t k = 0; k < m_ctrl->params.size(); ++k)
            if (m_ctrl->params[k].name == c.param) i = static_cast<int>(k);
        if (i < 0) return false;
        const Value& v = m_values[static_cast<size_t>(i)];
        using T = AnimatorCondition::Test;
        switch (m_ctrl->params[static_cast<size_t>(i)].type) {
            case ParamType::Trigger:
                if (!v.b) return false;
                break;
            case ParamType::Bool:
                if (v.b != (c.value != 0)) return false;
                break;
            case ParamType::Float:
                // Floats know only greater and less; any other test fails the condition.
                if (c.test == T::Greater ? !(v.f > c.value) : c.test == T::Less ? !(v.f < c.value) : true) return false;
                break;
            case ParamType::Int: {
                // The limit is rounded too: 1.5 becomes 2, so "> 1.5" on an int needs at least 3.
                const int want = fitsInt(c.value) ? static_cast<int>(std::lround(c.value)) : 0;  // checked when read
                const bool ok = c.test == T::Equals      ? v.i == want
                                : c.test == T::NotEquals ? v.i != want
                                : c.test == T::Greater   ? v.i > want
                                : c.test == T::Less      ? v.i < want
                                                         : false;
                if (!ok) return false;
                break;
            }
        }
    }
    return true;
}

// Starts a transition: triggers it tested are consumed; without a fade the switch is immediate.
void Animator::take(const AnimatorTransition& t, int to) {
    // A trigger left set would start the transition again the next time it is checked.
    for (const AnimatorCondition& c : t.conditions)
        for (size_t k = 0; k < m_ctrl->params.size(); ++k)
            if (m_ctrl->params[k].name == c.param && m_ctrl->params[k].type == ParamType::Trigger)
                m_values[k].b = false;
    // Besides switching at once, this keeps m_fadeDuration above 0, which animate() divides by.
    if (t.fade <= 0) {
        m_current = to;
        m_time = 0;
        m_next = -1;
        return;
    }
    // m_current stays on the old state during the fade; animate() switches it over when the fade
    // is done.
    m_next = to;
    m_nextTime = 0;
    m_fadeElapsed = 0;
    m_fadeDuration = t.fade;
}

// Runs one step, with dt in scaled seconds. The order matters: time first, then transitions judged
// on the new time, then the pose, and events last because their handlers may change this animator.
void Animator::animate(float dt) {
    ensureController();
    if (!m_ctrl || m_current < 0) return;
    auto speedOf = [&](int s) { return m_ctrl->states[static_cast<size_t>(s)].speed; };
    struct Moved {
        int state;
        float from, to;
    };
    // Records which states moved and over what span, before a finished fade or a new transition
    // changes m_current. Step 4 needs the old indices.
    Moved moved[2];
    int movedCount = 0;

    // 1. Time moves on in the current state and the one being faded to; a finished fade makes
    //    the target current.
    const float curFrom = m_time;
    m_time += speedOf(m_current) * dt;
    moved[movedCount++] = {m_current, curFrom, m_time};
    if (m_next >= 0) {
        const float nf = m_nextTime;
        m_nextTime += speedOf(m_next) * dt;
        moved[movedCount++] = {m_next, nf, m_nextTime};
        m_fadeElapsed += dt;
        if (m_fadeElapsed >= m_fadeDuration) {
            // The target keeps the time it gathered while fading in: after a 0.25 second fade at
            // speed 1 it goes on from about 0.25, not from 0.
            m_current = m_next;
            m_time = m_nextTime;
            m_next = -1;
        }
    }

    // 2. Outside a transition, the first transition whose conditions (and exit time) hold is
    //    taken: any-state ones first, then the current state's, in file order. An any-state
    //    transition never re-enters the current state.
    if (m_next < 0) {
        // No transition is tested during a fade, so a trigger set meanwhile waits until the fade
        // is over.
        const std::string& cur = m_ctrl->states[static_cast<size_t>(m_current)].name;
        const float nt = normalizedTime();
        for (int pass = 0; pass < 2; ++pass) {
            bool taken = false;
            for (const AnimatorTransition& t : m_ctrl->transitions) {
                // Pass 0 looks at any-state transitions, pass 1 at those leaving the current
                // state.
                if (t.fromAny() != (pass == 0)) continue;
                if (pass == 1 && t.from != cur) continue;
                const int to = stateIndex(t.to);
                if (to < 0 || (pass == 0 && to == m_current)) continue;
                // The time is not wrapped, so with exit time 0.9 a looping 2 second clip passes
                // from 1.8 seconds on and still passes in later loops.
                if (t.exitTime && nt < *t.exitTime) continue;
                if (!conditionsHold(t)) continue;
                take(t, to);
                taken = true;
                break;
            }
            if (taken) break;
        }
    }

    // 3. Sample: a looping state wraps, another holds its end pose; during a fade the two
    //    states blend by its progress.
    auto localTime = [&](int s, float t) {
        const bool loop = m_ctrl->states[static_cast<size_t>(s)].loop;
        return wrapTime(t, lengthOf(s), loop ? WrapMode::Loop : WrapMode::ClampForever);
    };
    m_mixer->begin();
    auto addState = [&](int s, float t, float w) {
        // Clips are bound on first use and the index is kept in the Runtime. setController clears
        // the mixer and m_runtime together, so an old index is never used on a cleared mixer.
        Runtime& r = m_runtime[static_cast<size_t>(s)];
        if (!r.clip) return;
        if (r.binding < 0) r.binding = m_mixer->bind(object(), r.clip);
        m_mixer->add(r.binding, localTime(s, t), w);
    };
    if (m_next >= 0) {
        // With 0.1 of a 0.25 second fade gone, f is 0.4: the current state weighs 0.6 and the next
        // 0.4. A fade started in this step still shows only the current state.
        const float f = std::clamp(m_fadeElapsed / m_fadeDuration, 0.0f, 1.0f);
        addState(m_current, m_time, 1 - f);
        addState(m_next, m_nextTime, f);
    } else {
        addState(m_current, m_time, 1);
    }
    m_mixer->apply();

    // 4. Events of the clips whose time moved. Copies only: a handler may change the animator.
    std::shared_ptr<const AnimationClip> clips[2];
    WrapMode modes[2] = {WrapMode::ClampForever, WrapMode::ClampForever};
    for (int i = 0; i < movedCount; ++i) {
        // All clips are collected before any event fires. A handler may call setController, which
        // empties m_runtime; the shared pointers keep the clips alive and no index is looked up
        // afterwards.
        clips[i] = m_runtime[static_cast<size_t>(moved[i].state)].clip;
        if (m_ctrl->states[static_cast<size_t>(moved[i].state)].loop) modes[i] = WrapMode::Loop;
    }
    for (int i = 0; i < movedCount; ++i)
        if (clips[i]) fireClipEvents(object(), *clips[i], modes[i], moved[i].from, moved[i].to, false, m_warned);
}

}  // namespace eng
