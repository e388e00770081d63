#pragma once
/// The bridge to the publisher's platform side (on a phone, the publisher's activity). The game
/// calls platform methods by name with string arguments and never waits for them; the platform
/// side answers later by naming a scene object and one of its operations. Answers are queued and
/// delivered in phase 1 of a later frame, never inside call(): each goes to the object of that
/// name as the global find finds it, and the operation (zero or one string) is called on every
/// component of that object that has it. An answer for no object, or for an operation no
/// component has, is logged and dropped.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace eng {

class PublisherBridge;

/// One platform call as the platform side received it.
struct PublisherCall {
    std::string method;
    std::vector<std::string> args;
    uint64_t frame = 0;  // the engine frame it was made in (0: before the first frame)
};

/// The platform side. call() must return at once; it answers, if at all, through
/// bridge.post() (never by calling into the game itself).
class PublisherPlatform {
public:
    virtual ~PublisherPlatform() = default;
    virtual void call(PublisherBridge& bridge, const PublisherCall& call) = 0;
};

/// The platform side on desktop and headless, where there is no activity: logs and records
/// every call, and answers the registration calls from a small config. A registration call
/// names its answer's object and operation in its first two arguments; "answers" maps such a
/// method to the value answered. "messages" maps a method to a fixed answer (object, operation
/// and an optional argument), e.g. the reward a finished video sends. Tests change both in code
/// and inject answers of their own through the bridge's post().
///
///   { "answers": { "SetPolicy": "1", ... },
///     "messages": { "ShowAD_JL": { "object": "ADSS", "method": "RVCallBack" } } }
class PublisherStandIn : public PublisherPlatform {
public:
    /// Reads the config. A missing file gives no answers (one log line); a bad field is logged
    /// with the file and field name and skipped. False when the file is missing or unreadable.
    bool loadConfig(const std::string& path);
    void setAnswer(const std::string& method, const std::string& value) { m_answers[method] = value; }
    void setMessage(const std::string& method, const std::string& object, const std::string& operation,
                    std::optional<std::string> arg = std::nullopt);
    void clearAnswers() {
        m_answers.clear();
        m_messages.clear();
    }

    const std::vector<PublisherCall>& calls() const { return m_calls; }
    /// The methods called, in order.
    std::vector<std::string> methods() const;
    void clearCalls() { m_calls.clear(); }

    void call(PublisherBridge& bridge, const PublisherCall& call) override;

private:
    struct Message {
        std::string object, operation;
        std::optional<std::string> arg;
    };
    std::map<std::string, std::string, std::less<>> m_answers;
    std::map<std::string, Message, std::less<>> m_messages;
    std::vector<PublisherCall> m_calls;
};

/// The engine module that carries calls out and answers in (phase 1).
class PublisherBridge : public EngineModule {
public:
    explicit PublisherBridge(Engine& e) : m_engine(e) {}

    /// Calls a platform method by name and returns at once. With no platform attached yet the
    /// call is held (in order, up to kMaxHeldCalls) and made when one is attached.
    void call(std::string_view method, std::vector<std::string> args = {});
    /// Queues an answer for the object named `object`: its operation `operation`, with `arg` or
    /// with no argument. Main loop only. Delivered in phase 1 of the next frame.
    void post(std::string object, std::string operation, std::optional<std::string> arg = std::nullopt);

    /// Attaches the platform side; calls held so far are made now, in order.
    void setPlatform(std::unique_ptr<PublisherPlatform> platform);
    PublisherPlatform* platform() const { return m_platform.get(); }
    /// The platform side when it is the stand-in, else null.
    PublisherStandIn* standIn() const { return dynamic_cast<PublisherStandIn*>(m_platform.get()); }

    size_t pendingAnswers() const { return m_answers.size(); }
    size_t heldCalls() const { return m_held.size(); }
    uint64_t callCount() const { return m_callCount; }

    void inputPhase() override;
    void hashState(uint64_t& h) const override;

    static constexpr size_t kMaxHeldCalls = 256;

private:
    struct Answer {
        std::string object, operation;
        std::optional<std::string> arg;
        uint64_t frame;  // the frame it was posted in; delivered in a later one
    };
    void deliver(const Answer& a);

    Engine& m_engine;
    std::unique_ptr<PublisherPlatform> m_platform;
    std::vector<PublisherCall> m_held;
    std::vector<Answer> m_answers;
    uint64_t m_callCount = 0;
    bool m_warnedHeld = false;
};

/// Attaches the stand-in reading `<content>/publisher.json` to the engine's bridge (desktop and
/// headless have no activity). Logs and does nothing when the bridge is not installed.
void installPublisherStandIn(Engine& e);

}  // namespace eng
