#include "scenecheck/checker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "engine/content_names.h"
#include "engine/engine.h"
#include "engine/json_lines.h"
#include "engine/animator.h"
#include "engine/clip_player.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/scene_file.h"
#include "engine/type_registry.h"

namespace fs = std::filesystem;

namespace {

// The content folder a file belongs to: the nearest ancestor holding project.json.
fs::path contentRootOf(const fs::path& p) {
    std::error_code ec;
    for (fs::path d = fs::is_directory(p, ec) ? p : p.parent_path(); !d.empty(); d = d.parent_path()) {
        if (fs::exists(d / "project.json", ec)) return d;
        if (d == d.root_path()) break;
    }
    return {};
}

void collect(const fs::path& p, std::vector<fs::path>& out, std::vector<std::string>& problems) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        for (auto it = fs::recursive_directory_iterator(p, ec); it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") out.push_back(it->path());
    } else if (fs::is_regular_file(p, ec)) {
        out.push_back(p);
    } else {
        problems.push_back(p.string() + ": no such file or folder");
    }
}

enum class Kind { Project, Scene, Prefab, Clip, Animator, Other };

Kind kindOf(const fs::path& file, const fs::path& root) {
    if (file.filename() == "project.json" && file.parent_path() == root) return Kind::Project;
    const fs::path rel = fs::relative(file, root);
    const std::string top = rel.begin() == rel.end() ? "" : rel.begin()->string();
    if (top == "scenes") return Kind::Scene;
    if (top == "prefabs") return Kind::Prefab;
    if (top == "clips") return Kind::Clip;
    if (top == "animators") return Kind::Animator;
    return Kind::Other;
}

void checkProject(eng::Engine& e, const fs::path& root, std::vector<std::string>& out) {
    eng::LogSink old = eng::setLogSink([&](eng::LogLevel, std::string_view l) { out.emplace_back(l); });
    e.loadProject();
    eng::setLogSink(std::move(old));
    const std::string file = (root / "project.json").string();
    const auto& scenes = e.project().scenes;
    std::set<std::string> names;
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!names.insert(scenes[i].name).second)
            out.push_back(file + ": scene '" + scenes[i].name + "' is listed twice in the build list");
        if (!fs::exists(root / scenes[i].file))
            out.push_back(file + ": scene '" + scenes[i].name + "': no file " + scenes[i].file);
    }
    const std::string& start = e.project().startScene;
    if (!start.empty() &&
        std::none_of(scenes.begin(), scenes.end(), [&](const eng::SceneEntry& s) { return s.name == start; }))
        out.push_back(file + ": field 'start': no scene '" + start + "' in the build list");
    // The consent screen continues to build index 2, which must be the main menu once there is one.
    const bool hasMenu =
        std::any_of(scenes.begin(), scenes.end(), [](const eng::SceneEntry& s) { return s.name == "Menu"; });
    if (hasMenu && (scenes.size() <= 2 || scenes[2].name != "Menu"))
        out.push_back(file + ": build index 2 is '" + (scenes.size() > 2 ? scenes[2].name : std::string()) +
                      "', expected \"Menu\"");
}

// Colliders that move (with an agent or a clip) need a body or a capsule on one side for their
// trigger and collision events; static-vs-static pairs never report.
void flagUnbodiedColliders(const std::string& file, eng::SceneObject& o, const char* why,
                           std::vector<std::string>& out) {
    for (eng::Collider* c : o.getComponentsInChildren<eng::Collider>(true)) {
        if (dynamic_cast<eng::CharacterCapsule*>(c) || c->object().getComponentInParent<eng::Body>()) continue;
        out.push_back(file + ": object '" + c->object().path() + "': its collider moves with " + why +
                      " but has no Body (add a kinematic Body, or its trigger and collision events never fire)");
    }
}

// Each state's clip is a file under clips/ (as the game's library finds it).
void checkStateClips(const eng::AnimatorController& c, const fs::path& root) {
    c.checkClips([&](const std::string& name) {
        return eng::isContentName(name) && fs::exists(root / "clips" / (name + ".json"));
    });
}

struct ClipCheck {
    const fs::path& root;
    const std::string& file;
    std::vector<std::string>& out;
    std::map<std::string, std::shared_ptr<eng::AnimationClip>>& clips;
    std::set<std::string>& controllers;  // controller files already read

    std::shared_ptr<eng::AnimationClip> clip(const std::string& name, const std::string& owner) {
        if (auto it = clips.find(name); it != clips.end()) return it->second;
        const fs::path p = eng::isContentName(name) ? root / "clips" / (name + ".json") : fs::path();
        std::shared_ptr<eng::AnimationClip> c;
        if (p.empty()) {
            out.push_back(file + ": object '" + owner + "': ClipPlayer field 'clips': '" + name +
                          "' is not a name inside the content folder");
        } else if (!fs::exists(p)) {
            out.push_back(file + ": object '" + owner + "': ClipPlayer field 'clips': no clip '" + name + "' (" +
                          p.string() + ")");
        } else {
            eng::LogSink old = eng::setLogSink([&](eng::LogLevel, std::string_view l) { out.emplace_back(l); });
            c = eng::loadClipFile(p);
            eng::setLogSink(std::move(old));
        }
        clips[name] = c;
        return c;
    }
};

void checkMoving(ClipCheck& cc, eng::SceneObject& o) {
    if (o.getComponent<eng::NavAgent>()) {
        flagUnbodiedColliders(cc.file, o, "a NavAgent", cc.out);
        return;
    }
    if (auto* player = o.getComponent<eng::ClipPlayer>()) {
        std::set<eng::SceneObject*> moved;
        for (const std::string& name : player->clips) {
            auto c = cc.clip(name, o.path());
            if (!c) continue;
            for (const auto& curve : c->curves) {
                if (curve.property == eng::CurveProperty::Active ||
                    curve.property == eng::CurveProperty::ComponentFloat)
                    continue;
                eng::SceneObject* target = curve.path.empty() ? &o : o.findChild(curve.path);
                if (target) moved.insert(target);
            }
        }
        for (eng::SceneObject* m : moved) flagUnbodiedColliders(cc.file, *m, "a clip", cc.out);
    }
    if (auto* an = o.getComponent<eng::Animator>(); an && !an->controllerName.empty()) {
        const fs::path p = eng::isContentName(an->controllerName)
                               ? (cc.root / "animators" / (an->controllerName + ".json")).lexically_normal()
                               : fs::path();
        if (p.empty()) {
            cc.out.push_back(cc.file + ": object '" + o.path() + "': Animator field 'controller': '" +
                             an->controllerName + "' is not a name inside the content folder");
        } else if (!fs::exists(p)) {
            cc.out.push_back(cc.file + ": object '" + o.path() + "': Animator field 'controller': no controller '" +
                             an->controllerName + "' (" + p.string() + ")");
        } else if (cc.controllers.insert(p.string()).second) {
            // Each controller file once: what its reader logs are its problems.
            eng::LogSink old = eng::setLogSink([&](eng::LogLevel, std::string_view l) { cc.out.emplace_back(l); });
            if (auto ctrl = eng::loadControllerFile(p)) checkStateClips(*ctrl, cc.root);
            eng::setLogSink(std::move(old));
        }
    }
    for (eng::SceneObject* ch : o.children()) checkMoving(cc, *ch);
}

// --- wiring: components nobody placed, references left unset, names nothing carries ---

struct BuiltFile {
    std::string path;  // as collected, for messages
    std::string rel;   // relative to the content root, for exception entries
    Kind kind;
    std::vector<eng::SceneObject*> roots;
};

// A header as the compiler spelled it, relative to the source folder: the longest tail of it
// that names a file there; without one, the tail from its first "engine" or "game" folder.
std::string trimHeader(const std::string& header, const fs::path& sourceRoot) {
    std::vector<std::string> parts;
    for (const fs::path& p : fs::path(header).lexically_normal().relative_path()) {
        const std::string s = p.string();
        if (!s.empty() && s != "." && s != "..") parts.push_back(s);
    }
    auto tail = [&](size_t from) {
        fs::path r;
        for (size_t i = from; i < parts.size(); ++i) r /= parts[i];
        return r.generic_string();
    };
    std::error_code ec;
    if (!sourceRoot.empty())
        for (size_t i = 0; i < parts.size(); ++i)
            if (fs::is_regular_file(sourceRoot / tail(i), ec)) return tail(i);
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i] == "engine" || parts[i] == "game") return tail(i);
    return tail(0);
}

// What one component holds in its reference fields and declares beside them.
class WiringReader final : public eng::Fields {
public:
    struct RefState {
        std::string field;
        std::string fault;  // empty when set
    };
    std::vector<RefState> refs;
    std::set<std::string, std::less<>> optional;  // may stay unset
    std::set<std::string, std::less<>> filled;    // filled by a look-up at run time
    std::vector<std::pair<eng::FieldNote, std::string>> lookups;

    void note(eng::FieldNote k, std::string_view text, std::string_view into) override {
        if (k == eng::FieldNote::Optional) {
            optional.emplace(text);
            return;
        }
        lookups.emplace_back(k, std::string(text));
        if (!into.empty()) filled.emplace(into);
    }
    void field(std::string_view, bool&) override {}
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, eng::Vec3&) override {}
    void field(std::string_view, eng::Quat&) override {}
    void field(std::string_view, eng::Color&) override {}
    void field(std::string_view, std::vector<float>&) override {}
    void field(std::string_view, std::vector<int>&) override {}
    void field(std::string_view, std::vector<std::string>&) override {}
    void field(std::string_view n, eng::PrefabRef& v) override {
        refs.push_back({std::string(n), v ? "" : "is unset"});
    }
    void refField(std::string_view n, const eng::RefSlot& s) override {
        refs.push_back({std::string(n), s.ref->getHandled() ? "" : "is unset"});
    }
    void refListField(std::string_view n, const eng::RefListSlot& s) override {
        const size_t size = s.size(s.list);
        std::string fault = size == 0 ? "is an empty list" : "";
        for (size_t i = 0; i < size && fault.empty(); ++i)
            if (!s.at(s.list, i)->getHandled()) fault = "element " + std::to_string(i) + " is unset";
        refs.push_back({std::string(n), fault});
    }
};

template <class F>
void forEachObject(const std::vector<eng::SceneObject*>& roots, F&& f) {
    std::vector<eng::SceneObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        eng::SceneObject* o = stack.back();
        stack.pop_back();
        if (f(*o)) return;
        const auto& ch = o->children();
        stack.insert(stack.end(), ch.rbegin(), ch.rend());
    }
}

// Whether Engine::find could find `path` among these objects (a spawned copy's "(Clone)" name
// counts as its original's).
bool carriesName(const std::vector<eng::SceneObject*>& roots, std::string_view path) {
    const size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    constexpr std::string_view kClone = "(Clone)";
    if (first.size() > kClone.size() && first.substr(first.size() - kClone.size()) == kClone)
        first.remove_suffix(kClone.size());
    bool found = false;
    forEachObject(roots, [&](eng::SceneObject& o) {
        if (o.name() != first) return false;
        found = slash == std::string_view::npos || o.findChild(path.substr(slash + 1)) != nullptr;
        return found;
    });
    return found;
}

// A name or tag these objects carry that differs from `want` only in letter case, or "".
std::string sameButCase(const std::vector<eng::SceneObject*>& roots, std::string_view want, bool tag) {
    auto lower = [](std::string_view v) {
        std::string l(v);
        for (char& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return l;
    };
    const std::string key = lower(want.substr(0, want.find('/')));
    std::string out;
    forEachObject(roots, [&](eng::SceneObject& o) {
        const std::string& have = tag ? o.tag() : o.name();
        if (lower(have) == key) out = have;
        return !out.empty();
    });
    return out;
}

bool carriesTag(const std::vector<eng::SceneObject*>& roots, std::string_view tag) {
    if (tag == "Untagged") return true;
    bool found = false;
    forEachObject(roots, [&](eng::SceneObject& o) { return found = o.compareTag(tag); });
    return found;
}

void checkWiring(const fs::path& root, const std::vector<BuiltFile>& built, const CheckOptions& options,
                 CheckResult& out) {
    std::vector<eng::SceneObject*> prefabRoots, allRoots;
    for (const BuiltFile& b : built) {
        if (b.kind == Kind::Prefab) prefabRoots.insert(prefabRoots.end(), b.roots.begin(), b.roots.end());
        allRoots.insert(allRoots.end(), b.roots.begin(), b.roots.end());
    }
    auto add = [&](Finding::Kind k, const BuiltFile* b, std::string object, std::string component, std::string subject,
                   std::string message) {
        out.findings.push_back({k, root.string(), b ? b->rel : "", std::move(object), std::move(component),
                                std::move(subject), std::move(message)});
    };
    std::set<std::string> used;
    for (const BuiltFile& b : built) {
        // A scene's components find what the scene and the prefabs it spawns hold; a prefab's
        // may be spawned into any scene.
        std::vector<eng::SceneObject*> scope = b.roots;
        scope.insert(scope.end(), (b.kind == Kind::Scene ? prefabRoots : allRoots).begin(),
                     (b.kind == Kind::Scene ? prefabRoots : allRoots).end());
        std::set<std::string> reported;  // one missing-name report per component type and name
        forEachObject(b.roots, [&](eng::SceneObject& o) {
            for (const auto& c : o.components()) {
                const std::string type = c->typeInfo().name;
                used.insert(type);
                WiringReader r;
                c->describe(r);
                const std::string at = b.path + ": object '" + o.path() + "': " + type;
                for (const auto* names : {&r.optional, &r.filled})
                    for (const std::string& name : *names)
                        if (std::none_of(r.refs.begin(), r.refs.end(), [&](const auto& s) { return s.field == name; }))
                            out.problems.push_back(at + ": describe() names '" + name + "' as " +
                                                   (names == &r.optional ? "optional" : "filled by a look-up") +
                                                   ", but it has no reference or prefab field of that name");
                for (const auto& s : r.refs)
                    if (!s.fault.empty() && !r.optional.count(s.field) && !r.filled.count(s.field))
                        add(Finding::Kind::UnsetRef, &b, o.path(), type, s.field,
                            at + " field '" + s.field + "' " + s.fault + " (wire it, or mark it f.optional(\"" +
                                s.field + "\") in describe() if " + type + " works without it)");
                for (const auto& [kind, name] : r.lookups) {
                    bool ok = true;
                    std::string what;
                    if (kind == eng::FieldNote::LooksUp) {
                        ok = carriesName(scope, name);
                        what = "object '" + name + "', which no object in the scene or a prefab carries";
                    } else if (kind == eng::FieldNote::LooksUpChild) {
                        ok = o.findChild(name) != nullptr;
                        what = "child '" + name + "', which its object does not have";
                    } else {
                        ok = carriesTag(scope, name);
                        what = "tag '" + name + "', which no object in the scene or a prefab carries";
                    }
                    const bool tag = kind == eng::FieldNote::LooksUpTag;
                    if (ok || !reported.insert(type + (tag ? "#" : "/") + name).second) continue;
                    if (kind != eng::FieldNote::LooksUpChild)
                        if (const std::string near = sameButCase(scope, name, tag); !near.empty())
                            what += " (names are case-sensitive: '" + near + "' exists)";
                    add(tag ? Finding::Kind::MissingTag : Finding::Kind::MissingName, &b, o.path(), type, name,
                        at + " looks up " + what);
                }
            }
            return false;
        });
    }
    const fs::path sourceRoot = fs::absolute(root).parent_path();
    std::vector<std::string> required = options.requiredTypes;
    if (required.empty())
        for (const eng::TypeInfo* t : eng::TypeRegistry::all())
            if (trimHeader(t->header, sourceRoot).rfind("game/", 0) == 0) required.push_back(t->name);
    for (const std::string& t : required)
        if (!used.count(t))
            add(Finding::Kind::UnusedType, nullptr, "", t, t,
                root.string() + ": component type '" + t + "' sits on no object in any scene or prefab");
}

// --- the exceptions file ---

struct Exception {
    Finding::Kind kind;
    std::string subject, file, object, component, reason;
    int line = 0;
};

constexpr std::pair<Finding::Kind, const char*> kKindKeys[] = {{Finding::Kind::UnusedType, "unusedType"},
                                                               {Finding::Kind::UnsetRef, "unsetRef"},
                                                               {Finding::Kind::MissingName, "missingName"},
                                                               {Finding::Kind::MissingTag, "missingTag"}};

const char* kindKey(Finding::Kind k) {
    for (const auto& [kind, key] : kKindKeys)
        if (kind == k) return key;
    return "?";
}

// The entry's main value: a type, "Type.field", a name or a tag.
std::string entryValue(const Exception& e) {
    return e.kind == Finding::Kind::UnsetRef ? e.component + "." + e.subject : e.subject;
}

bool matches(const Exception& e, const Finding& f) {
    return e.kind == f.kind && e.subject == f.subject && (e.component.empty() || e.component == f.component) &&
           (e.file.empty() || e.file == f.file) && (e.object.empty() || e.object == f.object);
}

// Reads the exceptions file of `root`; problems with it go to `problems`. No file: no entries.
std::vector<Exception> loadExceptions(const fs::path& root, std::vector<std::string>& problems) {
    std::vector<Exception> out;
    const fs::path p = root / kExceptionsFile;
    std::error_code ec;
    if (!fs::exists(p, ec)) return out;
    std::string err;
    auto doc = eng::loadJsonFile(p, err);
    if (!doc) {
        problems.push_back(err);
        return out;
    }
    const auto it = doc->root.find("exceptions");
    if (!doc->root.is_object() || it == doc->root.end() || !it->is_array()) {
        problems.push_back(doc->where("") + ": expected {\"exceptions\": [...]}");
        return out;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string ptr = "/exceptions/" + std::to_string(i);
        const nlohmann::json& j = (*it)[i];
        const std::string where = doc->where(ptr);
        if (!j.is_object()) {
            problems.push_back(where + ": expected an object");
            continue;
        }
        Exception e{};
        e.line = doc->lineOf(ptr);
        int kinds = 0;
        bool bad = false;
        for (const auto& [key, v] : j.items()) {
            if (!v.is_string()) {
                problems.push_back(doc->where(ptr + "/" + eng::jsonPointerToken(key)) + ": field '" + key +
                                   "': expected a text");
                bad = true;
                continue;
            }
            const std::string s = v.get<std::string>();
            bool known = true;
            if (key == "reason")
                e.reason = s;
            else if (key == "file")
                e.file = s;
            else if (key == "object")
                e.object = s;
            else if (key == "component")
                e.component = s;
            else {
                known = false;
                for (const auto& [kind, kk] : kKindKeys)
                    if (key == kk) {
                        known = true;
                        ++kinds;
                        e.kind = kind;
                        e.subject = s;
                    }
            }
            if (!known) {
                problems.push_back(doc->where(ptr + "/" + eng::jsonPointerToken(key)) + ": unknown field '" + key +
                                   "'");
                bad = true;
            }
        }
        if (kinds != 1) {
            problems.push_back(where + ": expected exactly one of unusedType, unsetRef, missingName, missingTag");
            continue;
        }
        if (e.kind == Finding::Kind::UnsetRef) {
            const size_t dot = e.subject.find('.');
            if (dot == std::string::npos) {
                problems.push_back(where + ": field 'unsetRef': expected \"Type.field\"");
                continue;
            }
            e.component = e.subject.substr(0, dot);
            e.subject = e.subject.substr(dot + 1);
        }
        if (e.kind == Finding::Kind::UnusedType) e.component = e.subject;
        if (e.reason.empty()) {
            problems.push_back(where + ": exception " + kindKey(e.kind) + " '" + entryValue(e) +
                               "' gives no reason (say in one line why it is acceptable for now)");
        }
        if (!bad) out.push_back(std::move(e));
    }
    return out;
}

std::string quoted(const std::string& s) { return nlohmann::json(s).dump(); }

std::string exceptionLine(const Exception& e) {
    std::string l = "    {" + quoted(kindKey(e.kind)) + ": " + quoted(entryValue(e));
    if (!e.file.empty()) l += ", \"file\": " + quoted(e.file);
    if (!e.object.empty()) l += ", \"object\": " + quoted(e.object);
    if (!e.component.empty() && e.kind != Finding::Kind::UnsetRef && e.kind != Finding::Kind::UnusedType)
        l += ", \"component\": " + quoted(e.component);
    return l + ", \"reason\": " + quoted(e.reason) + "}";
}

// --- the component index ---

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The text of a run of comment lines ending at lines[end - 1], "//" or "///" markers removed.
std::string commentAbove(const std::vector<std::string>& lines, size_t end) {
    std::string text;
    for (size_t i = end; i > 0 && trimmed(lines[i - 1]).rfind("//", 0) == 0; --i) {
        const std::string t = trimmed(trimmed(lines[i - 1]).substr(trimmed(lines[i - 1]).rfind("///", 0) == 0 ? 3 : 2));
        text = text.empty() ? t : t + " " + text;
    }
    return text;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `line` declares `type`: "class type", "struct type", or a macro that does, "NAME(type)".
bool declares(const std::string& line, const std::string& type) {
    for (const std::string& d : {"class " + type, "struct " + type, "(" + type + ")"}) {
        const size_t p = line.find(d);
        if (p == std::string::npos) continue;
        const size_t end = p + d.size();
        if (d[0] == '(' ? p > 0 && isWordChar(line[p - 1]) && line.find("ENGINE_COMPONENT") == std::string::npos
                        : end == line.size() || !isWordChar(line[end]))
            return true;
    }
    return false;
}

// The first sentence of the comment that goes with the declaration of `type` in `header`: the
// comment lines right above it, else a comment at the end of its line, else the comment the
// header opens with (a header of several small components describes them together).
std::string purposeOf(const fs::path& header, const std::string& type) {
    std::ifstream in(header);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    size_t at = 0;
    while (at < lines.size() && !declares(lines[at], type)) ++at;
    if (at == lines.size()) return "";
    std::string text = commentAbove(lines, at);
    if (const size_t c = lines[at].find("//"); text.empty() && c != std::string::npos)
        text = trimmed(lines[at].substr(lines[at].find_first_not_of('/', c)));
    if (text.empty()) {
        size_t first = 0;
        while (first < lines.size() && trimmed(lines[first]).rfind("#pragma", 0) == 0) ++first;
        size_t last = first;
        while (last < lines.size() && trimmed(lines[last]).rfind("//", 0) == 0) ++last;
        text = commentAbove(lines, last);
    }
    const size_t stop = text.find(". ");
    if (stop != std::string::npos) text = text.substr(0, stop + 1);
    // One line in the table: a long sentence is cut at its last clause break before 120 characters.
    if (constexpr size_t kLong = 120; text.size() > kLong) {
        size_t cut = std::string::npos;
        for (const char* sep : {", ", "; ", ": ", " ("}) {
            const size_t at = text.rfind(sep, kLong);
            if (at != std::string::npos && (cut == std::string::npos || at > cut)) cut = at;
        }
        text = text.substr(0, cut == std::string::npos ? kLong : cut) + " …";
    }
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    std::string escaped;
    for (char ch : text) escaped += ch == '|' ? std::string("\\|") : std::string(1, ch);
    return escaped;
}

}  // namespace

CheckResult checkContent(const std::vector<std::string>& paths, const CheckOptions& options) {
    CheckResult result;
    std::vector<std::string>& problems = result.problems;
    std::vector<fs::path> files;
    std::set<fs::path> wiredRoots;  // content folders given whole: they get the wiring checks
    for (const std::string& p : paths) {
        collect(p, files, problems);
        std::error_code ec;
        if (fs::is_directory(p, ec) && fs::exists(fs::path(p) / "project.json", ec))
            wiredRoots.insert(contentRootOf(p));
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    // One engine per content folder, so prefabs resolve against their own project.
    std::map<fs::path, std::unique_ptr<eng::Engine>> engines;
    std::map<fs::path, std::map<std::string, std::shared_ptr<eng::AnimationClip>>> clipCache;
    std::map<fs::path, std::vector<BuiltFile>> built;
    std::set<std::string> controllersRead;
    auto engineFor = [&](const fs::path& root) -> eng::Engine& {
        auto& slot = engines[root];
        if (!slot) {
            eng::EngineConfig cfg;
            cfg.contentRoot = root.string();
            slot = std::make_unique<eng::Engine>(cfg);
            checkProject(*slot, root, problems);
        }
        return *slot;
    };

    for (const fs::path& f : files) {
        const fs::path root = contentRootOf(f);
        if (root.empty()) {
            problems.push_back(f.string() + ": not inside a content folder (no project.json above it)");
            continue;
        }
        eng::Engine& e = engineFor(root);
        eng::SceneBuild b;
        const Kind kind = kindOf(f, root);
        // Prefabs the file places are built on the way and log their own problems (a cycle
        // through them, say): those are problems too.
        std::vector<std::string> nested;
        auto build = [&](auto how) {
            eng::LogSink old = eng::setLogSink([&](eng::LogLevel level, std::string_view l) {
                if (level != eng::LogLevel::Info) nested.emplace_back(l);
            });
            b = how();
            eng::setLogSink(std::move(old));
        };
        switch (kind) {
            case Kind::Project: continue;  // checked with its engine
            case Kind::Scene: build([&] { return eng::buildSceneFile(e, f.string(), true); }); break;
            case Kind::Prefab: build([&] { return eng::buildPrefabFile(e, f.string()); }); break;
            case Kind::Clip: {
                // Read as the game reads it; a scene naming it later finds it read.
                const std::string name = fs::relative(f, root / "clips").replace_extension().generic_string();
                if (clipCache[root].count(name)) continue;
                eng::LogSink old =
                    eng::setLogSink([&](eng::LogLevel, std::string_view l) { problems.emplace_back(l); });
                clipCache[root][name] = eng::loadClipFile(f);
                eng::setLogSink(std::move(old));
                continue;
            }
            case Kind::Animator: {
                if (!controllersRead.insert(f.lexically_normal().string()).second) continue;
                eng::LogSink old =
                    eng::setLogSink([&](eng::LogLevel, std::string_view l) { problems.emplace_back(l); });
                if (auto ctrl = eng::loadControllerFile(f)) checkStateClips(*ctrl, root);
                eng::setLogSink(std::move(old));
                continue;
            }
            case Kind::Other: {
                std::string err;
                if (!eng::loadJsonFile(f, err)) problems.push_back(err);
                continue;
            }
        }
        problems.insert(problems.end(), nested.begin(), nested.end());
        problems.insert(problems.end(), b.errors.begin(), b.errors.end());
        const std::string file = f.string();
        ClipCheck cc{root, file, problems, clipCache[root], controllersRead};
        for (eng::SceneObject* r : b.roots) checkMoving(cc, *r);
        built[root].push_back({file, fs::relative(f, root).generic_string(), kind, b.roots});
    }
    // A prefab placed by several files reports its problems once.
    std::set<std::string> seen;
    std::erase_if(problems, [&](const std::string& p) { return !seen.insert(p).second; });

    for (const fs::path& root : wiredRoots) {
        const size_t first = result.findings.size();
        checkWiring(root, built[root], options, result);
        std::vector<Exception> excused = loadExceptions(root, problems);
        std::vector<bool> usedEntry(excused.size(), false);
        for (size_t i = first; i < result.findings.size(); ++i) {
            const Finding& f = result.findings[i];
            bool listed = false;
            for (size_t k = 0; k < excused.size(); ++k)
                if (matches(excused[k], f)) listed = usedEntry[k] = true;
            if (!listed) problems.push_back(f.message);
        }
        const std::string file = (root / kExceptionsFile).string();
        for (size_t k = 0; k < excused.size(); ++k)
            if (!usedEntry[k])
                problems.push_back(file + ":" + std::to_string(excused[k].line) + ": stale exception " +
                                   kindKey(excused[k].kind) + " '" + entryValue(excused[k]) +
                                   "': nothing matches it any more; remove it (scenecheck --write-exceptions does)");
    }
    return result;
}

std::string exceptionsFileFor(const std::string& contentRoot, const std::vector<Finding>& findings) {
    std::vector<std::string> ignored;
    const std::vector<Exception> old = loadExceptions(contentRoot, ignored);
    std::vector<Exception> out;
    std::vector<bool> kept(old.size(), false);
    for (const Finding& f : findings) {
        std::error_code ec;
        if (!fs::equivalent(f.contentRoot, contentRoot, ec)) continue;
        bool listed = false;
        for (size_t k = 0; k < old.size(); ++k)
            if (matches(old[k], f)) {
                listed = true;
                if (!kept[k]) out.push_back(old[k]);
                kept[k] = true;
            }
        if (listed) continue;
        // An unset reference is listed per object; a missing name or tag per component type,
        // since every object carrying the type looks it up alike.
        Exception e{f.kind, f.subject, "", "", f.component, "", 0};
        if (f.kind == Finding::Kind::UnsetRef) {
            e.file = f.file;
            e.object = f.object;
        }
        if (std::none_of(out.begin(), out.end(), [&](const Exception& x) { return matches(x, f); })) out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const Exception& a, const Exception& b) { return a.kind < b.kind; });
    std::string text =
        "{\n  \"about\": \"Wiring findings accepted for now, each with a one-line reason. Regenerate with "
        "scenecheck --write-exceptions CONTENT_FOLDER; see docs/engine.md, Scene checker.\",\n  \"exceptions\": [\n";
    for (size_t i = 0; i < out.size(); ++i) text += exceptionLine(out[i]) + (i + 1 < out.size() ? ",\n" : "\n");
    return text + "  ]\n}\n";
}

std::string componentIndex(const std::string& sourceRoot) {
    struct Row {
        std::string header, type, purpose;
    };
    std::vector<Row> engine, game;
    for (const eng::TypeInfo* t : eng::TypeRegistry::all()) {
        Row r{trimHeader(t->header, sourceRoot), t->name, ""};
        r.purpose = purposeOf(fs::path(sourceRoot) / r.header, t->name);
        (r.header.rfind("game/", 0) == 0 ? game : engine).push_back(std::move(r));
    }
    auto table = [](std::vector<Row>& rows) {
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return std::tie(a.header, a.type) < std::tie(b.header, b.type); });
        std::string s = "| Type | Header | Purpose |\n|---|---|---|\n";
        for (const Row& r : rows) s += "| `" + r.type + "` | " + r.header + " | " + r.purpose + " |\n";
        return s;
    };
    return "# Component types\n\n"
           "Generated by `scenecheck --list-types`; do not edit by hand. After adding, renaming or moving a\n"
           "component, run `./build/dev/apps/scenecheck --list-types . > docs/components.md` (a test fails\n"
           "while this file is out of date). The purpose is the first sentence of the comment above the\n"
           "type's class (else the comment on its line, else the comment its header opens with), so a\n"
           "better purpose goes into that `///` comment.\n\n"
           "## Engine\n\n" +
           table(engine) + "\n## Game\n\n" + table(game);
}
