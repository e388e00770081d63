#include "engine/handle.h"

namespace eng {

void HandleRegistry::add(Handled& h) {
    const SlotKey key = m_slots.insert(&h);
    h.m_registry = this;
    h.m_index = key.index;
    h.m_generation = key.generation;
}

void HandleRegistry::remove(Handled& h) {
    const SlotKey key{h.m_index, h.m_generation};
    Handled* const* p = m_slots.get(key);
    if (h.m_registry != this || !p || *p != &h) return;
    m_slots.erase(key);
    h.m_registry = nullptr;
}

void NullSinks::rebuildUsed() {
    for (Entry* e : m_used) {
        e->rebuild(e->object.get());
        e->used = false;
    }
    m_used.clear();
}

NullSinks& NullSinks::threadScratch() {
    thread_local NullSinks scratch;
    t_scratch = &scratch;
    return scratch;
}


void RefBase::reportNullUse(NullSinks& sinks, const void* site, const std::type_info& type) const {
    // Once per engine, call site and type: a broken reference used every frame must not flood
    // the log, and one broken reference must not hide another.
    if (sinks.firstReport(site, type)) logWarn("null reference of type ", type.name(), " used; ignored");
}

}  // namespace eng
