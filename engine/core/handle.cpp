#include "engine/handle.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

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

namespace {
// "fivedays+0x1a2b3": the call site as an offset into its executable or library, the same on
// every run of one build (addr2line -i -e fivedays 0x1a2b3 names the line).
std::string siteName(const void* site) {
    Dl_info info{};
    if (!dladdr(site, &info) || !info.dli_fbase) return "?";
    std::string file = info.dli_fname ? info.dli_fname : "?";
    if (const size_t slash = file.rfind('/'); slash != std::string::npos) file.erase(0, slash + 1);
    char offset[32];
    std::snprintf(offset, sizeof offset, "+0x%zx",
                  static_cast<size_t>(static_cast<const char*>(site) - static_cast<const char*>(info.dli_fbase)) - 1);
    return file + offset;
}
}  // namespace

void RefBase::reportNullUse(NullSinks& sinks, const void* site, const std::type_info& type) const {
    // Once per engine, call site and type: a broken reference used every frame must not flood
    // the log, and one broken reference must not hide another.
    if (sinks.firstReport(site, type))
        logWarn("null reference of type ", type.name(), " used at ", siteName(site), "; ignored");
}

}  // namespace eng
