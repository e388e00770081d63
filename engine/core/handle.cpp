#include "engine/handle.h"

#include <set>
#include <string>

namespace eng {

void HandleRegistry::add(Handled& h) {
    uint32_t idx;
    if (m_freeHead != UINT32_MAX) {
        idx = m_freeHead;
        m_freeHead = m_slots[idx].nextFree;
    } else {
        idx = static_cast<uint32_t>(m_slots.size());
        m_slots.push_back({});
    }
    Slot& s = m_slots[idx];
    s.ptr = &h;
    h.m_registry = this;
    h.m_index = idx;
    h.m_generation = s.generation;
    ++m_live;
}

void HandleRegistry::remove(Handled& h) {
    if (h.m_registry != this || h.m_index >= m_slots.size()) return;
    Slot& s = m_slots[h.m_index];
    if (s.ptr != &h) return;
    s.ptr = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    s.nextFree = m_freeHead;
    m_freeHead = h.m_index;
    h.m_registry = nullptr;
    --m_live;
}

void RefBase::reportNullUse(const char* typeName) const {
    // Once per type: a broken reference used every frame must not flood the log.
    static std::set<std::string> reported;
    if (reported.insert(typeName).second) logWarn("null reference of type ", typeName, " used; ignored");
}

}  // namespace eng
