/*
 * Carries calls from the engine to a platform side and brings its answers back as operations on
 * named scene objects. PublisherBridge::call() hands a call to the attached platform, or holds it
 * until setPlatform() replays it. A platform answers through post(), which only queues;
 * inputPhase() later delivers the answers queued in earlier frames. PublisherStandIn is a platform
 * that records and logs calls and answers them from a JSON file, and installPublisherStandIn()
 * loads and attaches it.
 */
#include "engine/publisher.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace eng {

namespace {
// Formats a call for the log: method m with arguments a and b reads m("a", "b"). Quotes inside an
// argument are not escaped, so the text is for reading, not for parsing.
std::string describeCall(const PublisherCall& c) {
    std::string s = c.method + "(";
    for (size_t i = 0; i < c.args.size(); ++i) s += (i ? ", \"" : "\"") + c.args[i] + "\"";
    return s + ")";
}
}  // namespace

// --- the stand-in ------------------------------------------------------------------------------

bool PublisherStandIn::loadConfig(const std::string& path) {
    // False means that no table was filled: the file is absent, does not parse or is not an
    // object. A single bad entry is logged and skipped, and the result is still true.
    std::ifstream in(path);
    if (!in) {
        logInfo("publisher stand-in: no config at ", path, "; no call is answered");
        return false;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        logError(path, ": ", e.what(), "; no call is answered");
        return false;
    }
    if (!j.is_object()) {
        logError(path, ": expected an object; no call is answered");
        return false;
    }
    // An answer holds only the text to send back; the object and operation that receive it come
    // from the call's own arguments. An entry in "messages" names its receiver itself.
    if (auto it = j.find("answers"); it != j.end()) {
        if (!it->is_object())
            logError(path, ": field 'answers': expected an object of method: value");
        else
            for (auto& [method, value] : it->items()) {
                if (value.is_string())
                    m_answers[method] = value.get<std::string>();
                else
                    logError(path, ": field 'answers.", method, "': expected a text; skipped");
            }
    }
    if (auto it = j.find("messages"); it != j.end()) {
        if (!it->is_object())
            logError(path, ": field 'messages': expected an object of method: message");
        else
            for (auto& [method, m] : it->items()) {
                // contains() is asked before each lookup because operator[] on a missing key would
                // add a null member to the object.
                const bool ok = m.is_object() && m.contains("object") && m["object"].is_string() &&
                                m.contains("method") && m["method"].is_string() &&
                                (!m.contains("arg") || m["arg"].is_string());
                if (!ok) {
                    logError(path, ": field 'messages.", method,
                             "': expected { \"object\": text, \"method\": text, \"arg\": text (optional) }; skipped");
                    continue;
                }
                // A missing "arg" stays empty and is not the same as an empty text: deliver() then
                // passes a null pointer to the operation.
                std::optional<std::string> arg;
                if (m.contains("arg")) arg = m["arg"].get<std::string>();
                setMessage(method, m["object"].get<std::string>(), m["method"].get<std::string>(), arg);
            }
    }
    for (auto& [key, value] : j.items())
        if (key != "answers" && key != "messages") logWarn(path, ": unknown field '", key, "'; skipped");
    return true;
}

void PublisherStandIn::setMessage(const std::string& method, const std::string& object, const std::string& operation,
                                  std::optional<std::string> arg) {
    m_messages[method] = {object, operation, std::move(arg)};
}

std::vector<std::string> PublisherStandIn::methods() const {
    std::vector<std::string> out;
    out.reserve(m_calls.size());
    for (const auto& c : m_calls) out.push_back(c.method);
    return out;
}

void PublisherStandIn::call(PublisherBridge& bridge, const PublisherCall& c) {
    // Recorded before any answer is looked up, so methods() lists unanswered calls too. A method
    // may have both an answer and a message; the answer is queued first.
    m_calls.push_back(c);
    logInfo("publisher: ", describeCall(c), " (stand-in: no activity on this platform)");
    if (auto it = m_answers.find(c.method); it != m_answers.end()) {
        if (c.args.size() >= 2)
            bridge.post(c.args[0], c.args[1], it->second);
        else
            logWarn("publisher stand-in: ", c.method, " names no object and answer; not answered");
    }
    if (auto it = m_messages.find(c.method); it != m_messages.end())
        bridge.post(it->second.object, it->second.operation, it->second.arg);
}

// --- the bridge --------------------------------------------------------------------------------

void PublisherBridge::call(std::string_view method, std::vector<std::string> args) {
    // The call keeps the frame in which it was made, even when it is held and replayed later. It
    // is counted here once; the replay in setPlatform() goes straight to the platform and does not
    // count it again.
    PublisherCall c{std::string(method), std::move(args), m_engine.time().frameCount};
    ++m_callCount;
    if (m_platform) {
        m_platform->call(*this, c);
        return;
    }
    // Nothing to talk to yet (a call made before the platform side is attached): keep it, so a
    // registration made while the first scene wakes is not lost.
    if (!m_warnedHeld) {
        logWarn("publisher: ", c.method, " called before a platform side is attached; held until one is");
        m_warnedHeld = true;
    }
    // Makes room before adding, so the held list stays within kMaxHeldCalls and the newest calls
    // survive.
    if (m_held.size() >= kMaxHeldCalls) {
        logWarn("publisher: more than ", kMaxHeldCalls, " calls held; the oldest, ", m_held.front().method,
                ", is dropped");
        m_held.erase(m_held.begin());
    }
    m_held.push_back(std::move(c));
}

void PublisherBridge::post(std::string object, std::string operation, std::optional<std::string> arg) {
    // Nothing is delivered from here, so a handler never runs inside the call that caused its
    // answer.
    m_answers.push_back({std::move(object), std::move(operation), std::move(arg), m_engine.time().frameCount});
}

void PublisherBridge::setPlatform(std::unique_ptr<PublisherPlatform> platform) {
    m_platform = std::move(platform);
    // Attaching or detaching starts a new holding period, so the next held call warns again. With
    // a null platform the calls already held stay held.
    m_warnedHeld = false;
    if (!m_platform) return;
    // The list is emptied before the replay, and m_platform is already set, so a call made during
    // the loop goes directly to the platform and leaves the list being walked alone.
    std::vector<PublisherCall> held;
    held.swap(m_held);
    for (const PublisherCall& c : held) m_platform->call(*this, c);
}

void PublisherBridge::inputPhase() {
    if (m_answers.empty()) return;
    // Answers posted during this frame (also by the handlers called below) wait for the next.
    const uint64_t now = m_engine.time().frameCount;
    std::vector<Answer> due;
    // Due answers are moved out before any handler runs, because a handler may post() into
    // m_answers. An answer posted in frame 10 is kept while the count is 10 and becomes due in
    // frame 11.
    std::erase_if(m_answers, [&](Answer& a) {
        if (a.frame >= now) return false;
        due.push_back(std::move(a));
        return true;
    });
    for (const Answer& a : due) deliver(a);
}

void PublisherBridge::deliver(const Answer& a) {
    SceneObject* target = m_engine.find(a.object);
    if (!target) {
        logWarn("publisher: answer ", a.operation, " for '", a.object, "': no active object of that name; dropped");
        return;
    }
    // A handler may deactivate the object or change its components: call a snapshot, by handle.
    std::vector<Ref<Component>> comps;
    for (auto& c : target->components()) comps.emplace_back(c.get());
    bool any = false;
    for (Ref<Component>& r : comps) {
        Component* c = r.get();
        if (!c) continue;
        // callOp() stands before "|| any" so that each live component is tried; the other way
        // round, the first success would skip the rest.
        any = m_engine.callOp(*c, a.operation, a.arg ? &*a.arg : nullptr) || any;
    }
    if (!any)
        logWarn("publisher: answer ", a.operation, " for '", a.object,
                "': no component there has that operation; dropped");
}

void PublisherBridge::hashState(uint64_t& h) const {
    // Calls made and answers still queued change what happens next.
    const uint64_t parts[2] = {m_callCount, m_answers.size()};
    for (uint64_t p : parts) h = (h ^ p) * 1099511628211ull;
}

void installPublisherStandIn(Engine& e) {
    PublisherBridge* b = e.module<PublisherBridge>();
    if (!b) {
        logError("installPublisherStandIn: the engine has no publisher bridge (installSimModules adds it)");
        return;
    }
    auto standIn = std::make_unique<PublisherStandIn>();
    standIn->loadConfig(e.config().contentRoot + "/publisher.json");
    b->setPlatform(std::move(standIn));
}

}  // namespace eng
