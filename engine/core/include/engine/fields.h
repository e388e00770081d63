#pragma once
/// Reflection: each component lists its public fields and its operations by name in one
/// `describe(Fields&)`. The same list drives scene binding, spawn copies, invoke by name,
/// send-message, text dumps and the state hash.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/curve.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace eng {

class Component;
class SceneObject;
class Routine;
class Prefab;

/// How a reference field finds its target: the object itself or a component of its type on it.
struct RefSlot {
    RefBase* ref;
    const char* typeName;
    Handled* (*fromObject)(SceneObject& obj);  // target on an object, or null when it has none
    bool (*accepts)(Handled* h);               // whether h may be stored in this slot
};

/// A list of references, seen element by element.
struct RefListSlot {
    const char* typeName;
    size_t (*size)(void* list);
    void (*resize)(void* list, size_t n);
    RefBase* (*at)(void* list, size_t i);
    Handled* (*fromObject)(SceneObject& obj);
    bool (*accepts)(Handled* h);
    void* list;
};

/// A shared reference to a prefab (a template spawned by name).
using PrefabRef = std::shared_ptr<Prefab>;

/// An operation callable by name: no argument, or one string (send-message with a string).
using OpFn = void (*)(Component& self, const void* member, const std::string* arg);

struct OpEntry {
    std::string name;
    OpFn call;
    // Member-function pointer storage (largest member pointer on the supported ABIs is 2 words).
    alignas(void*) unsigned char member[2 * sizeof(void*)];
    bool takesString;
};

Handled* objectOf(SceneObject& obj);

/// A declaration in describe() beside the fields, read only by tools (the scene checker).
enum class FieldNote {
    Optional,      // the named reference, list or prefab field may stay unset in content
    LooksUp,       // a constant object name or "A/B" path found in the scene (Engine::find)
    LooksUpChild,  // a constant child name or path under the component's own object (findChild)
    LooksUpTag,    // a constant tag compared with or found by (compareTag, findAllWithTag)
};

/// The visitor a component's describe() is called with.
class Fields {
public:
    virtual ~Fields() = default;
    virtual void field(std::string_view name, bool& v) = 0;
    virtual void field(std::string_view name, int& v) = 0;
    virtual void field(std::string_view name, float& v) = 0;
    virtual void field(std::string_view name, std::string& v) = 0;
    virtual void field(std::string_view name, Vec3& v) = 0;
    virtual void field(std::string_view name, Quat& v) = 0;
    virtual void field(std::string_view name, Color& v) = 0;
    virtual void field(std::string_view name, std::vector<float>& v) = 0;
    virtual void field(std::string_view name, std::vector<int>& v) = 0;
    virtual void field(std::string_view name, std::vector<std::string>& v) = 0;
    virtual void field(std::string_view name, PrefabRef& v) = 0;
    /// A curve is its flat list of numbers to every visitor but the scene loader, which checks
    /// the list's shape against the file it reads.
    virtual void curveField(std::string_view name, Curve& v) {
        std::vector<float> flat = v.flat();
        field(name, flat);
        std::string error;
        Curve read;
        if (Curve::fromFlat(flat, read, error)) v = std::move(read);
    }
    virtual void refField(std::string_view name, const RefSlot& slot) = 0;
    virtual void refListField(std::string_view name, const RefListSlot& slot) = 0;
    /// What describe() declares beside its fields; only the scene checker listens. `into` names
    /// the reference field a look-up fills at run time (empty: none).
    virtual void note(FieldNote, std::string_view /*text*/, std::string_view /*into*/) {}

    /// The reference field `field` (a Ref, a list of them or a prefab) may stay unset in
    /// content: the component works without it, or fills it itself from its own object.
    void optional(std::string_view field) { note(FieldNote::Optional, field, {}); }
    /// The component finds an object by this constant name or "A/B" path in its scene; when the
    /// result goes into a described reference field, name it as `into` (it may then stay unset).
    void looksUp(std::string_view nameOrPath, std::string_view into = {}) {
        note(FieldNote::LooksUp, nameOrPath, into);
    }
    /// The component finds this constant child name or path under its own object.
    void looksUpChild(std::string_view path, std::string_view into = {}) { note(FieldNote::LooksUpChild, path, into); }
    /// The component compares other objects' tags with, or finds objects by, this constant tag.
    void looksUpTag(std::string_view tag, std::string_view into = {}) { note(FieldNote::LooksUpTag, tag, into); }

    /// Only visitors that collect operations return true; the others skip op() for free.
    virtual bool wantsOps() const { return false; }
    virtual void opEntry(const OpEntry&) {}

    void field(std::string_view name, Curve& v) { curveField(name, v); }
    void field(std::string_view name, double& v) {
        float f = static_cast<float>(v);
        field(name, f);
        v = f;
    }
    template <class E>
    requires std::is_enum_v<E>
    void field(std::string_view name, E& v) {
        int i = static_cast<int>(v);
        field(name, i);
        v = static_cast<E>(i);
    }
    template <class T>
    void field(std::string_view name, Ref<T>& r) {
        refField(name, RefSlot{&r, typeid(T).name(), &targetOn<T>, &accepts<T>});
    }
    template <class T>
    void field(std::string_view name, std::vector<Ref<T>>& v) {
        refListField(
            name, RefListSlot{typeid(T).name(), [](void* l) { return static_cast<std::vector<Ref<T>>*>(l)->size(); },
                              [](void* l, size_t n) { static_cast<std::vector<Ref<T>>*>(l)->resize(n); },
                              [](void* l, size_t i) -> RefBase* { return &(*static_cast<std::vector<Ref<T>>*>(l))[i]; },
                              &targetOn<T>, &accepts<T>, &v});
    }

    /// An operation by name; `fn` is a member function of the component (void or a routine).
    template <class C, class R>
    void op(std::string_view name, R (C::*fn)()) {
        if (!wantsOps()) return;
        OpEntry e = makeEntry(name, fn, false);
        e.call = [](Component& self, const void* member, const std::string*) {
            auto f = *static_cast<R (C::*const*)()>(member);
            invokeMember<C, R>(self, f);
        };
        opEntry(e);
    }
    template <class C, class R>
    void op(std::string_view name, R (C::*fn)(std::string)) {
        if (!wantsOps()) return;
        OpEntry e = makeEntry(name, fn, true);
        e.call = [](Component& self, const void* member, const std::string* arg) {
            auto f = *static_cast<R (C::*const*)(std::string)>(member);
            invokeMember<C, R>(self, f, arg ? *arg : std::string());
        };
        opEntry(e);
    }

    /// Operations that take a widget's value (a drop-down's index, a slider's value, a toggle's
    /// state). Scene entries and send-message pass it as text; it is read as the number here, and
    /// text that is not one reads as 0 (false).
    template <class C, class R>
    void op(std::string_view name, R (C::*fn)(int)) {
        if (!wantsOps()) return;
        OpEntry e = makeEntry(name, fn, true);
        e.call = [](Component& self, const void* member, const std::string* arg) {
            auto f = *static_cast<R (C::*const*)(int)>(member);
            invokeMember<C, R>(self, f, static_cast<int>(std::strtol(arg ? arg->c_str() : "", nullptr, 10)));
        };
        opEntry(e);
    }
    template <class C, class R>
    void op(std::string_view name, R (C::*fn)(float)) {
        if (!wantsOps()) return;
        OpEntry e = makeEntry(name, fn, true);
        e.call = [](Component& self, const void* member, const std::string* arg) {
            auto f = *static_cast<R (C::*const*)(float)>(member);
            invokeMember<C, R>(self, f, std::strtof(arg ? arg->c_str() : "", nullptr));
        };
        opEntry(e);
    }
    template <class C, class R>
    void op(std::string_view name, R (C::*fn)(bool)) {
        if (!wantsOps()) return;
        OpEntry e = makeEntry(name, fn, true);
        e.call = [](Component& self, const void* member, const std::string* arg) {
            auto f = *static_cast<R (C::*const*)(bool)>(member);
            invokeMember<C, R>(self, f, arg && (*arg == "1" || *arg == "true"));
        };
        opEntry(e);
    }

    template <class T>
    static Handled* targetOn(SceneObject& obj);
    template <class T>
    static bool accepts(Handled* h) {
        return h && dynamic_cast<T*>(h) != nullptr;
    }

private:
    template <class F>
    static OpEntry makeEntry(std::string_view name, F fn, bool takesString) {
        static_assert(sizeof(F) <= sizeof(OpEntry::member), "member pointer too large");
        OpEntry e{};
        e.name = std::string(name);
        e.takesString = takesString;
        new (e.member) F(fn);
        return e;
    }
    template <class C, class R, class F, class... A>
    static void invokeMember(Component& self, F f, A&&... a);
};

}  // namespace eng
