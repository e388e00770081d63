/*
 * Turns scene, prefab and project JSON into engine objects and settings. buildFile() loads a
 * document, lets a body walk it through buildObject(), and resolves object references last,
 * because a path may name an object that comes later in the file. Most content errors are
 * collected with their position while building goes on with defaults. Scene objects are built
 * dormant and woken by loadSceneFileNow(); prefabs are kept as templates by Engine::prefab() and
 * cloned for each placement. A chain of the prefabs being built stops one from being placed inside
 * itself.
 */
#include "engine/scene_file.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

#include "engine/content_names.h"
#include "engine/engine.h"
#include "engine/field_visitors.h"
#include "engine/json_lines.h"

namespace eng {

using nlohmann::json;

/// The scene-file builder's way to the engine's dormant builds (see EngineLifecycle).
struct SceneFileBuilder {
    static SceneObject& createDormant(Engine& e, std::string name, SceneObject* parent, bool asTemplate) {
        return EngineLifecycle::createDormant(e, std::move(name), parent, asTemplate);
    }
    static SceneObject* cloneDormant(Engine& e, const SceneObject& tmpl, std::string rootName, bool asTemplate) {
        return EngineLifecycle::cloneDormant(e, tmpl, std::move(rootName), asTemplate);
    }
};

namespace {

// One reference to resolve once the whole file is built.
struct PendingRef {
    // Points into the component, or into its reference list, so that storage must not move or be
    // freed before resolveRefs() has run.
    RefBase* ref;
    // fromObject gets the candidate for the field from the object found, and accepts then checks
    // it against the field's type. Both come from the slot the component described.
    Handled* (*fromObject)(SceneObject&);
    bool (*accepts)(Handled*);
    const char* typeName;
    std::string path;
    SceneObject* base;  // prefab instance root for paths inside a prefab; null for the file's roots
    std::string where;  // "file:line"
    std::string field;
};

// State shared by the build steps of one file. It refers to the document and the result held by
// buildFile(), so it must not outlive that call.
struct BuildContext {
    Engine& engine;
    const JsonDoc& doc;
    bool asTemplate;
    SceneBuild& out;
    // Objects without a parent, in file order. They become the result's roots and are where scene
    // reference paths start.
    std::vector<SceneObject*> fileRoots;
    std::vector<PendingRef> refs;
    // Null when the project lists no tags; tags are then not checked.
    const std::set<std::string>* knownTags = nullptr;

    std::string where(const std::string& ptr) const { return doc.where(ptr); }
    // ptr is a JSON pointer such as "/objects/0/name", which the document turns into a file
    // position for the message.
    void error(const std::string& ptr, const std::string& msg) { out.errors.push_back(where(ptr) + ": " + msg); }
};

/// True (and an error naming the chain) when prefab `name` is being built: placing it would put
/// a prefab inside itself.
bool refusedAsCycle(BuildContext& ctx, const std::string& ptr, const std::string& name) {
    const std::string chain = ctx.engine.prefabCycle(name);
    if (chain.empty()) return false;
    ctx.error(ptr, "prefab cycle: " + chain + " (a prefab cannot contain itself); left out");
    return true;
}

// Writes out only when all three numbers were read, so a bad value leaves the caller's default
// whole.
bool readVec3(const json& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    const std::optional<float> x = jsonFloat(v[0]), y = jsonFloat(v[1]), z = jsonFloat(v[2]);
    if (!x || !y || !z) return false;
    out = Vec3(*x, *y, *z);
    return true;
}

// Binds a component's described fields from its JSON object.
class JsonBinder final : public Fields {
public:
    // Component::describe() calls one method here for each field. A key that is absent leaves the
    // field alone; a value of the wrong kind is reported and the default stays. base is passed on
    // to the references found, as the start of their paths.
    JsonBinder(BuildContext& ctx, const json& obj, std::string ptr, SceneObject* base)
        : m_ctx(ctx), m_obj(obj), m_ptr(std::move(ptr)), m_base(base) {}

    // Names that were asked for and present. bindComponent() reports the remaining keys as
    // unknown.
    std::set<std::string> used;

    void field(std::string_view n, bool& v) override {
        if (const json* j = get(n)) j->is_boolean() ? void(v = j->get<bool>()) : bad(n, FieldKind::Bool);
    }
    void field(std::string_view n, int& v) override {
        if (const json* j = get(n)) {
            if (const std::optional<int> i = jsonInt(*j))
                v = *i;
            else
                bad(n, FieldKind::Int);
        }
    }
    void field(std::string_view n, float& v) override {
        if (const json* j = get(n)) {
            if (const std::optional<float> f = jsonFloat(*j))
                v = *f;
            else
                bad(n, FieldKind::Float);
        }
    }
    void field(std::string_view n, std::string& v) override {
        if (const json* j = get(n)) j->is_string() ? void(v = j->get<std::string>()) : bad(n, FieldKind::String);
    }
    void field(std::string_view n, Vec3& v) override {
        if (const json* j = get(n))
            if (!readVec3(*j, v)) bad(n, FieldKind::Vec3);
    }
    // A rotation is written as three Euler angles, not as the four numbers of a quaternion.
    void field(std::string_view n, Quat& v) override {
        if (const json* j = get(n)) {
            Vec3 e;
            if (readVec3(*j, e))
                v = quatFromEuler(e);
            else
                bad(n, FieldKind::Quat);
        }
    }
    void field(std::string_view n, Color& v) override {
        if (const json* j = get(n)) {
            // All items are checked before the first is read, so get<float>() below meets numbers
            // only. Three numbers mean full alpha: [1, 0, 0] becomes 1, 0, 0, 1.
            const bool ok = j->is_array() && (j->size() == 3 || j->size() == 4) &&
                            std::all_of(j->begin(), j->end(), [](const json& e) { return jsonFloat(e).has_value(); });
            if (!ok) return bad(n, FieldKind::Color);
            v = Color{(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>(),
                      j->size() == 4 ? (*j)[3].get<float>() : 1.0f};
        }
    }
    /// All items or none: one bad item keeps the whole default list.
    template <class T>
    void list(std::string_view n, std::vector<T>& v, FieldKind k, std::optional<T> (*read)(const json&)) {
        if (const json* j = get(n)) {
            if (!j->is_array()) return bad(n, k);
            // Collected aside and moved into the field after the last item has passed, which is
            // what keeps a default list whole.
            std::vector<T> items;
            for (auto& e : *j) {
                std::optional<T> item = read(e);
                if (!item) return bad(n, k);
                items.push_back(std::move(*item));
            }
            v = std::move(items);
        }
    }
    void field(std::string_view n, std::vector<float>& v) override {
        list<float>(n, v, FieldKind::FloatList, jsonFloat);
    }
    void field(std::string_view n, std::vector<int>& v) override { list<int>(n, v, FieldKind::IntList, jsonInt); }
    void curveField(std::string_view n, Curve& v) override {
        if (!get(n)) return;
        // Starts from the default, so when list() rejects the value the default is what gets
        // parsed again. The field changes only if fromFlat() accepts the numbers; otherwise its
        // error is reported.
        std::vector<float> flat = v.flat();
        list<float>(n, flat, FieldKind::FloatList, jsonFloat);
        std::string error;
        Curve read;
        if (!Curve::fromFlat(flat, read, error))
            return m_ctx.error(ptr(n), "field '" + std::string(n) + "': " + error + "; default kept");
        v = std::move(read);
    }
    void field(std::string_view n, std::vector<std::string>& v) override {
        list<std::string>(n, v, FieldKind::StringList, [](const json& e) {
            return e.is_string() ? std::optional<std::string>(e.get<std::string>()) : std::nullopt;
        });
    }
    void field(std::string_view n, PrefabRef& v) override {
        if (const json* j = get(n)) {
            // Null clears the field, while a value of the wrong type keeps the default. A cycle or
            // an unknown prefab leaves it empty.
            if (j->is_null()) return void(v.reset());
            if (!j->is_string()) return bad(n, FieldKind::Prefab);
            if (refusedAsCycle(m_ctx, ptr(n), j->get<std::string>())) return void(v.reset());
            // May read and build another prefab file before returning, which is why the cycle
            // check comes first.
            v = m_ctx.engine.prefab(j->get<std::string>());
            if (!v) m_ctx.error(ptr(n), "field '" + std::string(n) + "': no prefab '" + j->get<std::string>() + "'");
        }
    }
    void refField(std::string_view n, const RefSlot& s) override {
        if (const json* j = get(n)) {
            if (j->is_null()) return s.ref->reset();
            if (!j->is_string()) return bad(n, FieldKind::Ref);
            // Only queued, since the named object may not exist yet. The file position is worked
            // out now, so that resolveRefs() can report it without the JSON pointer.
            m_ctx.refs.push_back({s.ref, s.fromObject, s.accepts, s.typeName, j->get<std::string>(), m_base,
                                  m_ctx.where(ptr(n)), std::string(n)});
        }
    }
    void refListField(std::string_view n, const RefListSlot& s) override {
        if (const json* j = get(n)) {
            if (!j->is_array()) return bad(n, FieldKind::RefList);
            // Resized once, before pointers to the items are taken; a later resize could move them
            // under the queued references.
            s.resize(s.list, j->size());
            for (size_t i = 0; i < j->size(); ++i) {
                const json& e = (*j)[i];
                RefBase* r = s.at(s.list, i);
                // A null or wrong item keeps its place in the list, so the items after it keep
                // their index.
                if (e.is_null()) continue;
                const std::string ep = ptr(n) + "/" + std::to_string(i);
                if (!e.is_string()) {
                    m_ctx.error(
                        ep, "field '" + std::string(n) + "' item " + std::to_string(i) + ": expected an object path");
                    continue;
                }
                // The index goes into the field name, so an error for the third item of a list
                // "targets" names "targets[2]".
                m_ctx.refs.push_back({r, s.fromObject, s.accepts, s.typeName, e.get<std::string>(), m_base,
                                      m_ctx.where(ep), std::string(n) + "[" + std::to_string(i) + "]"});
            }
        }
    }

private:
    std::string ptr(std::string_view n) const { return m_ptr + "/" + jsonPointerToken(n); }
    const json* get(std::string_view n) {
        auto it = m_obj.find(std::string(n));
        if (it == m_obj.end()) return nullptr;
        // Marked as used even if the value turns out to be wrong, so a bad field is reported once
        // and not also as unknown.
        used.insert(std::string(n));
        return &*it;
    }
    void bad(std::string_view n, FieldKind k) {
        m_ctx.error(ptr(n), "field '" + std::string(n) + "': expected " + fieldKindName(k) + "; default kept");
    }
    BuildContext& m_ctx;
    const json& m_obj;
    std::string m_ptr;
    SceneObject* m_base;
};

// Fills a component from its JSON object, both for a new component and for an override on a cloned
// one. In an override, fields that are not named keep the values copied from the prefab.
void bindComponent(BuildContext& ctx, Component& c, const json& j, const std::string& ptr, SceneObject* base) {
    if (auto it = j.find("enabled"); it != j.end()) {
        if (it->is_boolean())
            c.setEnabled(it->get<bool>());
        else
            ctx.error(ptr + "/enabled", "field 'enabled': expected a boolean");
    }
    JsonBinder b(ctx, j, ptr, base);
    c.describe(b);
    for (auto& [k, v] : j.items()) {
        // "component" and "path" are let through because an override entry is passed here whole,
        // with the keys that choose its target.
        if (k == "type" || k == "enabled" || k == "component" || k == "path" || b.used.count(k)) continue;
        ctx.error(ptr + "/" + jsonPointerToken(k), "component '" + c.typeInfo().name + "' has no field '" + k + "'");
    }
}

// Object-level keys shared by plain objects, prefab instances and overrides.
bool applyObjectKey(BuildContext& ctx, SceneObject& o, const std::string& key, const json& v, const std::string& ptr) {
    // False means only that the key is unknown, which the caller reports in its own words. A known
    // key with a bad value is reported here and still gives true, so it does not get a second
    // message.
    const std::string p = ptr + "/" + jsonPointerToken(key);
    Vec3 vec;
    if (key == "name") {
        v.is_string() ? o.setName(v.get<std::string>()) : ctx.error(p, "field 'name': expected a text");
    } else if (key == "tag") {
        if (!v.is_string()) {
            ctx.error(p, "field 'tag': expected a text");
        } else {
            // The tag is set even when the project does not list it; the check only adds a
            // message.
            o.setTag(v.get<std::string>());
            if (ctx.knownTags && !ctx.knownTags->count(o.tag()))
                ctx.error(p, "object '" + o.name() + "': tag '" + o.tag() + "' is not in the project's tag list");
        }
    } else if (key == "layer") {
        // The second test demands a number written as an integer: 3 is taken, 3.0 is refused.
        if (const std::optional<long long> layer = jsonInteger(v, 0, 31); !layer || !v.is_number_integer())
            ctx.error(p, "field 'layer': expected an integer 0..31");
        else
            o.setLayer(static_cast<int>(*layer));
    } else if (key == "active") {
        if (!v.is_boolean())
            ctx.error(p, "field 'active': expected a boolean");
        else
            o.setActive(v.get<bool>());
    } else if (key == "position") {
        readVec3(v, vec) ? o.setLocalPosition(vec) : ctx.error(p, "field 'position': expected [x, y, z]");
    } else if (key == "rotation") {
        readVec3(v, vec) ? o.setLocalRotation(quatFromEuler(vec))
                         : ctx.error(p, "field 'rotation': expected [x, y, z] in degrees");
    } else if (key == "scale") {
        readVec3(v, vec) ? o.setLocalScale(vec) : ctx.error(p, "field 'scale': expected [x, y, z]");
    } else {
        return false;
    }
    return true;
}

// Declared early because buildObject() and buildChildren() call each other.
SceneObject* buildObject(BuildContext& ctx, const json& j, const std::string& ptr, SceneObject* parent,
                         SceneObject* base);

void buildChildren(BuildContext& ctx, const json& j, const std::string& ptr, SceneObject& o, SceneObject* base) {
    auto it = j.find("children");
    if (it == j.end()) return;
    if (!it->is_array()) return ctx.error(ptr + "/children", "field 'children': expected a list of objects");
    // The result is not needed: a child that fails has reported its error, and its siblings are
    // still built.
    for (size_t i = 0; i < it->size(); ++i)
        buildObject(ctx, (*it)[i], ptr + "/children/" + std::to_string(i), &o, base);
}

void buildComponents(BuildContext& ctx, const json& j, const std::string& ptr, SceneObject& o, SceneObject* base) {
    auto it = j.find("components");
    if (it == j.end()) return;
    if (!it->is_array()) return ctx.error(ptr + "/components", "field 'components': expected a list");
    for (size_t i = 0; i < it->size(); ++i) {
        const json& cj = (*it)[i];
        const std::string cp = ptr + "/components/" + std::to_string(i);
        // The order matters: contains() and the lookup are meaningful only once the entry is known
        // to be an object.
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ctx.error(cp, "component without a \"type\"");
            continue;
        }
        const std::string type = cj["type"].get<std::string>();
        const TypeInfo* t = TypeRegistry::find(type);
        if (!t) {
            ctx.error(cp + "/type", "unknown component type '" + type + "'");
            continue;
        }
        // Attached before its fields are read, so a component with bad fields still exists, with
        // defaults in their place. Only a missing or unknown type leaves it out.
        Component* c = o.attachComponent(t->create());
        bindComponent(ctx, *c, cj, cp, base);
    }
}

// Clones the prefab, then applies the instance's own keys, then the overrides, then adds further
// children. A null result means that nothing was placed and the reason has been reported.
SceneObject* buildPrefabInstance(BuildContext& ctx, const json& j, const std::string& ptr, SceneObject* parent) {
    const json& pj = j["prefab"];
    if (!pj.is_string()) {
        ctx.error(ptr + "/prefab", "field 'prefab': expected a prefab name");
        return nullptr;
    }
    // Checked here although Engine::prefab() checks as well: here the error can carry its position
    // in the file.
    if (refusedAsCycle(ctx, ptr + "/prefab", pj.get<std::string>())) return nullptr;
    auto prefab = ctx.engine.prefab(pj.get<std::string>());
    // Engine::prefab() can return a prefab whose file gave no object, so the root is tested too.
    if (!prefab || !prefab->root) {
        ctx.error(ptr + "/prefab", "no prefab '" + pj.get<std::string>() + "'");
        return nullptr;
    }
    SceneObject* o = SceneFileBuilder::cloneDormant(ctx.engine, *prefab->root, prefab->root->name(), ctx.asTemplate);
    if (parent) o->setParent(parent, false);
    for (auto& [k, v] : j.items()) {
        // "components" is not among the skipped keys, so it is reported as unknown on an instance;
        // components of a prefab are changed through "overrides".
        if (k == "prefab" || k == "overrides" || k == "children") continue;
        if (!applyObjectKey(ctx, *o, k, v, ptr))
            ctx.error(ptr + "/" + jsonPointerToken(k), "prefab instance has no field '" + k + "'");
    }
    if (auto it = j.find("overrides"); it != j.end()) {
        if (!it->is_array()) {
            ctx.error(ptr + "/overrides", "field 'overrides': expected a list");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const json& ov = (*it)[i];
                const std::string op = ptr + "/overrides/" + std::to_string(i);
                if (!ov.is_object()) {
                    ctx.error(op, "override: expected an object");
                    continue;
                }
                const auto pathIt = ov.find("path");
                if (pathIt != ov.end() && !pathIt->is_string()) {
                    ctx.error(op + "/path", "field 'path': expected a child path; override skipped");
                    continue;
                }
                const std::string path = pathIt == ov.end() ? std::string() : pathIt->get<std::string>();
                // A missing or empty path means the root of the instance.
                SceneObject* target = path.empty() ? o : o->findChild(path);
                if (!target) {
                    ctx.error(op + "/path", "override: prefab '" + prefab->name + "' has no child '" + path + "'");
                    continue;
                }
                if (ov.contains("component")) {
                    // A value that is not a text leaves c null and so ends in the same error as a
                    // component that is not there.
                    const json& tj = ov["component"];
                    Component* c = nullptr;
                    if (tj.is_string())
                        for (auto& comp : target->components())
                            if (comp->typeInfo().name == tj.get<std::string>()) c = comp.get();
                    if (!c) {
                        ctx.error(op + "/component",
                                  "override: no component " + quoteShort(tj) + " on '" + target->name() + "'");
                        continue;
                    }
                    bindComponent(ctx, *c, ov, op, o);
                } else {
                    // Without "component" the entry changes the object itself, with the same keys
                    // as a plain object.
                    for (auto& [k, v] : ov.items())
                        if (k != "path" && !applyObjectKey(ctx, *target, k, v, op))
                            ctx.error(op + "/" + jsonPointerToken(k), "override has no field '" + k + "'");
                }
            }
        }
    }
    // Children listed beside an instance belong to the file and not to the prefab, so in a scene
    // file their reference paths start at the file's roots.
    buildChildren(ctx, j, ptr, *o, nullptr);
    return o;
}

// Builds one object with everything below it, either plain or as a prefab instance. The result is
// null when the JSON is not an object or the prefab could not be placed.
SceneObject* buildObject(BuildContext& ctx, const json& j, const std::string& ptr, SceneObject* parent,
                         SceneObject* base) {
    if (!j.is_object()) {
        ctx.error(ptr, "expected an object");
        return nullptr;
    }
    SceneObject* o;
    if (j.contains("prefab")) {
        o = buildPrefabInstance(ctx, j, ptr, parent);
    } else {
        // Created with an empty name, so a missing "name" shows after the keys have been applied.
        // Such an object is reported but kept.
        o = &SceneFileBuilder::createDormant(ctx.engine, "", parent, ctx.asTemplate);
        for (auto& [k, v] : j.items()) {
            if (k == "components" || k == "children") continue;
            if (!applyObjectKey(ctx, *o, k, v, ptr))
                ctx.error(ptr + "/" + jsonPointerToken(k), "object has no field '" + k + "'");
        }
        if (o->name().empty()) ctx.error(ptr, "object without a \"name\"");
        // Components come after the object's own keys and before the children. References between
        // them do not depend on this order, since they are resolved at the end.
        buildComponents(ctx, j, ptr, *o, base);
        buildChildren(ctx, j, ptr, *o, base);
    }
    // A failed instance gives null and does not enter the roots.
    if (o && !parent) ctx.fileRoots.push_back(o);
    return o;
}

SceneObject* resolvePath(const BuildContext& ctx, const PendingRef& r) {
    // "A/B/C" splits into "A" and "B/C"; a path without a slash leaves the rest empty and means
    // the start object itself.
    const size_t slash = r.path.find('/');
    const std::string first = r.path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : r.path.substr(slash + 1);
    SceneObject* start = nullptr;
    if (r.base) {
        start = r.base;  // inside a prefab: the first part names its root, whatever the instance is called
    } else {
        // Of several roots with the same name, the first in the file is taken.
        for (SceneObject* root : ctx.fileRoots)
            if (root->name() == first) {
                start = root;
                break;
            }
    }
    if (!start) return nullptr;
    return rest.empty() ? start : start->findChild(rest);
}

void resolveRefs(BuildContext& ctx) {
    for (PendingRef& r : ctx.refs) {
        SceneObject* obj = resolvePath(ctx, r);
        if (!obj) {
            ctx.out.errors.push_back(r.where + ": field '" + r.field + "': no object '" + r.path + "'; reads null");
            // The reference is cleared, so a default set by the component does not survive a path
            // that leads nowhere.
            r.ref->reset();
            continue;
        }
        Handled* h = r.fromObject(*obj);
        // The object exists but offers nothing that fits the field, which gets its own message.
        if (!h || !r.accepts(h)) {
            ctx.out.errors.push_back(r.where + ": field '" + r.field + "': object '" + r.path +
                                     "' has no component of the field's type; reads null");
            r.ref->reset();
            continue;
        }
        r.ref->setHandled(h);
    }
}

std::set<std::string> tagSet(Engine& e) {
    std::set<std::string> s(e.project().tags.begin(), e.project().tags.end());
    // Accepted without being listed in the project.
    s.insert("Untagged");
    return s;
}

}  // namespace

namespace {
// Reads the file and builds its objects with `body`; an unreadable file is the one error.
template <class Body>
SceneBuild buildFile(Engine& engine, const std::string& path, bool asTemplate, Body body) {
    SceneBuild out;
    std::string err;
    auto doc = loadJsonFile(path, err);
    if (!doc) {
        out.errors.push_back(err);
        return out;
    }
    // Says only that the file was loaded as JSON. Errors in its content are listed but leave this
    // set, so callers can tell a missing file from a faulty one.
    out.readable = true;
    const std::set<std::string> tags = tagSet(engine);
    // Filled by position, so the values must follow the order of the members in BuildContext.
    BuildContext ctx{engine, *doc, asTemplate, out, {}, {}, engine.project().tags.empty() ? nullptr : &tags};
    // A body that returns false has found no usable content: no references are resolved and the
    // roots stay empty.
    if (body(ctx, doc->root)) {
        resolveRefs(ctx);
        out.roots = ctx.fileRoots;
    }
    return out;
}
}  // namespace

SceneBuild buildSceneFile(Engine& engine, const std::string& path, bool asTemplate) {
    return buildFile(engine, path, asTemplate, [](BuildContext& ctx, const json& root) {
        if (!root.is_object()) {
            ctx.error("", "a scene file is an object with \"objects\"");
            return false;
        }
        for (auto& [k, v] : root.items())
            if (k != "objects" && k != "settings")
                ctx.error("/" + jsonPointerToken(k), "scene has no field '" + k + "'");
        // Settings are optional and copied as raw JSON; their content is not examined here.
        if (auto it = root.find("settings"); it != root.end()) {
            if (it->is_object())
                ctx.out.settings = *it;
            else
                ctx.error("/settings", "field 'settings': expected an object");
        }
        auto it = root.find("objects");
        if (it == root.end() || !it->is_array()) {
            // A missing list has no place of its own in the file, so the error points at the
            // document's root.
            ctx.error(it == root.end() ? "" : "/objects", "field 'objects': expected a list of objects");
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i)
            buildObject(ctx, (*it)[i], "/objects/" + std::to_string(i), nullptr, nullptr);
        return true;
    });
}

SceneBuild buildPrefabFile(Engine& engine, const std::string& path, std::string name) {
    if (name.empty()) {
        // The generic form uses forward slashes on every platform, which the search for "prefabs/"
        // relies on.
        const std::string generic = std::filesystem::path(path).generic_string();
        const std::size_t at = generic.rfind("prefabs/");
        // The name is the path below the last "prefabs/", whose length is 8:
        // "content/prefabs/bugs/spider.json" gives "bugs/spider". Without that folder it is the
        // bare file name, here "spider".
        name = at == std::string::npos ? std::filesystem::path(path).stem().string() : generic.substr(at + 8);
        if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
    }
    // Known as being built while its instances are placed, so a cycle back to it is refused.
    struct Building {
        // The destructor removes the name on every way out. Prefabs built in between add and
        // remove their own names, so the last entry is this one again.
        std::vector<std::string>& chain;
        ~Building() { chain.pop_back(); }
    } building{engine.prefabsBeingBuilt()};
    building.chain.push_back(name);
    // The root does not exist while its components are read, so the base of the queued references
    // is filled in afterwards, before buildFile() resolves them.
    return buildFile(engine, path, true, [](BuildContext& ctx, const json& root) {
        // Paths inside a prefab start at its root.
        if (SceneObject* r = buildObject(ctx, root, "", nullptr, nullptr))
            for (auto& ref : ctx.refs) ref.base = r;
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Engine parts that read files
// ---------------------------------------------------------------------------------------------
bool Engine::loadSceneFileNow(const std::string& path, const std::string& name, int buildIndex) {
    NullSinks::Scope sinkScope(m_handles.nullSinks());
    SceneBuild b = buildSceneFile(*this, path, false);
    for (auto& e : b.errors) logWarn(e);
    // Returns before the scene's name, index and settings are touched, so an unreadable file
    // leaves them as they were.
    if (!b.readable) return false;
    m_sceneName = name.empty() ? std::filesystem::path(path).stem().string() : name;
    m_sceneIndex = buildIndex;
    *m_sceneSettings = b.settings;
    // Modules see the complete scene, with its references resolved, before any of its objects is
    // activated.
    for (auto& m : m_modules) m->sceneBuilt(b.roots);
    for (SceneObject* r : b.roots) activateBuilt(*r);
    // Subscribers hear of the load after the new scene's Awake/OnEnable, before any Start.
    std::vector<Ref<Component>> subs = m_sceneSubscribers;
    // Walks a copy, so a handler may change the list of subscribers. One that has gone in the
    // meantime reads null and is passed over.
    for (auto& r : subs)
        if (Component* c = r.get()) c->onSceneLoaded(m_sceneName, m_sceneIndex);
    std::erase_if(m_sceneSubscribers, [](const Ref<Component>& r) { return !r; });
    return true;
}

bool Engine::startScene(std::string_view name) {
    for (size_t i = 0; i < m_project.scenes.size(); ++i) {
        // The name is looked up before anything is unloaded, so an unknown one leaves the running
        // scene in place.
        if (m_project.scenes[i].name != name) continue;
        unloadScene();
        return loadSceneFileNow(m_config.contentRoot + "/" + m_project.scenes[i].file, m_project.scenes[i].name,
                                static_cast<int>(i));
    }
    logWarn("start scene: no scene named '", name, "' in the build list");
    return false;
}

std::string Engine::prefabCycle(std::string_view name) const {
    // Looks for the name among the prefabs being built. With a and then b in progress, asking for
    // a gives "a -> b -> a"; an empty text means no cycle.
    const auto it = std::find(m_prefabChain.begin(), m_prefabChain.end(), name);
    if (it == m_prefabChain.end()) return {};
    std::string chain;
    for (auto i = it; i != m_prefabChain.end(); ++i) chain += *i + " -> ";
    return chain + std::string(name);
}

std::shared_ptr<Prefab> Engine::prefab(std::string_view name) {
    // A prefab enters this table only after it is built, so one still in progress is not found
    // here and reaches the cycle check below.
    if (auto it = m_prefabs.find(name); it != m_prefabs.end()) return it->second;
    if (const std::string chain = prefabCycle(name); !chain.empty()) {
        logWarn("prefab cycle: ", chain, " (a prefab cannot contain itself); left out");
        return nullptr;
    }
    const std::filesystem::path file = contentFile(m_config.contentRoot, "prefabs", name, ".json", "prefab");
    if (file.empty()) return nullptr;
    const std::string path = file.string();
    std::error_code ec;
    // The overload with an error code does not throw; a failed check counts as a missing file.
    if (!std::filesystem::exists(file, ec)) {
        logWarn("prefab '", name, "': no file ", path);
        return nullptr;
    }
    SceneBuild b = buildPrefabFile(*this, path, std::string(name));
    for (auto& e : b.errors) logWarn(e);
    auto p = std::make_shared<Prefab>();
    p->name = std::string(name);
    // A prefab without a root is stored as well, so a faulty file is read and its errors logged
    // only once. A missing file is not stored and is looked for again next time.
    p->root = b.roots.empty() ? nullptr : b.roots.front();
    m_prefabs.emplace(std::string(name), p);
    return p;
}

bool Engine::loadProject() {
    const std::string path = m_config.contentRoot + "/project.json";
    std::string err;
    auto doc = loadJsonFile(path, err);
    if (!doc) {
        logWarn(err);
        return false;
    }
    const json& r = doc->root;
    // Everything is gathered here and replaces m_project at the end, also when false is returned
    // for a bad scene or start entry. Only an unreadable file keeps the old project.
    ProjectInfo info;
    bool ok = true;
    if (auto it = r.find("scenes"); it != r.end() && it->is_array()) {
        for (size_t i = 0; i < it->size(); ++i) {
            const json& s = (*it)[i];
            // value() gives null for a missing key instead of throwing, so a missing and a wrong
            // entry fail the same test.
            if (s.is_object() && s.value("name", json()).is_string() && s.value("file", json()).is_string()) {
                if (!isContentName(s["file"].get<std::string>())) {
                    logWarn(doc->where("/scenes/" + std::to_string(i) + "/file"),
                            ": field 'file': not a path inside the content folder; scene left out");
                    ok = false;
                    continue;
                }
                // A scene's build index is its place in this list, so an entry left out moves the
                // later ones up.
                info.scenes.push_back({s["name"].get<std::string>(), s["file"].get<std::string>()});
            } else {
                logWarn(doc->where("/scenes/" + std::to_string(i)), ": scene entry needs \"name\" and \"file\"");
                ok = false;
            }
        }
    } else {
        logWarn(doc->where(""), ": field 'scenes': expected a list");
        ok = false;
    }
    if (auto it = r.find("start"); it != r.end()) {
        if (it->is_string()) {
            info.startScene = it->get<std::string>();
        } else {
            logWarn(doc->where("/start"), ": field 'start': expected a scene name");
            ok = false;
        }
    }
    if (auto it = r.find("tags"); it != r.end() && it->is_array())
        for (auto& t : *it)
            if (t.is_string()) info.tags.push_back(t.get<std::string>());
    // All 32 slots exist from the start; an empty text marks a layer without a name.
    info.layers.assign(32, "");
    if (auto it = r.find("layers"); it != r.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            int idx = -1;
            const auto [end, err] = std::from_chars(k.data(), k.data() + k.size(), idx);
            // The whole key has to be a number: "8" names slot 8, while "8x" stops early and is
            // ignored.
            if (err != std::errc() || end != k.data() + k.size()) idx = -1;
            if (idx >= 0 && idx < 32 && v.is_string()) info.layers[static_cast<size_t>(idx)] = v.get<std::string>();
        }
    // "layerCollisions": { "Spider body": ["Interaction volumes"] }: the layer (by name or
    // number) collides with the listed layers only. A bad entry is logged and left out; the
    // project still loads.
    if (auto it = r.find("layerCollisions"); it != r.end()) {
        // Gives the layer's index or -1. Names are tried before numbers, so a layer named "5" wins
        // over slot 5. This needs info.layers to be filled already.
        auto layerOf = [&](const json& v) -> int {
            if (v.is_string()) {
                const std::string n = v.get<std::string>();
                // The test for an empty text keeps it from matching the first unnamed slot.
                for (size_t i = 0; i < info.layers.size(); ++i)
                    if (!n.empty() && info.layers[i] == n) return static_cast<int>(i);
                int idx = -1;
                const auto [end, err] = std::from_chars(n.data(), n.data() + n.size(), idx);
                if (err == std::errc() && end == n.data() + n.size() && idx >= 0 && idx < 32) return idx;
                return -1;
            }
            if (auto i = jsonInt(v); i && *i >= 0 && *i < 32) return *i;
            return -1;
        };
        if (!it->is_object()) {
            logWarn(doc->where("/layerCollisions"), ": field 'layerCollisions': expected an object of layer -> list");
        } else {
            for (auto& [k, v] : it->items()) {
                const std::string ptr = "/layerCollisions/" + jsonPointerToken(k);
                const int a = layerOf(json(k));
                if (a < 0) {
                    logWarn(doc->where(ptr), ": field 'layerCollisions': no layer ", quoteShort(json(k)),
                            " (left out)");
                    continue;
                }
                if (!v.is_array()) {
                    logWarn(doc->where(ptr), ": field 'layerCollisions.", k.substr(0, 48),
                            "': expected a list of layers (left out)");
                    continue;
                }
                // One bit for each layer listed: [9] alone gives 1 << 9, which is 512.
                uint32_t with = 0;
                bool good = true;
                for (size_t i = 0; i < v.size(); ++i) {
                    const int b = layerOf(v[i]);
                    if (b < 0) {
                        logWarn(doc->where(ptr + "/" + std::to_string(i)), ": field 'layerCollisions.", k.substr(0, 48),
                                "': no layer ", quoteShort(v[i]), " (the layer's entry is left out)");
                        // The loop goes on, so every bad item of the list is logged before the
                        // entry is dropped.
                        good = false;
                    }
                    with |= b >= 0 ? 1u << b : 0u;
                }
                if (!good) {
                    continue;
                }
                // Turns the allowed layers into pairs kept apart. Layer 8 with the list [9] gives
                // 31 pairs, all but (8, 9); (8, 8) is among them, so a layer meets itself only if
                // it is listed.
                for (int b = 0; b < 32; ++b)
                    if (!(with & (1u << b))) info.layersApart.emplace_back(a, b);
            }
        }
    }
    m_project = std::move(info);
    return ok;
}

}  // namespace eng
