#include "scenecheck/checker.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/engine.h"
#include "engine/json_lines.h"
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

enum class Kind { Project, Scene, Prefab, Other };

Kind kindOf(const fs::path& file, const fs::path& root) {
    if (file.filename() == "project.json" && file.parent_path() == root) return Kind::Project;
    const fs::path rel = fs::relative(file, root);
    const std::string top = rel.begin() == rel.end() ? "" : rel.begin()->string();
    if (top == "scenes") return Kind::Scene;
    if (top == "prefabs") return Kind::Prefab;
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
    // The consent screen continues to build index 2, which must be the main menu.
    if (scenes.size() > 2 && scenes[2].name != "Menu")
        out.push_back(file + ": build index 2 is '" + scenes[2].name + "', expected \"Menu\"");
}

// Colliders that move (with an agent) need a body or a capsule on one side for their trigger
// and collision events; static-vs-static pairs never report.
void checkMovingColliders(const std::string& file, eng::SceneObject& o, std::vector<std::string>& out) {
    if (o.getComponent<eng::NavAgent>()) {
        for (eng::Collider* c : o.getComponentsInChildren<eng::Collider>(true)) {
            if (dynamic_cast<eng::CharacterCapsule*>(c) || c->object().getComponentInParent<eng::Body>()) continue;
            out.push_back(file + ": object '" + c->object().path() +
                          "': its collider moves with a NavAgent but has no Body (add a kinematic Body, or its "
                          "trigger and collision events never fire)");
        }
        return;
    }
    for (eng::SceneObject* ch : o.children()) checkMovingColliders(file, *ch, out);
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
        switch (kindOf(f, root)) {
            case Kind::Project: continue;  // checked with its engine
            case Kind::Scene: b = eng::buildSceneFile(e, f.string(), true); break;
            case Kind::Prefab: b = eng::buildPrefabFile(e, f.string()); break;
            case Kind::Other: {
                std::string err;
                if (!eng::loadJsonFile(f, err)) problems.push_back(err);
                continue;
            }
        }
        problems.insert(problems.end(), b.errors.begin(), b.errors.end());
        for (eng::SceneObject* r : b.roots) checkMovingColliders(f.string(), *r, problems);
    }
    return problems;
}
