/*
 * Keeps one TypeInfo per component name; the first registration of a name wins, and later ones get
 * that entry back.
 */
#include "engine/type_registry.h"

#include <algorithm>
#include <map>

#include "engine/log.h"

namespace eng {

namespace {
// Filled during static initialisation only; constant while the game runs.
std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& table() {
    // Built on the first call, so registrations made during static initialisation work in whatever
    // order the source files initialise.
    static std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> t;
    return t;
}
}  // namespace

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second.get();
}

const TypeInfo& TypeRegistry::add(const char* name, std::unique_ptr<Component> (*create)(), const char* header,
                                  bool contactEvents) {
    auto& t = table();
    auto it = t.find(std::string_view(name));
    if (it != t.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>(TypeInfo{name, create, header, contactEvents});
    // Taken before the move below empties `info`; the heap object itself stays put.
    const TypeInfo& ref = *info;
    t.emplace(name, std::move(info));
    return ref;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [k, v] : table()) out.push_back(v.get());
    return out;
}

}  // namespace eng
