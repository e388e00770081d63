// Files that are broken on purpose: nesting, wrong types, numbers that do not fit, prefabs inside
// themselves, names that leave the content folder. Each reader names the file, line and field,
// and the game goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/animation_module.h"
#include "engine/animator.h"
#include "engine/content_names.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/json_lines.h"
#include "engine/render.h"
#include "engine/scene_file.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "test_support.h"

using namespace eng;
using testing_support::LogCapture;
namespace fs = std::filesystem;

namespace {

/// Arrays nested `depth` deep around `inner`, one bracket per line after the first `lead` lines.
std::string nested(int depth, const std::string& inner = "1") {
    // No line break goes in, so the whole nest sits on the line where it starts and a refusal is
    // expected there. nested(2) gives [[1]].
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

// Has an int, a float, a list and a prefab field, one for each kind of value the scene and prefab
// tests break. The defaults are not zero, so a kept value can be told from one that was reset.
class Counter : public Behaviour {
    ENGINE_COMPONENT(Counter)
public:
    int count = 7;
    float speed = 1.5f;
    std::vector<int> steps{1};
    PrefabRef spawn;
    // The names given here are the keys that scene files use and that the error messages quote.
    void describe(Fields& f) override {
        f.field("count", count);
        f.field("speed", speed);
        f.field("steps", steps);
        f.field("spawn", spawn);
    }
};

// A scratch folder for one test, deleted with all it holds when the object goes out of scope.
class TempDir {
public:
    TempDir() {
        // The process id and the test name keep tests that run side by side out of each other's
        // folder. current_test_info() is null outside a running test, so a TempDir has to be
        // created inside a test body.
        root = fs::temp_directory_path() / ("fivedays-readers-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run never reaches the destructor, and a later process can get the same id;
        // its leftovers must not mix with the new files.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~TempDir() { fs::remove_all(root); }
    std::string write(const std::string& rel, const std::string& text) const {
        fs::create_directories((root / rel).parent_path());
        // Binary mode keeps line ends and bytes as given. The temporary stream closes at the end
        // of the statement, so the text is on disk before the path is returned.
        std::ofstream(root / rel, std::ios::binary) << text;
        return (root / rel).string();
    }
    fs::path root;
};

EngineConfig contentAt(const fs::path& root) {
    EngineConfig cfg;
    cfg.contentRoot = root.string();
    return cfg;
}

}  // namespace

TEST(BoundedJson, NestingPastTheLimitIsRefusedOnItsLine) {
    struct Case {
        std::string text;
        bool ok;
        int line;  // of the refusal
    };
    const Case cases[] = {
        {nested(kMaxJsonDepth), true, 0},
        {nested(kMaxJsonDepth + 1), false, 1},
        {"{\"a\":\n" + nested(kMaxJsonDepth - 1) + "}", true, 0},
        {"{\"a\":\n\n" + nested(kMaxJsonDepth) + "}", false, 3},
        {nested(100000), false, 1},  // what used to take gigabytes
        {"[\n" +
             [] {
                 std::string s;
                 for (int i = 0; i < 200; ++i) s += "{\"a\":";
                 return s + "1" + std::string(200, '}');
             }() +
             "]",
         false, 2},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto doc = parseJsonWithLines(c.text, error);
        EXPECT_EQ(doc.has_value(), c.ok) << c.text.substr(0, 80);
        if (!c.ok) {
            // rfind with position 0 tries only the start of the text, so this checks that the
            // message begins with the line and the reason.
            EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ": too deeply nested", 0), 0u) << error;
        }
    }
}

TEST(BoundedJson, LongKeysCostTheirLengthOnce) {
    // 100 KB of key over 30,000 values: remembering each value's line by its whole path took
    // some 3 GB; one line node per value takes a few MB.
    const std::string key(100000, 'k');
    std::string text = "{\"" + key + "\": [\n0";
    for (int i = 1; i < 30000; ++i) text += ",\n" + std::to_string(i);
    text += "]}";
    std::string error;
    const auto doc = parseJsonWithLines(text, error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->lineOf("/" + key + "/0"), 2);
    EXPECT_EQ(doc->lineOf("/" + key + "/29999"), 30001);
    EXPECT_EQ(doc->lineOf("/" + key + "/30000"), 0);
    EXPECT_EQ(doc->lineOf("/" + key + "/x"), 0);
    EXPECT_EQ(doc->lineOf("/" + key), 1);
    EXPECT_EQ(doc->lineOf("/" + key + "/0/deeper"), 0);
}

TEST(BoundedJson, FilesNameFileAndLine) {
    TempDir d;
    const std::string f = d.write("deep.json", "{\n  \"objects\":\n" + nested(500) + "\n}\n");
    std::string error;
    // For a file, the path and a colon take the place of the word "line" in front of the number.
    EXPECT_FALSE(loadJsonFile(f, error));
    EXPECT_EQ(error.rfind(f + ":3: too deeply nested", 0), 0u) << error;
}

TEST(BoundedJson, WholeNumbersAreCheckedBeforeConversion) {
    struct Case {
        const char* text;
        // An empty optional means that the reader has to refuse the value for that type.
        std::optional<int> asInt;
        std::optional<float> asFloat;
    };
    // A number without a fraction is an int however it is written, so 3.0 passes and 3.5 does not.
    // 4294967301 is 2^32 + 5 and would turn into 5 if it were cut to 32 bits. The large float
    // literals round the same way as the parsed values, so they can be compared exactly.
    const Case cases[] = {
        {"3", 3, 3.0f},
        {"-3", -3, -3.0f},
        {"3.0", 3, 3.0f},
        {"3.5", std::nullopt, 3.5f},
        {"2147483647", 2147483647, 2147483647.0f},
        {"2147483648", std::nullopt, 2147483648.0f},
        {"-2147483649", std::nullopt, -2147483649.0f},
        {"4294967301", std::nullopt, 4294967301.0f},  // not 5
        {"18446744073709551615", std::nullopt, 18446744073709551615.0f},
        {"1e20", std::nullopt, 1e20f},
        {"-1e20", std::nullopt, -1e20f},
        {"1e300", std::nullopt, std::nullopt},
        {"3.5e38", std::nullopt, std::nullopt},  // past the largest float
        {"\"3\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[3]", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto doc = parseJsonWithLines(c.text, error);
        ASSERT_TRUE(doc) << c.text << ": " << error;
        // Optionals compare equal when both are empty or both hold the same value, so one check
        // covers accepted and refused rows.
        EXPECT_EQ(jsonInt(doc->root), c.asInt) << c.text;
        EXPECT_EQ(jsonFloat(doc->root), c.asFloat) << c.text;
    }
    // The largest long long is about 9.22e18. Converting a bigger double to it is undefined in
    // C++, so the range has to be checked on the double, before the cast.
    EXPECT_EQ(jsonInteger(nlohmann::json(9.3e18), std::numeric_limits<long long>::min(),
                          std::numeric_limits<long long>::max()),
              std::nullopt);
    // NaN compares false with every number, so a check that only asks "below min or above max"
    // would let it through.
    EXPECT_EQ(jsonInteger(nlohmann::json(std::nan("")), -10, 10), std::nullopt);
    // The parser's unsigned numbers must obey the caller's range too; 0..31 is the range scene
    // layers use.
    EXPECT_EQ(jsonInteger(nlohmann::json(40u), 0, 31), std::nullopt);
}

TEST(BoundedJson, QuotesAreCutShort) {
    EXPECT_EQ(quoteShort(nlohmann::json("ok")), "\"ok\"");
    EXPECT_EQ(quoteShort(nlohmann::json::array({1, 2})), "[1,2]");
    const std::string cut = quoteShort(nlohmann::json(std::string(100000, 'x')));
    EXPECT_LT(cut.size(), 60u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 10000; ++i) many.push_back(i);
    // Written out in full, this array would be nearly 49,000 characters long.
    EXPECT_LT(quoteShort(many).size(), 60u);
}

TEST(SettingsReader, DeepOrHugeValuesAreWarnedShortAndTheFileRecovers) {
    TempDir d;
    const fs::path file = d.root / "settings.json";
    struct Case {
        std::string text;
        bool movedAside;  // the whole file is refused and set aside
    };
    std::string longList = "[0";
    for (int i = 1; i < 20000; ++i) longList += "," + std::to_string(i);
    longList += "]";
    // Text nested too deeply costs the whole file, so DiffData is lost with it. A value that is
    // merely long or of the wrong kind costs only itself, and DiffData keeps its 2.
    const Case cases[] = {
        {"{\"DiffData\": 2, \"deep\": " + nested(200000) + "}", true},  // crashed every start
        {"{\"DiffData\": 2, \"deep\": " + nested(kMaxJsonDepth + 1) + "}", true},
        {"{\"DiffData\": 2, \"list\": " + longList + "}", false},
        {"{\"DiffData\": 2, \"text\": {\"t\": \"" + std::string(50000, 'y') + "\"}}", false},
    };
    for (const Case& c : cases) {
        // Emptying the folder removes the .corrupt file of the case before, which would otherwise
        // satisfy the exists check below.
        fs::remove_all(d.root);
        fs::create_directories(d.root);
        std::ofstream(file, std::ios::binary) << c.text;
        LogCapture cap;
        {
            // The store ends with this block, so the checks below and the second store see the
            // files as a finished run leaves them.
            SettingsStore s;
            // open reports false for both kinds of damage, also when the good values were kept.
            EXPECT_FALSE(s.open(file));
            EXPECT_EQ(s.getInt("DiffData"), c.movedAside ? 0 : 2);
        }
        // The limit covers the path and the reason along with the quoted value, so a 50,000
        // character text must have been cut before it was logged.
        for (const std::string& l : cap.lines) EXPECT_LT(l.size(), 400u) << l.substr(0, 200);
        ASSERT_TRUE(fs::exists(file.string() + ".corrupt")) << c.text.substr(0, 60);
        std::ifstream aside(file.string() + ".corrupt", std::ios::binary);
        // The empty braces make the end-of-stream iterator. The bytes set aside must equal the
        // input in all cases, also where part of the file was still used.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.text) << "nothing stored is lost";
        if (c.movedAside) {
            EXPECT_TRUE(cap.contains("too deeply nested")) << cap.lines.front();
        }
        // The next start reads a clean file.
        LogCapture again;
        SettingsStore s;
        // A second start that warned again would mean that the first one left the damage in place.
        EXPECT_TRUE(s.open(file)) << (again.lines.empty() ? "" : again.lines.front());
    }
}

TEST(SceneReader, WrongTypesAndNumbersThatDoNotFitAreFieldErrors) {
    TempDir d;
    // Lid is the child that the override rows below aim at. Each of them would switch it off, so a
    // Lid that is still active shows the override was not applied.
    d.write("prefabs/Box.json", R"({ "name": "Box", "children": [ { "name": "Lid" } ] })");
    struct Case {
        const char* object;  // one object of the scene, on line 2
        const char* message;
    };
    // Whole numbers are tried just outside 32 bits and far outside, and floats past the largest
    // float. In a list one bad entry makes the whole field an error. An override path has to be a
    // string: neither a number nor a list of names will do.
    const Case cases[] = {
        {R"({ "name": "A", "layer": 4294967301 })", "field 'layer': expected an integer 0..31"},
        {R"({ "name": "A", "layer": 1e20 })", "field 'layer': expected an integer 0..31"},
        {R"({ "name": "A", "layer": -1 })", "field 'layer': expected an integer 0..31"},
        {R"({ "name": "A", "components": [ { "type": "Counter", "count": 1e20 } ] })", "field 'count': expected"},
        {R"({ "name": "A", "components": [ { "type": "Counter", "count": 4294967301 } ] })", "field 'count': expected"},
        {R"({ "name": "A", "components": [ { "type": "Counter", "count": -2147483649 } ] })",
         "field 'count': expected"},
        {R"({ "name": "A", "components": [ { "type": "Counter", "speed": 1e300 } ] })", "field 'speed': expected"},
        {R"({ "name": "A", "components": [ { "type": "Counter", "steps": [1, 1e20] } ] })", "field 'steps': expected"},
        {R"({ "name": "A", "components": [ { "type": "Counter", "steps": [4294967301] } ] })",
         "field 'steps': expected"},
        {R"({ "name": "A", "position": [0, 1e300, 0] })", "field 'position'"},
        {R"({ "prefab": "Box", "name": "A", "overrides": [ { "path": 5, "active": false } ] })",
         "field 'path': expected"},
        {R"({ "prefab": "Box", "name": "A", "overrides": [ { "path": ["Lid"], "active": false } ] })",
         "field 'path': expected"},
    };
    for (const Case& c : cases) {
        const std::string f = d.write("scenes/s.json", std::string("{ \"objects\": [\n") + c.object + "\n] }");
        // With a new engine for each case, find("A") cannot return an object built by an earlier
        // row.
        Engine e(contentAt(d.root));
        LogCapture cap;
        // A bad field is logged and skipped; it does not fail the load as a file that cannot be
        // parsed does.
        ASSERT_TRUE(e.loadSceneFileNow(f)) << c.object;
        EXPECT_TRUE(cap.contains(f + ":2: " + c.message)) << c.object << "\n"
                                                          << (cap.lines.empty() ? "" : cap.lines.front());
        SceneObject* a = e.find("A");
        ASSERT_NE(a, nullptr) << "the object is still built: " << c.object;
        EXPECT_EQ(a->layer(), 0) << c.object;
        // Only the rows that add a Counter get past this test; in the others getComponent returns
        // null.
        if (auto* k = a->getComponent<Counter>()) {  // the old values are kept
            EXPECT_EQ(k->count, 7);
            EXPECT_EQ(k->speed, 1.5f);
            EXPECT_EQ(k->steps, std::vector<int>{1});
        }
        // 1e300 does not fit a float and would typically become infinity, which then spreads
        // through every transform computed from it.
        EXPECT_TRUE(std::isfinite(a->localPosition().y));
        if (SceneObject* lid = a->findChild("Lid")) {
            EXPECT_TRUE(lid->activeSelf()) << "the bad override is skipped";
        }
    }
}

TEST(SceneReader, DeepScenesAndPrefabsAreRefused) {
    TempDir d;
    const std::string f = d.write("scenes/s.json", "{ \"objects\": [],\n \"settings\": " + nested(100000) + " }");
    d.write("prefabs/Deep.json", "{ \"name\": \"Deep\",\n \"x\": " + nested(100000) + " }");
    Engine e(contentAt(d.root));
    LogCapture cap;
    EXPECT_FALSE(e.loadSceneFileNow(f));
    EXPECT_TRUE(cap.contains(f + ":2: too deeply nested"));
    // Both a null prefab and a prefab without a root count as refused.
    EXPECT_FALSE(e.prefab("Deep") && e.prefab("Deep")->root);
    EXPECT_TRUE(cap.contains((d.root / "prefabs" / "Deep.json").string() + ":2: too deeply nested"));
}

TEST(PrefabReader, APrefabInsideItselfIsACycleNamedWithItsChain) {
    TempDir d;
    d.write("prefabs/Self.json", R"({ "name": "Self",
  "children": [ { "prefab": "Self" } ] })");
    d.write("prefabs/Ping.json", R"({ "name": "Ping",
  "children": [ { "prefab": "Pong" } ] })");
    // Hold is an ordinary object between Pong and the reference back to Ping, so the check has to
    // follow children and not just the top of a prefab.
    d.write("prefabs/Pong.json", R"({ "name": "Pong", "children": [
  { "name": "Hold", "children": [ { "prefab": "Ping" } ] } ] })");
    // Here the prefab reaches itself through a component's PrefabRef field and not through a
    // child.
    d.write("prefabs/Spawner.json", R"({ "name": "Spawner",
  "components": [ { "type": "Counter", "spawn": "Spawner" } ] })");
    struct Case {
        const char* name;
        std::string message;
    };
    // The file named is the one holding the reference that closes the circle. Loading Ping opens
    // Pong, and Pong asks for Ping again, so the message points into Pong.json while the chain
    // starts at Ping.
    const Case cases[] = {
        {"Self", (d.root / "prefabs/Self.json").string() + ":2: prefab cycle: Self -> Self"},
        {"Ping", (d.root / "prefabs/Pong.json").string() + ":2: prefab cycle: Ping -> Pong -> Ping"},
        {"Spawner", (d.root / "prefabs/Spawner.json").string() + ":2: prefab cycle: Spawner -> Spawner"},
    };
    for (const Case& c : cases) {
        Engine e(contentAt(d.root));
        LogCapture cap;
        const auto p = e.prefab(c.name);
        ASSERT_TRUE(p && p->root) << c.name << ": the prefab is built without the copy of itself";
        EXPECT_TRUE(cap.contains(c.message)) << c.name << "\n" << (cap.lines.empty() ? "" : cap.lines.front());
        std::vector<SceneObject*> todo{p->root};
        size_t objects = 0;
        // The cap of 100 ends the walk even if a prefab did contain itself, so a failure shows as
        // a count and not as a hang.
        while (!todo.empty() && objects < 100) {
            SceneObject* o = todo.back();
            todo.pop_back();
            ++objects;
            for (SceneObject* ch : o->children()) todo.push_back(ch);
        }
        // Ping has the largest tree: its own root, the Pong placed in it and Hold below that make
        // 3.
        EXPECT_LE(objects, 3u) << c.name << ": one copy of each prefab, no more";
    }
    // A scene placing a prefab of a cycle still loads; the scene checker's way (files read directly) too.
    Engine e(contentAt(d.root));
    LogCapture cap;
    // This call takes a path and not a prefab name, and returns its errors in the result.
    const SceneBuild b = buildPrefabFile(e, (d.root / "prefabs/Self.json").string());
    EXPECT_EQ(b.roots.size(), 1u);
    EXPECT_NE(
        std::find_if(b.errors.begin(), b.errors.end(),
                     [](const std::string& s) { return s.find("prefab cycle: Self -> Self") != std::string::npos; }),
        b.errors.end());
}

TEST(ContentNames, NamesStayInsideTheContentFolder) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Each part between slashes is judged by itself. A dot inside a part is fine, but a part that
    // is empty, "." or ".." is refused, even in "a/..", which would end up back in the folder.
    // Backslashes and drive letters are refused on every platform.
    const Case cases[] = {
        {"Door", true},       {"Doors/Inner", true}, {"a.b", true},    {"Hit 2", true},       {"", false},
        {"/abs/path", false}, {"..", false},         {"../..", false}, {"../clips/x", false}, {"a/../../b", false},
        {"a/..", false},      {".", false},          {"./a", false},   {"a//b", false},       {"a/", false},
        {"C:\\x", false},     {"..\\x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isContentName(c.name), c.ok) << "'" << c.name << "'";
    // The explicit length keeps the zero byte in the view. Without it the text would end at "a",
    // which is a valid name, and the test would prove nothing.
    EXPECT_FALSE(isContentName(std::string_view("a\0b", 3)));
}

TEST(ContentNames, ClipsAnimatorsAndMaterialsOutsideAreNotRead) {
    TempDir d;
    const fs::path content = d.root / "content";
    fs::create_directories(content);
    // Valid files just outside the content folder, and one at an absolute path.
    d.write("outside.json", R"({ "length": 2, "shader": "Unlit", "states": [ { "name": "Out" } ] })");
    // Good shows that the clip reader works with this folder, so the failures below come from the
    // names alone.
    d.write("content/clips/Good.json", R"({ "length": 3 })");
    const std::string absolute = (d.root / "outside").string();
    Engine e(contentAt(content));
    // The modules must be installed before they are fetched, because the pointers from module()
    // are dereferenced at once.
    installSimModules(e);
    AnimationModule& anim = *e.module<AnimationModule>();
    RenderModule& render = *e.module<RenderModule>();
    EXPECT_TRUE(anim.clip("Good"));
    // outside.json has a key for each of the three readers, so any reader that opened it would
    // have something to load. Seen from the content folder, the second name climbs to the temp
    // folder and comes back down, and the last hides its climb behind a harmless first part.
    for (const std::string& name :
         {std::string("../outside"), std::string("../../") + d.root.filename().string() + "/outside", absolute,
          std::string("a/../../outside")}) {
        LogCapture cap;
        EXPECT_FALSE(anim.clip(name)) << name;
        EXPECT_FALSE(anim.controller(name)) << name;
        // A refused name still yields a material, so the test looks at the shader: "Unlit" could
        // only have come from the outside file.
        EXPECT_NE(render.sharedMaterial(name)->shader, "Unlit") << name;
        EXPECT_TRUE(cap.contains("not a name inside the content folder")) << name;
        for (const char* what : {"animation clip '", "animator '", "material '"})
            EXPECT_TRUE(cap.contains(what)) << name << ": " << what;
    }
}

TEST(ReplayReader, WrongTypesAndNumbersThatDoNotFitSkipTheEvent) {
    struct Case {
        const char* line;
        bool frame;         // the line is a frame
        size_t events;      // events kept
        const char* field;  // named in the log, or null for a clean line
    };
    // A bad event is dropped alone: in the second row "down" goes and "up" stays. That "up" has no
    // n, x or y, so a missing key is allowed, while "y": null is an error. A bad frame number or a
    // line that is no object refuses the whole line.
    const Case cases[] = {
        {R"({"f":2,"e":[{"k":"down","id":0,"n":"","x":100,"y":200}]})", true, 1, nullptr},
        {R"({"f":2,"e":[{"k":"down","id":"0","x":1,"y":2},{"k":"up","id":0}]})", true, 1, "'id'"},
        {R"({"f":2,"e":[{"k":"down","id":1e20,"x":1,"y":2}]})", true, 0, "'id'"},
        {R"({"f":2,"e":[{"k":"down","id":4294967301}]})", true, 0, "'id'"},
        {R"({"f":2,"e":[{"k":"down","id":1.5}]})", true, 0, "'id'"},
        {R"({"f":2,"e":[{"k":5,"id":0}]})", true, 0, "'k'"},
        {R"({"f":2,"e":[{"k":["down"],"id":0}]})", true, 0, "'k'"},
        {R"({"f":2,"e":[{"k":"press","n":7}]})", true, 0, "'n'"},
        {R"({"f":2,"e":[{"k":"move","x":"left"}]})", true, 0, "'x'"},
        {R"({"f":2,"e":[{"k":"move","y":null}]})", true, 0, "'y'"},
        {R"({"f":2,"e":[{"k":"move","x":3.5e38}]})", true, 0, "'x'"},
        {R"({"f":2,"e":[{"k":"axis","n":"Horizontal","x":1e300}]})", true, 0, "'x'"},
        {R"({"f":2,"e":[7]})", true, 0, "event"},
        {R"({"f":-2,"e":[]})", false, 0, "not an input frame"},
        {R"({"f":1e20,"e":[]})", false, 0, "not an input frame"},
        {R"([1,2])", false, 0, "not an input frame"},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        uint64_t frame = 0;
        std::vector<InputEvent> events;
        EXPECT_EQ(readInputFrame(c.line, "rec.input:4", frame, events), c.frame) << c.line;
        EXPECT_EQ(events.size(), c.events) << c.line;
        // A row without a field name is a clean line and must leave the log empty.
        if (c.field) {
            EXPECT_TRUE(cap.contains("rec.input:4: ") && cap.contains(c.field)) << c.line;
        } else {
            EXPECT_TRUE(cap.lines.empty()) << c.line;
        }
    }
    std::string deep = std::string("{\"f\":1,\"e\":") + nested(100000) + "}";
    LogCapture cap;
    uint64_t frame = 0;
    std::vector<InputEvent> events;
    EXPECT_FALSE(readInputFrame(deep, "rec.input:9", frame, events));
    EXPECT_TRUE(cap.contains("rec.input:9: not an input frame (line 1: too deeply nested"));
}

TEST(AnimatorReader, WrongTypesAreFieldErrorsAndTheRestIsRead) {
    struct Case {
        const char* parameters;
        const char* condition;
        const char* field;
    };
    // Each row has one bad value, either in the parameter or in the condition that uses it, and
    // names the field that must be reported.
    const Case cases[] = {
        {R"([{ "name": "Go", "type": 5 }])", R"({ "param": "Go" })", "field 'type'"},
        {R"([{ "name": "Go", "type": ["bool"] }])", R"({ "param": "Go" })", "field 'type'"},
        {R"([{ "name": "Go", "type": "bool" }])", R"({ "param": 3 })", "field 'param'"},
        {R"([{ "name": "Go", "type": "bool" }])", R"({ "param": "Go", "test": [] })", "field 'test'"},
        {R"([{ "name": "Go", "type": "int" }])", R"({ "param": "Go", "test": "==", "value": 1e20 })", "field 'value'"},
        {R"([{ "name": "Go", "type": "int", "default": 1e20 }])", R"({ "param": "Go", "test": "==", "value": 1 })",
         "field 'default'"},
    };
    for (const Case& c : cases) {
        // States and transition are the same valid text in each case, so a complaint can only come
        // from the part the row puts in.
        const std::string text = std::string("{ \"parameters\": ") + c.parameters +
                                 ",\n  \"states\": [ { \"name\": \"A\" }, { \"name\": \"B\" } ],\n"
                                 "  \"transitions\": [ { \"from\": \"A\", \"to\": \"B\", \"conditions\": [\n" +
                                 c.condition + " ] } ] }";
        std::string error;
        auto doc = parseJsonWithLines(text, error);
        ASSERT_TRUE(doc) << error;
        // Text parsed from memory has no file name, so the test sets the one that the messages are
        // to start with.
        doc->source = "door.json";
        LogCapture cap;
        const auto ctrl = controllerFromJson(*doc);
        ASSERT_TRUE(ctrl) << text;
        // Both states survive: a wrong parameter or condition must not cost the rest of the
        // controller.
        EXPECT_EQ(ctrl->states.size(), 2u) << text;
        EXPECT_TRUE(cap.contains("door.json:")) << text;
        EXPECT_TRUE(cap.contains(c.field)) << text << "\n" << (cap.lines.empty() ? "" : cap.lines.front());
    }
}

TEST(QualityReader, CountsThatDoNotFitAreFieldErrors) {
    TempDir d;
    struct Case {
        const char* text;
        const char* field;
    };
    // The numbers are 2^32 + 5 and 2^32; cut to 32 bits they would pass as 5 and 0. Both stand on
    // the second line of their text.
    const Case cases[] = {
        {R"({ "levels": [ { "name": "Only",
  "pixelLightCount": 4294967301 } ] })",
         ":2: levels[0].pixelLightCount"},
        {R"({ "levels": [ { "name": "Only", "pixelLightCount": 2 } ],
  "default": 4294967296 })",
         ":2: default"},
    };
    for (const Case& c : cases) {
        const std::string f = d.write("quality.json", c.text);
        Engine e(contentAt(d.root));
        installSimModules(e);
        RenderModule& render = *e.module<RenderModule>();
        // Capturing starts after the modules are installed, so the lines checked come from the
        // loadQuality call below.
        LogCapture cap;
        ASSERT_TRUE(render.loadQuality(f));
        EXPECT_TRUE(cap.contains(f + c.field)) << c.text << "\n" << (cap.lines.empty() ? "" : cap.lines.front());
        // With a single level, 0 is the only index in range, also when the default asked for is
        // refused.
        EXPECT_EQ(render.qualityLevel(), 0);
        EXPECT_NE(render.appliedQuality().pixelLightCount, 5) << "4294967301 is not 5";
    }
}
