/*
 * Walks the fields of a component through visitors that the component's own describe() calls once
 * per field, in a fixed order. Copying makes two walks: one stores the source's values in a list,
 * the next hands them to the destination by position. The other visitors fold values into a
 * running hash, print them as text lines, list names and kinds, or write JSON. References to
 * objects and components go through slots that give a Handled pointer, which text and JSON output
 * turn into a path.
 */
#include "engine/field_visitors.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/component.h"
#include "engine/engine.h"

namespace eng {

namespace {

using Value = std::variant<bool, int, float, std::string, Vec3, Quat, Color, std::vector<float>, std::vector<int>,
                           std::vector<std::string>, PrefabRef, Handled*, std::vector<Handled*>>;

// Reads every field of the source into a list, in describe order.
class Capture final : public Fields {
public:
    // One entry per described field, so an index here is the field's position in describe(). The
    // entries are copies, but the Handled pointers among them don't own their targets.
    std::vector<Value> values;
    void field(std::string_view, bool& v) override { values.emplace_back(v); }
    void field(std::string_view, int& v) override { values.emplace_back(v); }
    void field(std::string_view, float& v) override { values.emplace_back(v); }
    void field(std::string_view, std::string& v) override { values.emplace_back(v); }
    void field(std::string_view, Vec3& v) override { values.emplace_back(v); }
    void field(std::string_view, Quat& v) override { values.emplace_back(v); }
    void field(std::string_view, Color& v) override { values.emplace_back(v); }
    void field(std::string_view, std::vector<float>& v) override { values.emplace_back(v); }
    void field(std::string_view, std::vector<int>& v) override { values.emplace_back(v); }
    void field(std::string_view, std::vector<std::string>& v) override { values.emplace_back(v); }
    void field(std::string_view, PrefabRef& v) override { values.emplace_back(v); }
    void refField(std::string_view, const RefSlot& s) override { values.emplace_back(s.ref->getHandled()); }
    void refListField(std::string_view, const RefListSlot& s) override {
        std::vector<Handled*> l;
        // The list's concrete type is hidden, so its size and elements are reached only through
        // the slot's functions, with s.list passed back in.
        for (size_t i = 0; i < s.size(s.list); ++i) l.push_back(s.at(s.list, i)->getHandled());
        values.emplace_back(std::move(l));
    }
};

// Writes the captured list into the destination, remapping references.
class Apply final : public Fields {
public:
    Apply(std::vector<Value>& v, const FieldCopier::Remap& r) : m_values(v), m_remap(r) {}
    template <class T>
    void take(T& out) {
        // Fields are matched by position and exact type, and names are ignored. If the source gave
        // bool, int, float and the destination asks for bool, string, float, the string keeps its
        // old value and the float still gets entry 2. Fields past the end of the list also stay as
        // they were. The value is moved out, so a captured list serves for one pass.
        if (m_i < m_values.size())
            if (auto* p = std::get_if<T>(&m_values[m_i])) out = std::move(*p);
        // Advances even when nothing was taken; otherwise one mismatch would shift all later
        // fields.
        ++m_i;
    }
    void field(std::string_view, bool& v) override { take(v); }
    void field(std::string_view, int& v) override { take(v); }
    void field(std::string_view, float& v) override { take(v); }
    void field(std::string_view, std::string& v) override { take(v); }
    void field(std::string_view, Vec3& v) override { take(v); }
    void field(std::string_view, Quat& v) override { take(v); }
    void field(std::string_view, Color& v) override { take(v); }
    void field(std::string_view, std::vector<float>& v) override { take(v); }
    void field(std::string_view, std::vector<int>& v) override { take(v); }
    void field(std::string_view, std::vector<std::string>& v) override { take(v); }
    void field(std::string_view, PrefabRef& v) override { take(v); }
    void refField(std::string_view, const RefSlot& s) override {
        // Starts as null, so a missing or mismatched entry clears the reference, unlike plain
        // fields, which keep their value.
        Handled* h = nullptr;
        take(h);
        h = map(h);
        // The type check comes after the remap because the remapped handle is the one stored. A
        // handle the slot doesn't accept becomes null.
        s.ref->setHandled(h && s.accepts(h) ? h : nullptr);
    }
    void refListField(std::string_view, const RefListSlot& s) override {
        std::vector<Handled*> l;
        take(l);
        // Resize first, so that every index written below exists. A rejected element is stored as
        // null rather than dropped, which keeps the others at their positions.
        s.resize(s.list, l.size());
        for (size_t i = 0; i < l.size(); ++i) {
            Handled* h = map(l[i]);
            s.at(s.list, i)->setHandled(h && s.accepts(h) ? h : nullptr);
        }
    }

private:
    // Null is never passed to the remap, and an empty remap leaves handles unchanged.
    Handled* map(Handled* h) { return h && m_remap ? m_remap(h) : h; }
    std::vector<Value>& m_values;
    const FieldCopier::Remap& m_remap;
    size_t m_i = 0;
};

std::string fmtFloat(float v) {
    char b[32];
    // %g keeps six significant digits: 0.1f prints as 0.1 and 1234567 as 1.23457e+06. Values that
    // differ only beyond that print alike.
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
    return b;
}

std::string handledName(Handled* h) {
    if (!h) return "null";
    if (auto* o = dynamic_cast<SceneObject*>(h)) return o->path();
    // A component is named by its owner's path plus its type, as in "path <Type>", to tell it from
    // the object itself.
    if (auto* c = dynamic_cast<Component*>(h)) return c->object().path() + " <" + c->typeInfo().name + ">";
    return "?";
}

}  // namespace

void FieldCopier::copy(Component& from, Component& to, const Remap& remap) {
    // The source is read completely before the destination is touched. Both components should
    // describe their fields in the same order, since position decides what goes where.
    Capture cap;
    from.describe(cap);
    Apply ap(cap.values, remap);
    to.describe(ap);
}

void FieldHasher::bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        // XOR before multiply, as in FNV-1a. m_h carries over between calls, so the result depends
        // on the order in which fields are fed in.
        m_h ^= b[i];
        m_h *= 1099511628211ull;
    }
}

void FieldHasher::str(std::string_view s) {
    const uint32_t n = static_cast<uint32_t>(s.size());
    // The length goes in first so that neighbouring strings can't run together: "ab" then "c"
    // hashes different bytes from "a" then "bc".
    bytes(&n, sizeof n);
    bytes(s.data(), s.size());
}

// Only the prefab's name counts, not its contents. An empty reference hashes like an empty name.
void FieldHasher::field(std::string_view, PrefabRef& v) { str(v ? v->name : std::string()); }

void FieldHasher::handled(Handled* h) {
    // Uses creation ids instead of pointer values, so the hash doesn't depend on memory addresses.
    // Null fails both casts and hashes as 0. An object with id 5 gives 5, while a component on it
    // gives (5 << 8) | 0x80 = 1408.
    uint64_t id = 0;
    if (auto* o = dynamic_cast<SceneObject*>(h))
        id = o->creationId();
    else if (auto* c = dynamic_cast<Component*>(h))
        id = (c->object().creationId() << 8) | 0x80;
    bytes(&id, sizeof id);
}

void FieldDumper::line(std::string_view n, const std::string& v) {
    m_out += m_indent;
    m_out += n;
    m_out += " = ";
    m_out += v;
    m_out += '\n';
}

void FieldDumper::field(std::string_view n, float& v) { line(n, fmtFloat(v)); }
void FieldDumper::field(std::string_view n, Vec3& v) {
    line(n, "(" + fmtFloat(v.x) + ", " + fmtFloat(v.y) + ", " + fmtFloat(v.z) + ")");
}
void FieldDumper::field(std::string_view n, Quat& v) {
    // Shown as Euler angles, which are easier to read than the four quaternion components.
    const Vec3 e = eulerFromQuat(v);
    line(n, "euler(" + fmtFloat(e.x) + ", " + fmtFloat(e.y) + ", " + fmtFloat(e.z) + ")");
}
void FieldDumper::field(std::string_view n, Color& v) {
    line(n, "rgba(" + fmtFloat(v.r) + ", " + fmtFloat(v.g) + ", " + fmtFloat(v.b) + ", " + fmtFloat(v.a) + ")");
}
void FieldDumper::field(std::string_view n, PrefabRef& v) { line(n, v ? "prefab " + v->name : "null"); }
void FieldDumper::refField(std::string_view n, const RefSlot& s) { line(n, handledName(s.ref->getHandled())); }
void FieldDumper::refListField(std::string_view n, const RefListSlot& s) {
    std::string v = "[";
    // The separator is put before each element but the first, so an empty list prints as "[]".
    // Null elements appear as "null".
    for (size_t i = 0; i < s.size(s.list); ++i) v += (i ? ", " : "") + handledName(s.at(s.list, i)->getHandled());
    line(n, v + "]");
}

const char* fieldKindName(FieldKind k) {
    // There is no default case, so compilers that check enum switches can warn when a new kind
    // lacks a phrase. The return after the switch covers values outside the enum.
    switch (k) {
        case FieldKind::Bool: return "a boolean";
        case FieldKind::Int: return "an integer";
        case FieldKind::Float: return "a number";
        case FieldKind::String: return "a text";
        case FieldKind::Vec3: return "a vector [x, y, z]";
        case FieldKind::Quat: return "a rotation [x, y, z] in degrees";
        case FieldKind::Color: return "a colour [r, g, b, a]";
        case FieldKind::FloatList: return "a list of numbers";
        case FieldKind::IntList: return "a list of integers";
        case FieldKind::StringList: return "a list of texts";
        case FieldKind::Prefab: return "a prefab name";
        case FieldKind::Ref: return "an object path";
        case FieldKind::RefList: return "a list of object paths";
    }
    return "?";
}

namespace {
// Records what a component exposes without reading any values. The type string is filled only for
// references and reference lists, from the slot's typeName, and is empty for other kinds.
class Lister final : public Fields {
public:
    std::vector<FieldInfo> out;
    void add(std::string_view n, FieldKind k, std::string t = {}) { out.push_back({std::string(n), k, std::move(t)}); }
    void field(std::string_view n, bool&) override { add(n, FieldKind::Bool); }
    void field(std::string_view n, int&) override { add(n, FieldKind::Int); }
    void field(std::string_view n, float&) override { add(n, FieldKind::Float); }
    void field(std::string_view n, std::string&) override { add(n, FieldKind::String); }
    void field(std::string_view n, Vec3&) override { add(n, FieldKind::Vec3); }
    void field(std::string_view n, Quat&) override { add(n, FieldKind::Quat); }
    void field(std::string_view n, Color&) override { add(n, FieldKind::Color); }
    void field(std::string_view n, std::vector<float>&) override { add(n, FieldKind::FloatList); }
    void field(std::string_view n, std::vector<int>&) override { add(n, FieldKind::IntList); }
    void field(std::string_view n, std::vector<std::string>&) override { add(n, FieldKind::StringList); }
    void field(std::string_view n, PrefabRef&) override { add(n, FieldKind::Prefab); }
    void refField(std::string_view n, const RefSlot& s) override { add(n, FieldKind::Ref, s.typeName); }
    void refListField(std::string_view n, const RefListSlot& s) override { add(n, FieldKind::RefList, s.typeName); }
};
}  // namespace

namespace {
// Stores each field under its name in the target object, so a repeated name overwrites the earlier
// value. The target must be a JSON object or null: indexing null by key turns it into an object,
// while an array would throw.
class JsonWriter final : public Fields {
public:
    explicit JsonWriter(nlohmann::json& o) : m_o(o) {}
    void field(std::string_view n, bool& v) override { m_o[std::string(n)] = v; }
    void field(std::string_view n, int& v) override { m_o[std::string(n)] = v; }
    void field(std::string_view n, float& v) override { m_o[std::string(n)] = v; }
    void field(std::string_view n, std::string& v) override { m_o[std::string(n)] = v; }
    void field(std::string_view n, Vec3& v) override { m_o[std::string(n)] = {v.x, v.y, v.z}; }
    void field(std::string_view n, Quat& v) override {
        // Written as three Euler angles, the same shape that fieldKindName() describes for
        // rotations.
        const Vec3 e = eulerFromQuat(v);
        m_o[std::string(n)] = {e.x, e.y, e.z};
    }
    void field(std::string_view n, Color& v) override { m_o[std::string(n)] = {v.r, v.g, v.b, v.a}; }
    void field(std::string_view n, std::vector<float>& v) override { m_o[std::string(n)] = v; }
    void field(std::string_view n, std::vector<int>& v) override { m_o[std::string(n)] = v; }
    void field(std::string_view n, std::vector<std::string>& v) override { m_o[std::string(n)] = v; }
    void field(std::string_view n, PrefabRef& v) override {
        m_o[std::string(n)] = v ? nlohmann::json(v->name) : nlohmann::json();
    }
    void refField(std::string_view n, const RefSlot& s) override { m_o[std::string(n)] = ref(s.ref->getHandled()); }
    void refListField(std::string_view n, const RefListSlot& s) override {
        // Starts as an explicit array so that an empty list is written as [] and not as null.
        nlohmann::json a = nlohmann::json::array();
        for (size_t i = 0; i < s.size(s.list); ++i) a.push_back(ref(s.at(s.list, i)->getHandled()));
        m_o[std::string(n)] = a;
    }

private:
    // Null is handled here because handledName() would give the text "null" instead of a JSON
    // null.
    static nlohmann::json ref(Handled* h) { return h ? nlohmann::json(handledName(h)) : nlohmann::json(); }
    nlohmann::json& m_o;
};
}  // namespace

// Adds to whatever is already in out; keys that the component doesn't describe are left alone.
void fieldsToJson(Component& c, nlohmann::json& out) {
    JsonWriter w(out);
    c.describe(w);
}

// Needs a live component, because the field list exists only as the calls that describe() makes.
// The result keeps that order.
std::vector<FieldInfo> listFields(Component& c) {
    Lister l;
    c.describe(l);
    return l.out;
}

}  // namespace eng
