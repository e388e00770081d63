#pragma once
/// Generational handles: a Ref<T> to an object or component reads as null once its target is
/// destroyed, instead of dangling.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/slot_map.h"

namespace eng {

class HandleRegistry;

/// Base of everything a Ref can point at (scene objects and components).
class Handled {
public:
    Handled() = default;
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;
    virtual ~Handled() = default;

    HandleRegistry* handleRegistry() const { return m_registry; }
    uint32_t handleIndex() const { return m_index; }
    uint32_t handleGeneration() const { return m_generation; }

private:
    friend class HandleRegistry;
    HandleRegistry* m_registry = nullptr;
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

/// Stand-in targets for use through a null handle: one default object per type, so a broken
/// reference is a no-op rather than a crash. Each engine owns one set (see current() for code
/// that runs outside any engine); every sink used is rebuilt from its default at the start
/// of the next frame, so a write through a null handle is never read back a frame later. Also
/// remembers which (call site, type) pairs were logged, so each is logged once.
class NullSinks {
public:
    NullSinks() = default;
    NullSinks(const NullSinks&) = delete;
    NullSinks& operator=(const NullSinks&) = delete;

    /// The sink of type T (built on first use); the same address for the sinks' whole life.
    template <class T>
    T& get() {
        Entry& e = m_entries[std::type_index(typeid(T))];
        if (!e.object) {
            e.object = std::make_unique<T>();
            e.rebuild = [](Handled* h) {
                T* t = static_cast<T*>(h);
                std::destroy_at(t);
                std::construct_at(t);
            };
        }
        if (!e.used) {
            e.used = true;
            m_used.push_back(&e);
        }
        return static_cast<T&>(*e.object);
    }
    /// Rebuilds every sink used since the last reset from its default, in place (a pointer
    /// kept across the reset still points at a live object).
    void reset() {
        if (!m_used.empty()) rebuildUsed();
    }
    /// True the first time a null use of `type` is reported from `site`.
    bool firstReport(const void* site, const std::type_info& type) { return m_reported.emplace(site, type).second; }

    /// The sinks null handles bound to no engine fall back on: those of the engine whose frame,
    /// scene load or lifecycle call is running on this thread, or else a scratch set of this
    /// thread's own, which is reset whenever any engine on the thread starts a frame.
    static NullSinks& current() { return t_current ? *t_current : threadScratch(); }
    /// Makes `sinks` current on this thread for the scope's life (nests).
    class Scope {
    public:
        explicit Scope(NullSinks& sinks) : m_previous(t_current) { t_current = &sinks; }
        ~Scope() { t_current = m_previous; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        NullSinks* m_previous;
    };
    /// This thread's scratch set (what current() gives outside every engine).
    static NullSinks& threadScratch();
    /// Resets this thread's scratch set if it was ever made (what each frame start does).
    static void resetThreadScratch() {
        if (t_scratch) t_scratch->reset();
    }

private:
    static inline thread_local NullSinks* t_current = nullptr;  // the running engine's sinks
    static inline thread_local NullSinks* t_scratch = nullptr;  // set once the scratch set exists
    void rebuildUsed();
    struct Entry {
        std::unique_ptr<Handled> object;
        void (*rebuild)(Handled*) = nullptr;
        bool used = false;
    };
    std::unordered_map<std::type_index, Entry> m_entries;  // node-based: Entry addresses hold
    std::vector<Entry*> m_used;
    std::set<std::pair<const void*, std::type_index>> m_reported;
};

/// Slots with generations (an eng::SlotMap); owned by the Engine, with its null-handle sinks.
class HandleRegistry {
public:
    void add(Handled& h);
    void remove(Handled& h);
    Handled* resolve(uint32_t index, uint32_t generation) const {
        Handled* const* p = m_slots.get(SlotKey{index, generation});
        return p ? *p : nullptr;
    }
    size_t liveCount() const { return m_slots.size(); }
    NullSinks& nullSinks() { return m_sinks; }

private:
    SlotMap<Handled*> m_slots;
    NullSinks m_sinks;
};

/// Untyped part of a handle; what reflection and clone remapping work on.
class RefBase {
public:
    Handled* getHandled() const { return m_registry ? m_registry->resolve(m_index, m_generation) : nullptr; }
    void setHandled(Handled* h) {
        if (h && h->handleRegistry()) {
            m_registry = h->handleRegistry();
            m_index = h->handleIndex();
            m_generation = h->handleGeneration();
        } else {
            m_registry = nullptr;
            m_index = m_generation = 0;
        }
    }
    void reset() { setHandled(nullptr); }
    explicit operator bool() const { return getHandled() != nullptr; }

protected:
    /// The sinks a null use of this handle goes to: its engine's when it was ever bound to a
    /// target (the target is gone), else NullSinks::current().
    NullSinks& nullSinks() const { return m_registry ? m_registry->nullSinks() : NullSinks::current(); }
    /// Logs a null use once per sink set, call site and type.
    void reportNullUse(NullSinks& sinks, const void* site, const std::type_info& type) const;

private:
    HandleRegistry* m_registry = nullptr;
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

/// A generational handle to a T. Reads null after its target is destroyed. Using a null handle
/// with -> logs once per engine and call site and works on that engine's sink for T (see
/// NullSinks), so a broken scene reference is a no-op rather than a crash; test with `if (ref)`
/// where the null case matters.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { setHandled(p); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) {
        setHandled(o.get());
    }

    T* get() const {
        static_assert(std::is_base_of_v<Handled, T>, "Ref<T> needs an engine object or component type");
        return static_cast<T*>(getHandled());
    }
    // Always inlined, so the slow path's return address names the caller's line: "log once"
    // is kept per call site.
    [[gnu::always_inline]] inline T* operator->() const {
        if (T* p = get()) return p;
        return nullUse();
    }
    [[gnu::always_inline]] inline T& operator*() const {
        if (T* p = get()) return *p;
        return *nullUse();
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    [[gnu::noinline]] T* nullUse() const {
        NullSinks& sinks = nullSinks();
        reportNullUse(sinks, __builtin_return_address(0), typeid(T));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            return &sinks.get<T>();
        } else {
            logError("null reference of abstract type ", typeid(T).name(), " dereferenced");
            std::abort();
        }
    }
};

}  // namespace eng
