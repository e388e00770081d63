// The furniture models the content draws: each baked mesh a renderer names exists and reads, and
// each model is credited (title, creator, licence) in content/credits.json and on the menu's
// credits page, as the CC-BY models' licence asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/mesh_file.h"
#include "engine/primitives.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const fs::path kContent = FIVEDAYS_SOURCE_DIR "/content";

// A missing or malformed file makes the parse throw, which gtest reports as a failure of the
// running test.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Every mesh a MeshRenderer names anywhere in the document, with where.
void collectMeshes(const json& j, const std::string& where, std::map<std::string, std::string>& out) {
    if (j.is_object()) {
        // The path grows only at objects with a string name, so a mesh is reported as, say,
        // "menu.json/room/chair"; unnamed levels add nothing.
        const std::string here =
            j.contains("name") && j["name"].is_string() ? where + "/" + j["name"].get<std::string>() : where;
        // emplace keeps the first place found for a mesh and ignores later ones. A "type" that is
        // present but not a string would throw here.
        if (j.value("type", "") == "MeshRenderer" && j.contains("mesh"))
            out.emplace(j["mesh"].get<std::string>(), here);
        for (const auto& [k, v] : j.items()) collectMeshes(v, here, out);
    } else if (j.is_array()) {
        for (const auto& v : j) collectMeshes(v, where, out);
    }
}

// Depth-first search for the first non-empty text of a Text component on an object called `name`.
// An empty result means not found, so an object whose text is empty doesn't end the search.
std::string findText(const json& j, const std::string& name) {
    if (j.is_object()) {
        if (j.value("name", "") == name && j.contains("components"))
            for (const auto& c : j["components"])
                if (c.value("type", "") == "Text") return c.value("text", "");
        for (const auto& [k, v] : j.items())
            if (std::string t = findText(v, name); !t.empty()) return t;
    } else if (j.is_array()) {
        for (const auto& v : j)
            if (std::string t = findText(v, name); !t.empty()) return t;
    }
    return {};
}

}  // namespace

TEST(ModelCredits, EveryBakedMeshTheContentDrawsReadsAndIsCredited) {
    std::map<std::string, std::string> used;  // mesh -> first place that draws it
    for (const char* dir : {"scenes", "prefabs"})
        for (const auto& f : fs::directory_iterator(kContent / dir))
            if (f.path().extension() == ".json") collectMeshes(readJson(f.path()), f.path().filename().string(), used);

    const json credits = readJson(kContent / "credits.json");
    // A mesh listed under two models keeps the later model's credit.
    std::map<std::string, json> creditOf;  // mesh -> its model's credit
    for (const json& m : credits.at("models"))
        for (const json& mesh : m.at("meshes")) creditOf[mesh.get<std::string>()] = m;

    const std::string page = findText(readJson(kContent / "scenes" / "menu.json"), "creditsList");
    ASSERT_FALSE(page.empty()) << "the menu has no credits page text";
    int baked = 0;
    for (const auto& [mesh, where] : used) {
        // Names that primitiveMesh knows need neither a mesh file nor a credit.
        if (eng::primitiveMesh(mesh)) continue;
        ++baked;
        eng::MeshData md;
        std::string error;
        EXPECT_TRUE(eng::readMeshFile((kContent / "meshes" / (mesh + ".mesh")).string(), md, error))
            << where << " draws mesh " << mesh << ": " << error;
        const auto it = creditOf.find(mesh);
        // This must be an ASSERT because `it` is dereferenced below; the first uncredited mesh
        // therefore ends the test, leaving later ones unchecked.
        ASSERT_TRUE(it != creditOf.end())
            << where << " draws mesh " << mesh << ", which content/credits.json does not credit";
        const json& c = it->second;
        // An absent field reads as "", so missing and empty fail alike.
        for (const char* field : {"title", "creator", "licence", "source"})
            EXPECT_FALSE(c.value(field, "").empty()) << mesh << ": credit without " << field;
        // The page must hold the exact run "title by creator": title "Chair" and creator "Ann"
        // need "Chair by Ann".
        EXPECT_NE(page.find(c.value("title", "") + " by " + c.value("creator", "")), std::string::npos)
            << mesh << ": " << c.value("title", "") << " by " << c.value("creator", "")
            << " is not on the credits page";
    }
    // Guards against a pass with little or nothing checked. `used` is keyed by mesh, so at least
    // 11 different meshes are needed, however often each is drawn.
    EXPECT_GT(baked, 10) << "the house draws hardly any furniture models";
}
