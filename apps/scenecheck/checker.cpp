#include "scenecheck/checker.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/content_names.h"
#include "engine/engine.h"
#include "engine/json_lines.h"
#include "engine/animator.h"
#include "engine/clip_player.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/scene_file.h"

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
        for (auto it = fs::recursive_directory_iterator(p, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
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
    if (!start.empty() && std::none_of(scenes.begin(), scenes.end(), [&](const eng::SceneEntry& s) { return s.name == start; }))
        out.push_back(file + ": field 'start': no scene '" + start + "' in the build list");
    // The consent screen continues to build index 2, which must be the main menu once there is one.
    const bool hasMenu = std::any_of(scenes.begin(), scenes.end(), [](const eng::SceneEntry& s) { return s.name == "Menu"; });
    if (hasMenu && (scenes.size() <= 2 || scenes[2].name != "Menu"))
        out.push_back(file + ": build index 2 is '" + (scenes.size() > 2 ? scenes[2].name : std::string()) +
                      "', expected \"Menu\"");
}

// Colliders that move (with an agent or a clip) need a body or a capsule on one side for their
// trigger and collision events; static-vs-static pairs never report.
void flagUnbodiedColliders(const std::string& file, eng::SceneObject& o, const char* why, std::vector<std::string>& out) {
    for (eng::Collider* c : o.getComponentsInChildren<eng::Collider>(true)) {
        if (dynamic_cast<eng::CharacterCapsule*>(c) || c->object().getComponentInParent<eng::Body>()) continue;
        out.push_back(file + ": object '" + c->object().path() + "': its collider moves with " + why +
                      " but has no Body (add a kinematic Body, or its trigger and collision events never fire)");
    }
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
                if (curve.property == eng::CurveProperty::Active || curve.property == eng::CurveProperty::ComponentFloat)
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
            eng::loadControllerFile(p);
            eng::setLogSink(std::move(old));
        }
    }
    for (eng::SceneObject* ch : o.children()) checkMoving(cc, *ch);
}

}  // namespace

std::vector<std::string> checkContent(const std::vector<std::string>& paths) {
    std::vector<std::string> problems;
    std::vector<fs::path> files;
    for (const std::string& p : paths) collect(p, files, problems);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    // One engine per content folder, so prefabs resolve against their own project.
    std::map<fs::path, std::unique_ptr<eng::Engine>> engines;
    std::map<fs::path, std::map<std::string, std::shared_ptr<eng::AnimationClip>>> clipCache;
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
        switch (kindOf(f, root)) {
            case Kind::Project: continue;  // checked with its engine
            case Kind::Scene: build([&] { return eng::buildSceneFile(e, f.string(), true); }); break;
            case Kind::Prefab: build([&] { return eng::buildPrefabFile(e, f.string()); }); break;
            case Kind::Clip: {
                // Read as the game reads it; a scene naming it later finds it read.
                const std::string name = fs::relative(f, root / "clips").replace_extension().generic_string();
                if (clipCache[root].count(name)) continue;
                eng::LogSink old = eng::setLogSink([&](eng::LogLevel, std::string_view l) { problems.emplace_back(l); });
                clipCache[root][name] = eng::loadClipFile(f);
                eng::setLogSink(std::move(old));
                continue;
            }
            case Kind::Animator: {
                if (!controllersRead.insert(f.lexically_normal().string()).second) continue;
                eng::LogSink old = eng::setLogSink([&](eng::LogLevel, std::string_view l) { problems.emplace_back(l); });
                eng::loadControllerFile(f);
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
    }
    // A prefab placed by several files reports its problems once.
    std::set<std::string> seen;
    std::erase_if(problems, [&](const std::string& p) { return !seen.insert(p).second; });
    return problems;
}
