#pragma once
/// Visitors over a component's described fields, shared by cloning, hashing, dumping and
/// operation lookup.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/fields.h"

namespace eng {

/// Copies described field values from one component to another of the same type. References
/// pass through `remap` (clone remapping: targets inside the copied tree move to the copy).
class FieldCopier {
public:
    using Remap = std::function<Handled*(Handled*)>;
    static void copy(Component& from, Component& to, const Remap& remap);
};

/// FNV-1a over every described field.
class FieldHasher final : public Fields {
public:
    explicit FieldHasher(uint64_t& h) : m_h(h) {}
    void bytes(const void* p, size_t n);
    void str(std::string_view s);
    void field(std::string_view, bool& v) override { bytes(&v, 1); }
    void field(std::string_view, int& v) override { bytes(&v, sizeof v); }
    void field(std::string_view, float& v) override { bytes(&v, sizeof v); }
    void field(std::string_view, std::string& v) override { str(v); }
    void field(std::string_view, Vec3& v) override { bytes(&v, sizeof v); }
    void field(std::string_view, Quat& v) override { bytes(&v, sizeof v); }
    void field(std::string_view, Color& v) override { bytes(&v, sizeof v); }
    void field(std::string_view, std::vector<float>& v) override { bytes(v.data(), v.size() * sizeof(float)); }
    void field(std::string_view, std::vector<int>& v) override { bytes(v.data(), v.size() * sizeof(int)); }
    void field(std::string_view, std::vector<std::string>& v) override {
        for (auto& s : v) str(s);
    }
    void field(std::string_view, PrefabRef& v) override;
    void refField(std::string_view, const RefSlot& slot) override { handled(slot.ref->getHandled()); }
    void refListField(std::string_view, const RefListSlot& slot) override {
        for (size_t i = 0; i < slot.size(slot.list); ++i) handled(slot.at(slot.list, i)->getHandled());
    }

private:
    void handled(Handled* h);
    uint64_t& m_h;
};

/// "name = value" lines for a debugging dump.
class FieldDumper final : public Fields {
public:
    explicit FieldDumper(std::string& out, std::string indent) : m_out(out), m_indent(std::move(indent)) {}
    void field(std::string_view n, bool& v) override { line(n, v ? "true" : "false"); }
    void field(std::string_view n, int& v) override { line(n, std::to_string(v)); }
    void field(std::string_view n, float& v) override;
    void field(std::string_view n, std::string& v) override { line(n, "\"" + v + "\""); }
    void field(std::string_view n, Vec3& v) override;
    void field(std::string_view n, Quat& v) override;
    void field(std::string_view n, Color& v) override;
    void field(std::string_view n, std::vector<float>& v) override {
        line(n, "[" + std::to_string(v.size()) + " numbers]");
    }
    void field(std::string_view n, std::vector<int>& v) override {
        line(n, "[" + std::to_string(v.size()) + " integers]");
    }
    void field(std::string_view n, std::vector<std::string>& v) override {
        line(n, "[" + std::to_string(v.size()) + " texts]");
    }
    void field(std::string_view n, PrefabRef& v) override;
    void refField(std::string_view n, const RefSlot& slot) override;
    void refListField(std::string_view n, const RefListSlot& slot) override;

private:
    void line(std::string_view n, const std::string& v);
    std::string& m_out;
    std::string m_indent;
};

/// Writes every described field into a JSON object (references as object paths, null when none).
void fieldsToJson(Component& c, nlohmann::json& out);

/// Collects the operations a component type lists.
class OpCollector final : public Fields {
public:
    std::vector<OpEntry> ops;
    bool wantsOps() const override { return true; }
    void opEntry(const OpEntry& e) override { ops.push_back(e); }
    void field(std::string_view, bool&) override {}
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, Vec3&) override {}
    void field(std::string_view, Quat&) override {}
    void field(std::string_view, Color&) override {}
    void field(std::string_view, std::vector<float>&) override {}
    void field(std::string_view, std::vector<int>&) override {}
    void field(std::string_view, std::vector<std::string>&) override {}
    void field(std::string_view, PrefabRef&) override {}
    void refField(std::string_view, const RefSlot&) override {}
    void refListField(std::string_view, const RefListSlot&) override {}
};

/// Describes a field's kind for tools (scene checker) and binding.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec3,
    Quat,
    Color,
    FloatList,
    IntList,
    StringList,
    Prefab,
    Ref,
    RefList
};
const char* fieldKindName(FieldKind k);

struct FieldInfo {
    std::string name;
    FieldKind kind;
    std::string refType;  // for Ref/RefList
};

/// Lists the fields a component describes.
std::vector<FieldInfo> listFields(Component& c);

}  // namespace eng
