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

void NullSinks::reset() {
    for (Entry* e : m_used) {
        e->rebuild(e->object.get());
        e->used = false;
    }
    m_used.clear();
}

namespace {
thread_local NullSinks* t_current = nullptr;
}  // namespace

NullSinks& NullSinks::threadScratch() {
    thread_local NullSinks scratch;
    return scratch;
}

NullSinks& NullSinks::current() { return t_current ? *t_current : threadScratch(); }

NullSinks::Scope::Scope(NullSinks& sinks) : m_previous(t_current) { t_current = &sinks; }
NullSinks::Scope::~Scope() { t_current = m_previous; }

void RefBase::reportNullUse(NullSinks& sinks, const void* site, const std::type_info& type) const {
    // Once per engine, call site and type: a broken reference used every frame must not flood
    // the log, and one broken reference must not hide another.
    if (sinks.firstReport(site, type)) logWarn("null reference of type ", type.name(), " used; ignored");
}

}  // namespace eng
