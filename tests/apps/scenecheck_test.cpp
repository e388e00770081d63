// The content checker's wiring checks over small content folders written per case: unused
// types, unset references, names and tags nothing carries, and the exceptions file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/engine.h"
#include "scenecheck/checker.h"

namespace fs = std::filesystem;

namespace {

// Components only these fixtures place. Each declares what the checks read.
class WiredProbe : public eng::Behaviour {
    ENGINE_COMPONENT(WiredProbe)
public:
    // The checker treats these differently: target must be set, spare is excused as optional, and
    // found is excused because a look-up fills it. The list below must have at least one element
    // and no null ones.
    eng::Ref<eng::SceneObject> target, spare, found;
    std::vector<eng::Ref<eng::SceneObject>> list;
    void describe(eng::Fields& f) override {
        f.field("target", target);
        f.field("spare", spare);
        f.field("found", found);
        f.field("list", list);
        f.optional("spare");
        // Does two jobs: it demands an object named "Lamp" in the scene or a prefab, and it lets
        // the field found stay unset.
        f.looksUp("Lamp", "found");
        // Checked against the probe's own object, so a "Handle" elsewhere in the scene would not
        // do.
        f.looksUpChild("Handle");
        f.looksUpTag("golv");
    }
};

/// Sits on no object. The index takes this sentence as its purpose.
class UnplacedProbe : public eng::Behaviour {
    ENGINE_COMPONENT(UnplacedProbe)
};

// The spelling "traget" is deliberate. The misspelt_optional case expects two problems from it:
// the unknown name is reported, and target, which it fails to excuse, is reported as unset.
class MisspeltProbe : public eng::Behaviour {
    ENGINE_COMPONENT(MisspeltProbe)
public:
    eng::Ref<eng::SceneObject> target;
    void describe(eng::Fields& f) override {
        f.field("target", target);
        f.optional("traget");
    }
};

// A probe on "Box" (with child "Handle"), wired to "Lamp" (tagged "golv") unless a case says otherwise.
std::string scene(const std::string& probeFields, const std::string& lamp = R"({"name": "Lamp", "tag": "golv"})",
                  const std::string& handle = "Handle") {
    // probeFields is pasted in after a comma, so it must hold at least one JSON field and no
    // braces of its own. With kWired the component becomes {"type": "WiredProbe", "target":
    // "Lamp", "list": ["Lamp"]}.
    return R"({"objects": [)" + lamp + R"(, {"name": "Box", "components": [{"type": "WiredProbe", )" + probeFields +
           R"(}], "children": [{"name": ")" + handle + R"("}]}]})";
}
// Leaves spare and found out on purpose, so the wired case also proves that they may stay unset.
const std::string kWired = R"("target": "Lamp", "list": ["Lamp"])";

struct Case {
    // Becomes part of the test's name and of its temp folder, so it must be unique and made of
    // letters, digits and underscores.
    const char* name;
    std::map<std::string, std::string> files;  // relative path -> text
    // Left empty, this means WiredProbe alone.
    std::vector<std::string> required;         // types that must be placed
    std::vector<std::string> expected;         // substrings of problems, in any order
    // The exact total, so a problem that nobody expected fails the case even when the expected
    // texts are there.
    size_t problemCount;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// failures then print the name instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WiringCheck : public ::testing::TestWithParam<Case> {};

fs::path writeContent(const Case& c) {
    const fs::path root = fs::path(::testing::TempDir()) / ("scenecheck_" + std::string(c.name));
    // Clears what an earlier run left, or an old prefab or exceptions file could change the
    // result.
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "prefabs");
    // The project knows one scene, scenes/a.json, so a case has to write its scene under that
    // path. The stream is a temporary and closes at the end of the statement.
    std::ofstream(root / "project.json")
        << R"({"scenes": [{"name": "a", "file": "scenes/a.json"}], "tags": ["Player", "golv"]})";
    // Parent folders are not created here: a path must lie in the root, scenes or prefabs, or the
    // stream fails to open and the file is silently absent.
    for (const auto& [rel, text] : c.files) std::ofstream(root / rel) << text;
    return root;
}

TEST_P(WiringCheck, ReportsWhatIsUnwired) {
    const Case& c = GetParam();
    const fs::path root = writeContent(c);
    CheckOptions options;
    // Naming the required types keeps UnplacedProbe and MisspeltProbe from being reported as
    // unused in cases that are not about them.
    options.requiredTypes = c.required.empty() ? std::vector<std::string>{"WiredProbe"} : c.required;
    const CheckResult r = checkContent({root.string()}, options);
    // Joined so that an expected text may match in whichever problem holds it; the newlines also
    // let a failure print the complete list.
    std::string all;
    for (const std::string& p : r.problems) all += p + "\n";
    for (const std::string& e : c.expected)
        EXPECT_NE(all.find(e), std::string::npos) << "missing '" << e << "' in:\n" << all;
    EXPECT_EQ(r.problems.size(), c.problemCount) << all;
}

// Limited to one file and one object. It hides the finding in listed_exception and turns into a
// problem itself in stale_exception, where target is set.
const std::string kException =
    R"({"exceptions": [{"unsetRef": "WiredProbe.target", "file": "scenes/a.json", "object": "Box", "reason": "comes later"}]})";

// Most cases change the wired scene just enough to cause the problem they name. In missing_name,
// for instance, the lamp is called "Lump" but keeps the tag, and the references point at "Box", so
// neither the tag check nor the unset check adds to the one expected problem. The lambda at the
// end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, WiringCheck,
    ::testing::Values(
        // Fully wired: the optional and the looked-up reference may stay unset.
        Case{"wired", {{"scenes/a.json", scene(kWired)}}, {}, {}, 0},
        Case{"unused_type",
             {{"scenes/a.json", scene(kWired)}},
             {"WiredProbe", "UnplacedProbe"},
             {"component type 'UnplacedProbe' sits on no object in any scene or prefab"},
             1},
        Case{"unset_reference",
             {{"scenes/a.json", scene(R"("list": ["Lamp"])")}},
             {},
             {"scenes/a.json: object 'Box': WiredProbe field 'target' is unset"},
             1},
        Case{"empty_list",
             {{"scenes/a.json", scene(R"("target": "Lamp", "list": [])")}},
             {},
             {"WiredProbe field 'list' is an empty list"},
             1},
        Case{"unset_list_element",
             {{"scenes/a.json", scene(R"("target": "Lamp", "list": ["Lamp", null])")}},
             {},
             {"WiredProbe field 'list' element 1 is unset"},
             1},
        Case{"missing_name",
             {{"scenes/a.json", scene(R"("target": "Box", "list": ["Box"])", R"({"name": "Lump", "tag": "golv"})")}},
             {},
             {"WiredProbe looks up object 'Lamp', which no object in the scene or a prefab carries"},
             1},
        Case{"missing_name_other_case",
             {{"scenes/a.json", scene(R"("target": "Box", "list": ["Box"])", R"({"name": "lamp", "tag": "golv"})")}},
             {},
             {"looks up object 'Lamp', which no object in the scene or a prefab carries (names are case-sensitive: "
              "'lamp' exists)"},
             1},
        Case{"missing_child",
             {{"scenes/a.json", scene(kWired, R"({"name": "Lamp", "tag": "golv"})", "Knob")}},
             {},
             {"WiredProbe looks up child 'Handle', which its object does not have"},
             1},
        Case{"missing_tag",
             {{"scenes/a.json", scene(kWired, R"({"name": "Lamp"})")}},
             {},
             {"WiredProbe looks up tag 'golv', which no object in the scene or a prefab carries"},
             1},
        // A scene's look-ups also find what its prefabs hold (spawned copies included).
        Case{"name_in_prefab",
             {{"scenes/a.json", scene(R"("target": "Box", "list": ["Box"])", R"({"name": "Other", "tag": "golv"})")},
              {"prefabs/Lamp.json", R"({"name": "Lamp"})"}},
             {},
             {},
             0},
        Case{"listed_exception",
             {{"scenes/a.json", scene(R"("list": ["Lamp"])")}, {"scenecheck-exceptions.json", kException}},
             {},
             {},
             0},
        Case{
            "stale_exception",
            {{"scenes/a.json", scene(kWired)}, {"scenecheck-exceptions.json", kException}},
            {},
            {"scenecheck-exceptions.json:1: stale exception unsetRef 'WiredProbe.target': nothing matches it any more"},
            1},
        // An exception scoped to another object does not excuse this one.
        Case{"exception_for_other_object",
             {{"scenes/a.json", scene(R"("list": ["Lamp"])")},
              {"scenecheck-exceptions.json",
               R"({"exceptions": [{"unsetRef": "WiredProbe.target", "object": "Lamp", "reason": "r"}]})"}},
             {},
             {"WiredProbe field 'target' is unset", "stale exception unsetRef 'WiredProbe.target'"},
             2},
        Case{"exception_without_reason",
             {{"scenes/a.json", scene(R"("list": ["Lamp"])")},
              {"scenecheck-exceptions.json", R"({"exceptions": [{"unsetRef": "WiredProbe.target"}]})"}},
             {},
             {"exception unsetRef 'WiredProbe.target' gives no reason"},
             1},
        Case{"bad_exception_entry",
             {{"scenes/a.json", scene(kWired)},
              {"scenecheck-exceptions.json", R"({"exceptions": [{"unusedTyp": "X", "reason": "r"}]})"}},
             {},
             {"unknown field 'unusedTyp'", "expected exactly one of unusedType, unsetRef, missingName, missingTag"},
             2},
        Case{"misspelt_optional",
             {{"scenes/a.json", R"({"objects": [{"name": "M", "components": [{"type": "MisspeltProbe"}]}]})"}},
             {"MisspeltProbe"},
             {"describe() names 'traget' as optional, but it has no reference or prefab field of that name",
              "MisspeltProbe field 'target' is unset"},
             2}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Regenerating keeps the reasons of entries that still match, drops stale ones and lists new
// findings with an empty reason; the file it writes reads back as passing once reasons are in.
TEST(WiringExceptions, RegeneratingKeepsReasonsAndDropsStaleEntries) {
    // Sets up one entry of each kind: the unset target matches an entry with a reason, the empty
    // list has no entry yet, and "Gone" matches nothing. The last three members are unused,
    // because this test calls the checker itself.
    Case c{"regenerate",
           {{"scenes/a.json", scene(R"("list": [])")},
            {"scenecheck-exceptions.json",
             R"({"exceptions": [
                   {"unsetRef": "WiredProbe.target", "file": "scenes/a.json", "object": "Box", "reason": "kept"},
                   {"unusedType": "Gone", "reason": "stale"}]})"}},
           {},
           {},
           0};
    const fs::path root = writeContent(c);
    CheckOptions options;
    options.requiredTypes = {"WiredProbe"};
    const CheckResult r = checkContent({root.string()}, options);
    // The target finding is already excused, yet its entry must come out again with its reason;
    // losing it would bring the problem back at the next check.
    const std::string text = exceptionsFileFor(root.string(), r.findings);
    EXPECT_NE(
        text.find(R"({"unsetRef": "WiredProbe.target", "file": "scenes/a.json", "object": "Box", "reason": "kept"})"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(R"({"unsetRef": "WiredProbe.list", "file": "scenes/a.json", "object": "Box", "reason": ""})"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Gone"), std::string::npos) << text;

    // Overwrites the old file, and the temporary stream closes before the second check reads it.
    std::ofstream(root / kExceptionsFile) << text;
    const CheckResult again = checkContent({root.string()}, options);
    // Must be an ASSERT, since the next line indexes the first problem. The one left is the list
    // entry with its empty reason: target is excused and the stale entry is gone.
    ASSERT_EQ(again.problems.size(), 1u);
    EXPECT_NE(again.problems[0].find("exception unsetRef 'WiredProbe.list' gives no reason"), std::string::npos);
}

// The index names each type's header relative to the source folder and takes its purpose from
// the comment above its class.
TEST(ComponentIndex, ListsHeaderAndPurpose) {
    // The index is built from the real sources, this test among them, so moving this file or
    // rewording the comments above the two probes changes the rows expected below.
    const std::string index = componentIndex(FIVEDAYS_SOURCE_DIR);
    // The comment above UnplacedProbe has two sentences, and the row ends after the first.
    EXPECT_NE(index.find("| `UnplacedProbe` | tests/apps/scenecheck_test.cpp | Sits on no object. |"),
              std::string::npos)
        << index;
    // Covers an ordinary two-slash comment, where the row above covers a three-slash one; again
    // the second sentence is left out.
    EXPECT_NE(index.find("| `WiredProbe` | tests/apps/scenecheck_test.cpp | Components only these fixtures place. |"),
              std::string::npos)
        << index;
}

}  // namespace
