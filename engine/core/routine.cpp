/*
 * Runs coroutines as routines that wait for time, frames or fixed steps. Scheduler::start() gives
 * a routine an entry and runs it to its first wait; the awaiters write into the entry what it
 * waits for, and resumeFrame() and resumeFixed() continue those that are ready. A routine awaited
 * by another gets an entry of its own, linked as parent and child, and its end hands control back
 * to the outer one. Finished and cancelled entries stay until sweep() frees them, which happens
 * only while no routine is being run.
 */
#include "engine/routine.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/log.h"

namespace eng {

namespace {
// Waits that end within this of their time count as ended: scaled time is a sum of float frame
// times, so 100 frames of 0.02 s can read a hair under 2 s.
constexpr double kWaitEpsilon = 1e-5;
}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The frame held so far is destroyed first, and the source is emptied, so one Routine owns
        // the frame. The self check keeps an object from destroying the frame it is about to keep.
        if (m_h) m_h.destroy();
        m_h = o.m_h;
        o.m_h = {};
    }
    return *this;
}

// The returned handle is resumed next: the outer routine, or a no-op that returns to whoever
// resumed this one. The finished frame is only marked here and stays allocated until sweep().
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    RoutineEntry* e = h.promise().entry;
    if (!e) return std::noop_coroutine();
    e->kind = WaitKind::Done;
    e->scheduler->markDirty();
    RoutineEntry* p = e->parent;
    if (p && p->child == e) {
        p->child = nullptr;
        // A nested routine that ends during its first synchronous run lets the outer routine
        // simply continue (the outer await_suspend returns false): no transfer here.
        if (!e->startingNested && !p->cancelled) {
            // The outer routine continues by direct transfer and not through run(), so its state
            // has to be set here.
            p->kind = WaitKind::Running;
            return p->h;
        }
    }
    return std::noop_coroutine();
}

bool Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    RoutineEntry* pe = parent.promise().entry;
    if (!pe) {
        child.destroy();
        child = {};
        return false;
    }
    Scheduler& s = *pe->scheduler;
    RoutineEntry* ce = s.adopt(child, pe->owner, pe);
    child = {};
    pe->kind = WaitKind::Nested;
    pe->child = ce;
    // A routine cancelled while it runs may still reach a co_await. The inner routine is then
    // adopted but never run, and both stay suspended until they are freed.
    if (pe->cancelled) {
        ce->cancelled = true;
        return true;
    }
    // Tells FinalAwaiter not to resume the outer routine, which is still inside this function. If
    // the inner one ends in this first run, returning false continues the outer one without
    // suspending it.
    ce->startingNested = true;
    s.run(ce);
    ce->startingNested = false;
    if (ce->kind == WaitKind::Done) {
        pe->kind = WaitKind::Running;
        pe->child = nullptr;
        return false;
    }
    return true;
}

void WaitScaled::await_suspend(Routine::Handle h) noexcept {
    RoutineEntry* e = h.promise().entry;
    if (!e) return;
    e->kind = WaitKind::Scaled;
    e->wakeTime = e->scheduler->scaledTime + seconds;
    // The frame bound makes even a wait of 0 seconds give up one frame: started in frame 10, it
    // can end in frame 11 at the earliest.
    e->wakeFrame = e->scheduler->frame + 1;
}

void WaitRealtime::await_suspend(Routine::Handle h) noexcept {
    RoutineEntry* e = h.promise().entry;
    if (!e) return;
    e->kind = WaitKind::Realtime;
    e->wakeTime = e->scheduler->realTime + seconds;
    e->wakeFrame = e->scheduler->frame + 1;
}

void WaitFrame::await_suspend(Routine::Handle h) noexcept {
    RoutineEntry* e = h.promise().entry;
    if (!e) return;
    e->kind = WaitKind::Frame;
    e->wakeFrame = e->scheduler->frame + 1;
}

void WaitFixedStep::await_suspend(Routine::Handle h) noexcept {
    RoutineEntry* e = h.promise().entry;
    if (!e) return;
    e->kind = WaitKind::FixedStep;
    e->wakeFixed = e->scheduler->fixedStep + 1;
}

Scheduler::~Scheduler() { clear(); }

// Takes over the coroutine frame. Entries are allocated singly, so pointers to them stay valid
// while m_entries grows. The owner's count raised here is lowered again in sweep() or clear().
RoutineEntry* Scheduler::adopt(Routine::Handle h, Component* owner, RoutineEntry* parent) {
    auto e = std::make_unique<RoutineEntry>();
    e->h = h;
    e->id = m_nextId++;
    e->owner = owner;
    e->scheduler = this;
    e->parent = parent;
    h.promise().entry = e.get();
    if (owner) owner->m_routineCount++;
    RoutineEntry* raw = e.get();
    m_entries.push_back(std::move(e));
    return raw;
}

void Scheduler::run(RoutineEntry* e) {
    e->kind = WaitKind::Running;
    // While the depth is above zero, sweep() does nothing, so a routine that stops itself or its
    // owner does not destroy a frame still in use.
    ++m_depth;
    e->h.resume();
    --m_depth;
}

RoutineHandle Scheduler::start(Component* owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return {};
    RoutineEntry* e = adopt(h, owner, nullptr);
    // Copied before the run, because sweep() may free the entry of a routine that ends at once.
    // Its handle then matches no entry and isRunning() gives false.
    const uint64_t id = e->id;
    run(e);
    if (m_depth == 0) sweep();
    return RoutineHandle{id};
}

// Only marks, from the given routine down through the ones it waits for; the frames are destroyed
// in sweep().
void Scheduler::cancelChain(RoutineEntry* e) {
    while (e) {
        if (!e->cancelled) {
            e->cancelled = true;
            m_dirty = true;
        }
        e = e->child;
    }
}

void Scheduler::stop(RoutineHandle h) {
    if (!h) return;
    for (auto& e : m_entries) {
        if (e->id == h.id) {
            cancelChain(e.get());
            break;
        }
    }
    if (m_depth == 0) sweep();
}

void Scheduler::stopAll(Component* owner) {
    if (!owner || owner->m_routineCount == 0) return;
    for (auto& e : m_entries)
        if (e->owner == owner) cancelChain(e.get());
    if (m_depth == 0) sweep();
}

bool Scheduler::isRunning(RoutineHandle h) const {
    for (auto& e : m_entries)
        if (e->id == h.id) return !e->cancelled && e->kind != WaitKind::Done;
    return false;
}

size_t Scheduler::activeCount() const {
    size_t n = 0;
    for (auto& e : m_entries)
        if (!e->cancelled && e->kind != WaitKind::Done) ++n;
    return n;
}

template <class Pred>
void Scheduler::resumeWhere(Pred ready) {
    // Routines started while resuming are appended; they wait at least one frame or step, so
    // the growing size is safe to follow.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // A raw pointer is taken afresh in each round because starting a routine may reallocate
        // the vector; the entry itself does not move.
        RoutineEntry* e = m_entries[i].get();
        if (e->cancelled || !ready(*e)) continue;
        run(e);
    }
    sweep();
}

void Scheduler::resumeFrame() {
    const double t = scaledTime + kWaitEpsilon;
    const double rt = realTime + kWaitEpsilon;
    const uint64_t f = frame;
    resumeWhere([&](const RoutineEntry& e) {
        switch (e.kind) {
            case WaitKind::Scaled: return f >= e.wakeFrame && t >= e.wakeTime;
            case WaitKind::Realtime: return f >= e.wakeFrame && rt >= e.wakeTime;
            case WaitKind::Frame: return f >= e.wakeFrame;
            // Running, nested and finished routines are not resumed from here. A nested wait ends
            // through the inner routine's FinalAwaiter instead.
            default: return false;
        }
    });
}

void Scheduler::resumeFixed() {
    const uint64_t s = fixedStep;
    resumeWhere([&](const RoutineEntry& e) { return e.kind == WaitKind::FixedStep && s >= e.wakeFixed; });
}

void Scheduler::sweep() {
    if (m_depth != 0 || !m_dirty) return;
    m_dirty = false;
    // Free frames first, then unlink survivors from freed entries, then drop the entries.
    bool any = false;
    for (auto& e : m_entries) {
        if (!e->cancelled && e->kind != WaitKind::Done) continue;
        if (e->owner) e->owner->m_routineCount--;
        e->h.destroy();
        e->h = {};
        e->owner = nullptr;
        any = true;
    }
    if (!any) return;
    // An empty handle marks an entry as freed. Links to such entries are cleared while the entries
    // still exist, since the test has to read them; only then are they erased.
    auto dead = [](const RoutineEntry* e) { return e && !e->h; };
    for (auto& e : m_entries) {
        if (dead(e->parent)) e->parent = nullptr;
        if (dead(e->child)) e->child = nullptr;
    }
    std::erase_if(m_entries, [&](const std::unique_ptr<RoutineEntry>& e) { return dead(e.get()); });
}

void Scheduler::clear() {
    for (auto& e : m_entries) {
        // Writes to the owner, so a component with routines still listed must be alive when the
        // scheduler is cleared or destroyed.
        if (e->owner) e->owner->m_routineCount--;
        e->h.destroy();
    }
    m_entries.clear();
}

}  // namespace eng
