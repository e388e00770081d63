// The pieces a player sees most draw models, not plain boxes, while keeping the parts the game
// needs: the beds their mattress with its nightmare texture and their colliders, the car its
// cabin's collider, the doors their leaves. A renamed piece in the house generator would otherwise
// fall back to a box without anyone noticing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/mesh_file.h"
#include "engine/primitives.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The macro must expand to a string literal, since it is joined to "/content" at compile time. The
// path therefore does not depend on the directory the tests run from.
const fs::path kContent = FIVEDAYS_SOURCE_DIR "/content";

// A file that cannot be opened gives the parser empty input, and json::parse throws, so the test
// fails with an exception instead of going on with an empty document.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Parsed once, on the first call, and kept until the program ends. The pointers findObject and
// child hand out point into this document, so they stay valid throughout a test.
const json& scene() {
    static const json s = readJson(kContent / "scenes" / "Scene.json");
    return s;
}

// Visits a parent before its children and has no early exit: a callback that returns early skips
// its own object, while the walk still goes down into that object's children.
void eachObject(const json& objects, const std::function<void(const json&)>& f) {
    for (const json& o : objects) {
        f(o);
        if (o.contains("children")) eachObject(o["children"], f);
    }
}

const json* findObject(const std::string& name) {
    const json* found = nullptr;
    eachObject(scene()["objects"], [&](const json& o) {
        // The walk runs on after a match, so the test on found keeps the first object of that name
        // and stops a later duplicate from replacing it.
        if (!found && o.value("name", "") == name) found = &o;
    });
    return found;
}

// Looks at direct children only, unlike findObject. The result points into `o`, which must outlive
// it.
const json* child(const json& o, const std::string& name) {
    if (o.contains("children"))
        for (const json& c : o["children"])
            if (c.value("name", "") == name) return &c;
    return nullptr;
}

const json* component(const json& o, const std::string& type) {
    if (o.contains("components"))
        for (const json& c : o["components"])
            if (c.value("type", "") == type) return &c;
    return nullptr;
}

// The baked mesh `o` draws, or why it draws none.
::testing::AssertionResult drawsModel(const json& o) {
    const json* r = component(o, "MeshRenderer");
    if (!r) return ::testing::AssertionFailure() << o.value("name", "?") << " draws nothing";
    const std::string mesh = r->value("mesh", "");
    // Built-in shapes are ruled out before the file is read, so a fallback to a box is reported as
    // such and not as a missing mesh file.
    if (eng::primitiveMesh(mesh))
        return ::testing::AssertionFailure() << o.value("name", "?") << " is a plain " << mesh;
    eng::MeshData md;
    std::string error;
    // Reading the whole mesh, not just checking its name, also catches a scene that names a model
    // whose file is absent or unreadable.
    if (!eng::readMeshFile((kContent / "meshes" / (mesh + ".mesh")).string(), md, error))
        return ::testing::AssertionFailure() << o.value("name", "?") << ": mesh " << mesh << ": " << error;
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(HouseModels, ThePiecesSeenMostDrawModels) {
    struct Case {
        const char* object;
        const char* part;  // the child that draws the model
    };
    const Case cases[] = {
        {"bed1", "model"},        {"bed2", "model"},      {"bed3", "model"},   {"car", "model"},
        {"klocka", "clockCase"},  {"coffin4", "box"},     {"coffinBY", "box"}, {"wardrobe1", "sideL"},
        {"wardrobe2", "cornice"}, {"wardrobe3", "sideR"}, {"door7", "panel"},  {"door8", "panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const json* o = findObject(c.object);
        ASSERT_NE(o, nullptr) << "no " << c.object << " in the house";
        const json* part = child(*o, c.part);
        ASSERT_NE(part, nullptr) << c.object << " has no " << c.part;
        EXPECT_TRUE(drawsModel(*part));
    }
    for (const char* prefab : {"LjusstakeHall", "LjusstakeHall2", "LjusstakeCellar"}) {
        // Needs its own variable because `model` points into it. The prefab's root is itself the
        // object, so its children are searched directly.
        const json p = readJson(kContent / "prefabs" / (std::string(prefab) + ".json"));
        const json* model = child(p, "model");
        ASSERT_NE(model, nullptr) << prefab;
        EXPECT_TRUE(drawsModel(*model)) << prefab;
    }
}

TEST(HouseModels, EveryDoorLeafAndWindowPaneHasItsModel) {
    int doors = 0;
    eachObject(scene()["objects"], [&](const json& o) {
        const json* panel = child(o, "panel");
        // A door is known by its shape, not its name: it has both a panel and a handle as direct
        // children.
        if (!panel || !child(o, "handle")) return;
        ++doors;
        EXPECT_TRUE(drawsModel(*panel)) << "door " << o.value("name", "?");
        EXPECT_NE(component(o, "BoxCollider"), nullptr) << "door " << o.value("name", "?") << " lost its collider";
    });
    // Without a minimum, renaming the panels or handles would leave nothing to check and the test
    // would pass; 16 doors are the fewest accepted.
    EXPECT_GT(doors, 15);

    const json* windows = findObject("Windows");
    ASSERT_NE(windows, nullptr);
    int panes = 0;
    for (const json& pane : (*windows)["children"]) {
        const json* r = component(pane, "MeshRenderer");
        // Only an object whose material list is exactly ["glass"] counts as a pane, which passes
        // over the sashes and other pieces among the same children.
        if (!r || r->value("materials", json::array()) != json::array({"glass"})) continue;
        ++panes;
        const json* sash = nullptr;
        for (const json& s : (*windows)["children"])
            if (s.value("name", "") == pane.value("name", "") + "Sash") sash = &s;
        ASSERT_NE(sash, nullptr) << pane.value("name", "?") << " has no sash";
        EXPECT_TRUE(drawsModel(*sash));
        EXPECT_NE(component(pane, "BoxCollider"), nullptr) << pane.value("name", "?") << " lost its collider";
    }
    EXPECT_GT(panes, 10);
}

TEST(HouseModels, BedsAndTheCarKeepThePartsTheGameUses) {
    for (const char* name : {"bed1", "bed2", "bed3"}) {
        SCOPED_TRACE(name);
        const json* bed = findObject(name);
        ASSERT_NE(bed, nullptr);
        // the nightmare turns the mattress's linen bloody: it stays a box of its own
        const json* mattress = child(*bed, "mattress");
        ASSERT_NE(mattress, nullptr);
        EXPECT_NE(component(*mattress, "changeTextureNightmareSecond"), nullptr);
        ASSERT_NE(component(*mattress, "MeshRenderer"), nullptr);
        // These parts are asked only for colliders, not for renderers, because the bed's look
        // comes from its "model" child.
        for (const char* solid : {"frame", "headboard", "legs"}) {
            const json* part = child(*bed, solid);
            ASSERT_NE(part, nullptr) << solid;
            EXPECT_NE(component(*part, "BoxCollider"), nullptr) << solid << " lost its collider";
        }
    }
    const json* car = findObject("car");
    ASSERT_NE(car, nullptr);
    EXPECT_NE(component(*car, "BoxCollider"), nullptr);
    const json* cabin = child(*car, "carCabin");
    ASSERT_NE(cabin, nullptr);
    EXPECT_NE(component(*cabin, "BoxCollider"), nullptr);
    // Searched for in the whole scene, so the bonnet need not be a child of the car.
    const json* bonnet = findObject("MotorhuvCar");
    ASSERT_NE(bonnet, nullptr);
    EXPECT_NE(component(*bonnet, "MeshRenderer"), nullptr) << "the bonnet the player opens must be drawn";
}
