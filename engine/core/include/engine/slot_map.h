#pragma once
/// A generational slot map: values live in slots addressed by (index, generation). Erasing a
/// value bumps its slot's generation, so every key handed out for it reads as absent from then
/// on, even after the slot is reused. Freed slots are reused last-freed first. This is the one
/// id scheme of the engine: object and component handles, physics bodies and colliders, and
/// navigation agents and obstacles all sit on it.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace eng {

/// A key into a SlotMap. Generation 0 is never live, so a default key is always absent.
struct SlotKey {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const SlotKey&) const = default;
};

template <class T>
class SlotMap {
public:
    /// Stores a value in a free slot (the last freed one first) or a new slot at the end.
    SlotKey insert(T value) {
        uint32_t index;
        if (m_freeHead != kNoSlot) {
            index = m_freeHead;
            m_freeHead = m_slots[index].nextFree;
        } else {
            index = static_cast<uint32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        Slot& s = m_slots[index];
        s.value.emplace(std::move(value));
        s.nextFree = kNoSlot;
        ++m_live;
        return SlotKey{index, s.generation};
    }

    /// Removes the value a live key names; false (and nothing changes) for an absent key.
    bool erase(SlotKey key) {
        if (!contains(key)) return false;
        Slot& s = m_slots[key.index];
        s.value.reset();
        if (++s.generation == 0) s.generation = 1;  // wrapped: 0 stays reserved for "never live"
        s.nextFree = m_freeHead;
        m_freeHead = key.index;
        --m_live;
        return true;
    }

    bool contains(SlotKey key) const {
        return key.index < m_slots.size() && m_slots[key.index].generation == key.generation &&
               m_slots[key.index].value.has_value();
    }

    /// The value a key names, or null when the key is stale, freed or never handed out.
    T* get(SlotKey key) { return contains(key) ? &*m_slots[key.index].value : nullptr; }
    const T* get(SlotKey key) const { return contains(key) ? &*m_slots[key.index].value : nullptr; }

    /// The key of the live value in a slot (for code that stores bare indices, e.g. in a
    /// library's user data); an absent key for a free slot.
    SlotKey keyAt(uint32_t index) const {
        if (index >= m_slots.size() || !m_slots[index].value) return {};
        return SlotKey{index, m_slots[index].generation};
    }
    /// The live value in a slot, or null for a free slot.
    T* atIndex(uint32_t index) { return get(keyAt(index)); }
    const T* atIndex(uint32_t index) const { return get(keyAt(index)); }
    /// The value in a slot the caller knows to be live (an index kept beside a live key, on
    /// a hot path): no generation check. Asserts in debug builds.
    T& valueAt(uint32_t index) {
        assert(index < m_slots.size() && m_slots[index].value);
        return *m_slots[index].value;
    }
    const T& valueAt(uint32_t index) const {
        assert(index < m_slots.size() && m_slots[index].value);
        return *m_slots[index].value;
    }

    /// Number of live values.
    size_t size() const { return m_live; }
    bool empty() const { return m_live == 0; }
    /// Number of slots, live or free; indices are below this.
    size_t slotCount() const { return m_slots.size(); }

    /// Calls fn(key, value) for every live value in slot order.
    template <class Fn>
    void forEach(Fn&& fn) {
        for (uint32_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].value) fn(SlotKey{i, m_slots[i].generation}, *m_slots[i].value);
    }
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (uint32_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].value) fn(SlotKey{i, m_slots[i].generation}, *m_slots[i].value);
    }

    /// Removes every value; keys handed out before read as absent afterwards.
    void clear() {
        for (uint32_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].value) erase(SlotKey{i, m_slots[i].generation});
    }

private:
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    struct Slot {
        std::optional<T> value;
        uint32_t generation = 1;
        uint32_t nextFree = kNoSlot;
    };
    std::vector<Slot> m_slots;
    uint32_t m_freeHead = kNoSlot;
    size_t m_live = 0;
};

}  // namespace eng
