#pragma once
/// Component types by name, so scene files can create them. Filled at start-up by the
/// ENGINE_COMPONENT macro in each class; read-only afterwards.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Component;

struct TypeInfo {
    std::string name;
    std::unique_ptr<Component> (*create)();
};

/// All registered component types.
class TypeRegistry {
public:
    static const TypeInfo* find(std::string_view name);
    static const TypeInfo& add(const char* name, std::unique_ptr<Component> (*create)());
    static std::vector<const TypeInfo*> all();
};

template <class T>
const TypeInfo& registerComponentType(const char* name) {
    return TypeRegistry::add(name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
}

}  // namespace eng

/// Put inside each concrete component class: gives it a type name for scene files and
/// registers it at start-up.
#define ENGINE_COMPONENT(T)                                                                        \
public:                                                                                            \
    static const ::eng::TypeInfo& staticType() {                                                   \
        static const ::eng::TypeInfo& info = ::eng::registerComponentType<T>(#T);                  \
        return info;                                                                               \
    }                                                                                              \
    const ::eng::TypeInfo& typeInfo() const override { return staticType(); }                     \
                                                                                                   \
private:                                                                                           \
    static inline const ::eng::TypeInfo& engineAutoRegister_ = staticType();                       \
                                                                                                   \
public:
