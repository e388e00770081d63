#pragma once
/// Component types by name, so scene files can create them. Filled at start-up by the
/// ENGINE_COMPONENT macro in each class; read-only afterwards.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class Component;
class Collider;
struct Collision;

struct TypeInfo {
    std::string name;
    std::unique_ptr<Component> (*create)();
    /// The header that declares the type, as the compiler spelled it (__FILE__ at the
    /// ENGINE_COMPONENT line): absolute or relative to the build folder; tools trim it.
    const char* header = "";
    /// Whether the type (or a base of it below Component) handles trigger or collision events;
    /// physics skips objects none of whose components do.
    bool contactEvents = true;
};

/// All registered component types.
class TypeRegistry {
public:
    static const TypeInfo* find(std::string_view name);
    static const TypeInfo& add(const char* name, std::unique_ptr<Component> (*create)(), const char* header = "",
                               bool contactEvents = true);
    static std::vector<const TypeInfo*> all();
};

/// Whether T declares (or inherits from a class below Component) any trigger or collision
/// handler: a handler Component's own empty one is the only one with Component's member type.
template <class T>
constexpr bool handlesContactEvents() {
    return !std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)> ||
           !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)> ||
           !std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Collider&)> ||
           !std::is_same_v<decltype(&T::onCollisionEnter), void (Component::*)(const Collision&)> ||
           !std::is_same_v<decltype(&T::onCollisionStay), void (Component::*)(const Collision&)> ||
           !std::is_same_v<decltype(&T::onCollisionExit), void (Component::*)(const Collision&)>;
}

template <class T>
const TypeInfo& registerComponentType(const char* name, const char* header = "") {
    return TypeRegistry::add(
        name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); }, header, handlesContactEvents<T>());
}

}  // namespace eng

/// Put inside each concrete component class: gives it a type name for scene files and
/// registers it at start-up.
#define ENGINE_COMPONENT(T)                                                                 \
public:                                                                                     \
    static const ::eng::TypeInfo& staticType() {                                            \
        static const ::eng::TypeInfo& info = ::eng::registerComponentType<T>(#T, __FILE__); \
        return info;                                                                        \
    }                                                                                       \
    const ::eng::TypeInfo& typeInfo() const override { return staticType(); }               \
                                                                                            \
private:                                                                                    \
    static inline const ::eng::TypeInfo& engineAutoRegister_ = staticType();                \
                                                                                            \
public:
