/*
 * Checks how scenes and prefabs are read from JSON, how objects are spawned, found and kept across
 * scene loads, and how settings, state hashes and dumps behave. Tests that need files write them
 * into a TempContent folder and point an Engine at it through config. The Linker component has a
 * field of each bindable kind, so one load exercises value binding and references between objects
 * together. It also counts scene announcements. LogCapture collects the messages that loading
 * errors are expected to produce.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/scene_file.h"
#include "engine/settings_store.h"
#include "test_support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::runFrames;

namespace {

// A component with one field of every kind the scene files bind.
class Linker : public Behaviour {
    ENGINE_COMPONENT(Linker)
public:
    bool flag = false;
    int count = 0;
    float speed = 1.5f;
    std::string text;
    Vec3 offset{0};
    Color tint;
    Ref<SceneObject> target;
    Ref<Linker> peer;
    std::vector<Ref<SceneObject>> points;
    std::vector<float> weights;
    PrefabRef spawnable;
    // Left out of describe, so this counter and lastScene change only through onSceneLoaded and
    // cannot be set from a scene file.
    int sceneLoads = 0;
    std::string lastScene;

    // The strings are the keys used in the JSON below. A key not listed here is reported as an
    // unknown field, as "bogus" is in the error test, so a new member needs its own entry before a
    // file can set it.
    void describe(Fields& f) override {
        f.field("flag", flag);
        f.field("count", count);
        f.field("speed", speed);
        f.field("text", text);
        f.field("offset", offset);
        f.field("tint", tint);
        f.field("target", target);
        f.field("peer", peer);
        f.field("points", points);
        f.field("weights", weights);
        f.field("spawnable", spawnable);
    }
    // Subscribing this early lets a component hear about the very scene it was loaded with, which
    // is why the tests count the first load too.
    void awake() override { engine().subscribeSceneLoaded(*this); }
    void onSceneLoaded(const std::string& n, int) override {
        ++sceneLoads;
        lastScene = n;
    }
};

EngineConfig config(const std::string& root, const std::string& prefs = "") {
    EngineConfig cfg;
    cfg.contentRoot = root;
    cfg.prefsFile = prefs;
    return cfg;
}

// Owns a scratch content folder for one test. It must be created inside a running test, because
// the folder name includes the current test's name. Declare it before the Engine: locals are
// destroyed in reverse order, so the engine is gone before the folder is removed.
class TempContent {
public:
    TempContent() {
        root = std::filesystem::temp_directory_path() /
               ("fivedays-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left under the same name, so old files
        // cannot affect the result.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "prefabs");
    }
    ~TempContent() { std::filesystem::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the text is on disk before an
    // engine reads it. The parent folder must exist already, since ofstream does not create
    // folders; only scenes and prefabs are made by the constructor.
    void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    std::string path(const std::string& rel) const { return (root / rel).string(); }
    std::filesystem::path root;
};

// Reference paths start at the prefab's own root name, "Crate". They must still resolve after an
// instance has been given another name, such as "Crate A" or "Crate(Clone)". The root and the lid
// point at each other, so remapping is tested in both directions.
const char* kPrefab = R"({
  "name": "Crate",
  "tag": "golv",
  "components": [ { "type": "Linker", "target": "Crate/Lid", "count": 3 } ],
  "children": [
    { "name": "Lid", "position": [0, 1, 0],
      "components": [ { "type": "Linker", "peer": "Crate", "target": "Crate" } ] }
  ]
})";

// Hub refers to "Other", which is defined after it, so references can be bound only once the later
// objects exist. "Hub/Arm" is inactive and must still resolve. In the overrides, an entry with a
// path changes that child, while the one without a path applies to the instance root and turns
// count from 3 into 7.
const char* kScene = R"({
  "objects": [
    { "name": "Hub", "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [ { "type": "Linker", "flag": true, "speed": 2.5, "text": "hej",
                        "target": "Hub/Arm", "peer": "Other", "points": ["Other", "Hub/Arm", null],
                        "weights": [1, 2], "spawnable": "Crate", "tint": [1, 0, 0] } ],
      "children": [ { "name": "Arm", "active": false } ] },
    { "name": "Other", "tag": "Player", "layer": 8, "components": [ { "type": "Linker" } ] },
    { "prefab": "Crate", "name": "Crate A", "position": [5, 0, 0],
      "overrides": [ { "path": "Lid", "active": false }, { "component": "Linker", "count": 7 } ] }
  ]
})";

}  // namespace

TEST(SceneFile, BindsEveryFieldKindAndReferences) {
    TempContent c;
    c.write("prefabs/Crate.json", kPrefab);
    c.write("scenes/main.json", kScene);
    Engine e(config(c.root.string()));
    LogCapture cap;
    ASSERT_TRUE(e.loadSceneFileNow(c.path("scenes/main.json")));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(cap.lines.empty()) << cap.lines.front();
    SceneObject* hub = e.find("Hub");
    ASSERT_NE(hub, nullptr);
    auto* l = hub->getComponent<Linker>();
    EXPECT_TRUE(l->flag);
    EXPECT_FLOAT_EQ(l->speed, 2.5f);
    EXPECT_EQ(l->text, "hej");
    EXPECT_EQ(l->target.get(), hub->findChild("Arm"));
    EXPECT_EQ(l->peer.get(), e.find("Other")->getComponent<Linker>());
    ASSERT_EQ(l->points.size(), 3u);
    EXPECT_EQ(l->points[0].get(), e.find("Other"));
    // A null in the list keeps its place as an empty reference, so the size stays 3 rather than
    // dropping to 2.
    EXPECT_FALSE(l->points[2]);
    EXPECT_EQ(l->weights, (std::vector<float>{1, 2}));
    ASSERT_TRUE(l->spawnable);
    // The file gives three numbers for the colour; the missing alpha becomes 1.
    EXPECT_EQ(l->tint, (Color{1, 0, 0, 1}));
    EXPECT_NEAR(hub->eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(e.find("Other")->layer(), 8);
    EXPECT_EQ(e.findWithTag("Player"), e.find("Other"));
    // Prefab instance with overrides; its inner references point into the instance.
    SceneObject* crate = e.find("Crate A");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->getComponent<Linker>()->count, 7);
    SceneObject* lid = crate->findChild("Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_FALSE(lid->activeSelf());
    // The target was written as "Crate/Lid", yet it leads to the lid of this renamed instance, not
    // to the template's.
    EXPECT_EQ(crate->getComponent<Linker>()->target.get(), lid);
    EXPECT_EQ(lid->getComponent<Linker>()->peer.get(), crate->getComponent<Linker>());
    EXPECT_EQ(l->sceneLoads, 1) << "the first scene is announced too";
}

TEST(SceneFile, ErrorsNameFileLineAndFieldAndLoadGoesOn) {
    TempContent c;
    c.write("scenes/bad.json", R"({
  "objects": [
    { "name": "A",
      "components": [ { "type": "Linker",
                        "speed": "fast",
                        "target": "Nowhere/Child",
                        "bogus": 1 },
                      { "type": "NoSuchType" } ] },
    { "name": "B", "layer": 40 }
  ]
})");
    Engine e(config(c.root.string()));
    LogCapture cap;
    // Bad fields and unknown component types do not fail the load; it returns true and reports
    // them in the log.
    ASSERT_TRUE(e.loadSceneFileNow(c.path("scenes/bad.json")));
    const std::string f = c.path("scenes/bad.json");
    EXPECT_TRUE(cap.contains(f + ":5: field 'speed': expected a number")) << cap.lines.size();
    EXPECT_TRUE(cap.contains(f + ":6: field 'target': no object 'Nowhere/Child'"));
    EXPECT_TRUE(cap.contains(f + ":7: component 'Linker' has no field 'bogus'"));
    EXPECT_TRUE(cap.contains(f + ":8: unknown component type 'NoSuchType'"));
    EXPECT_TRUE(cap.contains(f + ":9: field 'layer'"));
    // What could be loaded was loaded, with defaults for the bad values.
    SceneObject* a = e.find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->getComponent<Linker>()->speed, 1.5f);
    EXPECT_FALSE(a->getComponent<Linker>()->target);
    EXPECT_NE(e.find("B"), nullptr);
}

TEST(SceneFile, SyntaxErrorNamesLineAndLoadsNothing) {
    TempContent c;
    c.write("scenes/broken.json", "{\n  \"objects\": [\n    { \"name\": \"A\" },\n    { \"name\": }\n  ]\n}\n");
    Engine e(config(c.root.string()));
    LogCapture cap;
    EXPECT_FALSE(e.loadSceneFileNow(c.path("scenes/broken.json")));
    EXPECT_TRUE(cap.contains(c.path("scenes/broken.json") + ":4:"));
    // Object "A" is well formed and comes before the error, yet it is not created either: a syntax
    // error rejects the whole file.
    EXPECT_EQ(e.objectCount(), 0u);
}

TEST(Spawn, CopyIsNamedCloneAndReferencesRemapped) {
    TempContent c;
    c.write("prefabs/Crate.json", kPrefab);
    Engine e(config(c.root.string()));
    SceneObject& outside = e.createObject("Outside");
    auto* extern_ = outside.addComponent<Linker>();
    auto prefab = e.prefab("Crate");
    ASSERT_TRUE(prefab && prefab->root);
    EXPECT_EQ(e.find("Crate"), nullptr) << "templates are never found";
    SceneObject* a = e.spawn(*prefab, {1, 0, 0}, quatFromEuler({0, 90, 0}));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Crate(Clone)");
    EXPECT_EQ(a->tag(), "golv");
    EXPECT_NEAR(a->position().x, 1, 1e-5);
    auto* la = a->getComponent<Linker>();
    EXPECT_EQ(la->target.get(), a->findChild("Lid"));
    EXPECT_EQ(la->count, 3);
    // A scene object copied: references to outside stay, inner ones move to the copy.
    la->peer = extern_;
    SceneObject* b = e.spawn(*a);
    auto* lb = b->getComponent<Linker>();
    EXPECT_EQ(b->name(), "Crate(Clone)(Clone)");
    EXPECT_EQ(lb->peer.get(), extern_);
    EXPECT_EQ(lb->target.get(), b->findChild("Lid"));
    EXPECT_EQ(b->findChild("Lid")->getComponent<Linker>()->peer.get(), lb);
    // Awake ran during the spawn call.
    EXPECT_TRUE(lb->hasEngine());
    EXPECT_EQ(e.find("Crate(Clone)"), a) << "the earliest of equal names";
}

TEST(Find, RulesTable) {
    Engine e;
    SceneObject& kept = e.createObject("Same");
    e.keepAlive(kept);
    SceneObject& a = e.createObject("A");
    SceneObject& b = e.createObject("B", &a);
    SceneObject& hidden = e.createObject("Hidden", &a);
    hidden.setActive(false);
    SceneObject& same2 = e.createObject("Same");
    (void)same2;
    b.setTag("door");
    struct Case {
        const char* query;
        SceneObject* expected;
    };
    // A bare name matches at any depth, as "B" does, while a slash gives a path from the parent.
    // Inactive objects are not found either way.
    const Case cases[] = {
        {"A", &a},       {"A/B", &b},       {"B", &b}, {"Hidden", nullptr}, {"A/Hidden", nullptr},
        {"Same", &kept}, {"Nope", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(e.find(c.query), c.expected) << c.query;
    EXPECT_EQ(a.findChild("Hidden"), &hidden) << "child lookup includes inactive";
    EXPECT_EQ(e.findWithTag("door"), &b);
    b.setName("Renamed");
    EXPECT_EQ(e.find("Renamed"), &b) << "renames are visible at once";
    a.setActive(false);
    // The door object was not switched off itself; its parent's state is enough to hide it from
    // searches.
    EXPECT_TRUE(e.findAllWithTag("door").empty());
}

TEST(Find, KeptObjectsComeFirstWhereverTheyWereMade) {
    Engine e;
    SceneObject& plain = e.createObject("Same");
    SceneObject& plainTagged = e.createObject("T1");
    plainTagged.setTag("t");
    SceneObject& keptRoot = e.createObject("Root");
    SceneObject& keptSame = e.createObject("Same", &keptRoot);
    SceneObject& keptTagged = e.createObject("T2", &keptRoot);
    keptTagged.setTag("t");
    SceneObject& plainAfter = e.createObject("T3");
    plainAfter.setTag("t");
    // Keeping the root also covers its children. They now come before "Same" and "T1", which were
    // made earlier, while objects that are not kept stay in creation order.
    e.keepAlive(keptRoot);
    EXPECT_EQ(e.find("Same"), &keptSame);
    EXPECT_EQ(e.findWithTag("t"), &keptTagged);
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its commas into separate macro arguments.
    EXPECT_EQ(e.findAllWithTag("t"), (std::vector<SceneObject*>{&keptTagged, &plainTagged, &plainAfter}));
    keptRoot.setActive(false);
    EXPECT_EQ(e.find("Same"), &plain);
    EXPECT_EQ(e.findAllWithTag("t"), (std::vector<SceneObject*>{&plainTagged, &plainAfter}));
}

TEST(Scenes, LoadByNameKeepsKeptObjectsAndAnnounces) {
    TempContent c;
    c.write("scenes/one.json", R"({"objects": [ { "name": "Keeper", "components": [ { "type": "Linker" } ] },
                                               { "name": "Local" } ]})");
    c.write("scenes/two.json", R"({"objects": [ { "name": "Second" } ]})");
    Engine e(config(c.root.string()));
    // The position in this list is the build index: "one" is 0 and "two" is 1, so index 7 below is
    // out of range.
    e.project().scenes = {{"one", "scenes/one.json"}, {"two", "scenes/two.json"}};
    e.loadScene("one");
    runFrames(e, 1);
    SceneObject* keeper = e.find("Keeper");
    ASSERT_NE(keeper, nullptr);
    e.keepAlive(*keeper);
    auto* l = keeper->getComponent<Linker>();
    l->count = 42;
    LogCapture cap;
    // Both bad requests are logged during the call, before another frame runs, and leave scene
    // "one" active.
    e.loadScene("missing");
    e.loadScene(7);
    EXPECT_TRUE(cap.contains("no scene named 'missing'"));
    EXPECT_TRUE(cap.contains("build index 7"));
    e.loadScene(1);
    EXPECT_EQ(e.activeSceneName(), "one") << "loads happen at the end of the frame";
    runFrames(e, 1);
    EXPECT_EQ(e.activeSceneName(), "two");
    EXPECT_EQ(e.activeSceneIndex(), 1);
    EXPECT_EQ(e.find("Local"), nullptr);
    // Comparing the pointer shows the same object survived, not a new one with an equal name. This
    // also keeps l usable for the checks that follow.
    ASSERT_EQ(e.find("Keeper"), keeper);
    EXPECT_EQ(l->count, 42);
    EXPECT_EQ(l->sceneLoads, 2);
    EXPECT_EQ(l->lastScene, "two");
    // Reloading the first scene makes its own copy again; the kept one stays first in finds.
    e.loadScene("one");
    runFrames(e, 1);
    EXPECT_EQ(e.find("Keeper"), keeper);
    // One Linker belongs to the kept object and one to the fresh copy from the file.
    EXPECT_EQ(e.findObjectsOfType<Linker>().size(), 2u);
}

TEST(Settings, EngineFlushesAtEndOfFrameThatChangedSomething) {
    TempContent c;
    const std::string prefs = c.path("prefs.json");
    {
        Engine e(config(c.root.string(), prefs));
        e.settings().setInt("DiffData", 2);
        EXPECT_FALSE(std::filesystem::exists(prefs));
        runFrames(e, 1);
        // Checked while the engine is still alive, so the write must come from the frame and not
        // from the engine's shutdown.
        EXPECT_TRUE(std::filesystem::exists(prefs));
    }
    Engine again(config(c.root.string(), prefs));
    EXPECT_EQ(again.settings().getInt("DiffData"), 2);
}

TEST(Hash, SameInputsSameHashAndChangesShow) {
    // The same steps run on both engines, including the frame count, so their hashes can be
    // compared.
    auto build = [](Engine& e) {
        SceneObject& o = e.createObject("x");
        o.addComponent<Linker>()->count = 3;
        e.createObject("y", &o).setPosition({1, 2, 3});
        runFrames(e, 5);
    };
    Engine a, b;
    build(a);
    build(b);
    EXPECT_EQ(a.stateHash(), b.stateHash());
    b.find("x")->getComponent<Linker>()->count = 4;
    EXPECT_NE(a.stateHash(), b.stateHash());
    b.find("x")->getComponent<Linker>()->count = 3;
    // Putting the old value back restores the hash, so it reflects the present state and not the
    // number of changes made.
    EXPECT_EQ(a.stateHash(), b.stateHash());
    b.find("x/y")->setActive(false);
    EXPECT_NE(a.stateHash(), b.stateHash());
}

TEST(Dump, ShowsFieldsAndChildren) {
    Engine e;
    SceneObject& o = e.createObject("x");
    o.addComponent<Linker>()->text = "hello";
    e.createObject("child", &o);
    const std::string d = e.dump(o);
    EXPECT_NE(d.find("<Linker>"), std::string::npos);
    EXPECT_NE(d.find("text = \"hello\""), std::string::npos);
    // The two leading spaces check that a child is indented below its parent.
    EXPECT_NE(d.find("  child"), std::string::npos);
}
