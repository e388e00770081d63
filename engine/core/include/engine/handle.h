#pragma once
/// Generational handles: a Ref<T> to an object or component reads as null once its target is
/// destroyed, instead of dangling.
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/log.h"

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

/// Slots with generations; owned by the Engine.
class HandleRegistry {
public:
    void add(Handled& h);
    void remove(Handled& h);
    Handled* resolve(uint32_t index, uint32_t generation) const {
        if (index >= m_slots.size()) return nullptr;
        const Slot& s = m_slots[index];
        return s.generation == generation ? s.ptr : nullptr;
    }
    size_t liveCount() const { return m_live; }

private:
    struct Slot {
        Handled* ptr = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;
    };
    std::vector<Slot> m_slots;
    uint32_t m_freeHead = UINT32_MAX;
    size_t m_live = 0;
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
    void reportNullUse(const char* typeName) const;

private:
    HandleRegistry* m_registry = nullptr;
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

/// A generational handle to a T. Reads null after its target is destroyed. Using a null handle
/// with -> logs once per type and works on a detached default object, so a broken scene reference
/// is a no-op rather than a crash; test with `if (ref)` where the null case matters.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { setHandled(p); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) { setHandled(o.get()); }

    T* get() const {
        static_assert(std::is_base_of_v<Handled, T>, "Ref<T> needs an engine object or component type");
        return static_cast<T*>(getHandled());
    }
    T* operator->() const {
        if (T* p = get()) return p;
        reportNullUse(typeid(T).name());
        return &detached();
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    // A do-nothing target for use through a null handle; never part of any world.
    static T& detached() {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            static T sink;
            return sink;
        } else {
            logError("null reference of abstract type ", typeid(T).name(), " dereferenced");
            std::abort();
        }
    }
};

}  // namespace eng
