#pragma once
/// Timed routines: C++20 coroutines owned by a component and resumed by the engine's frame.
///
/// Habits that keep g++ 12 happy: a routine is a member (or free) function taking parameters by
/// value, never a capturing lambda; `co_await` stands as its own statement; the frame holds no
/// reference to a temporary.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace eng {

class Component;
class Scheduler;
struct RoutineEntry;

/// The return type of every routine.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineEntry* entry = nullptr;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    /// Awaiting a routine runs it at once as a nested routine of the same owner; the outer one
    /// resumes in the phase in which the nested one ends.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() noexcept { return !child; }
        bool await_suspend(Handle parent) noexcept;
        void await_resume() noexcept {}
    };

    Routine() = default;
    explicit Routine(Handle h) : m_h(h) {}
    Routine(Routine&& o) noexcept : m_h(o.m_h) { o.m_h = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_h) m_h.destroy();
    }

    Handle release() {
        Handle h = m_h;
        m_h = {};
        return h;
    }
    NestedAwaiter operator co_await() && { return NestedAwaiter{release()}; }

private:
    Handle m_h;
};

/// Identifies a started routine, to stop it.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t { Running, Scaled, Realtime, Frame, FixedStep, Nested, Done };

struct RoutineEntry {
    Routine::Handle h;
    uint64_t id = 0;
    Component* owner = nullptr;
    Scheduler* scheduler = nullptr;
    WaitKind kind = WaitKind::Running;
    double wakeTime = 0;
    uint64_t wakeFrame = 0;
    uint64_t wakeFixed = 0;
    RoutineEntry* parent = nullptr;
    RoutineEntry* child = nullptr;
    bool cancelled = false;
    bool startingNested = false;
};

/// Awaitables.
struct WaitScaled {
    float seconds;
    bool await_ready() noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() noexcept {}
};
struct WaitRealtime {
    float seconds;
    bool await_ready() noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() noexcept {}
};
struct WaitFrame {
    bool await_ready() noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() noexcept {}
};
struct WaitFixedStep {
    bool await_ready() noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() noexcept {}
};

/// Waits `seconds` of scaled game time; resumes no earlier than the next frame, wait(0) too.
inline WaitScaled wait(float seconds) { return WaitScaled{seconds}; }
/// Waits `seconds` of real time, whatever the time scale.
inline WaitRealtime waitRealtime(float seconds) { return WaitRealtime{seconds}; }
/// Resumes in the next frame's routine phase.
inline WaitFrame nextFrame() { return {}; }
/// Resumes after the next physics step.
inline WaitFixedStep nextFixedStep() { return {}; }

/// Runs routines. Owned by the Engine; clocks are fed by the frame loop.
class Scheduler {
public:
    ~Scheduler();

    /// Starts `r` for `owner` and runs it up to its first co_await.
    RoutineHandle start(Component* owner, Routine r);
    void stop(RoutineHandle h);
    void stopAll(Component* owner);
    bool isRunning(RoutineHandle h) const;
    size_t activeCount() const;

    /// Phase 4: scaled waits that ran out, real-time waits, frame waits, in start order.
    void resumeFrame();
    /// After each physics step: routines waiting for a fixed step.
    void resumeFixed();
    /// Frees finished and stopped routines; only when no routine is executing.
    void sweep();
    /// Destroys every routine at once (engine shutdown).
    void clear();

    void markDirty() { m_dirty = true; }

    double scaledTime = 0;
    double realTime = 0;
    uint64_t frame = 0;
    uint64_t fixedStep = 0;

private:
    friend struct Routine::NestedAwaiter;
    RoutineEntry* adopt(Routine::Handle h, Component* owner, RoutineEntry* parent);
    void run(RoutineEntry* e);
    void cancelChain(RoutineEntry* e);
    template <class Pred>
    void resumeWhere(Pred ready);

    std::vector<std::unique_ptr<RoutineEntry>> m_entries;
    uint64_t m_nextId = 1;
    int m_depth = 0;
    bool m_dirty = false;
};

}  // namespace eng
