/*
 * Checks that parsed JSON values can be traced to their source line, that syntax errors start with
 * the line where parsing failed, and that the file loader puts the path in front of that line. The
 * first test looks up JSON pointers in one fixture text and compares the tree with nlohmann's own
 * parse. The second feeds malformed texts and looks at the start of each message. The third writes
 * two small files to a temporary directory, loads them together with a path that does not exist,
 * and removes the directory at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/json_lines.h"

using namespace eng;

namespace {
// Line numbers are part of the fixture: keep each value on the line named in the table below.
constexpr std::string_view kScene = R"({
  "name": "cellar",
  "objects": [
    {
      "id": 7,
      "components": [
        { "type": "Light", "fields": { "range": 4.5, "on": true } },
        {
          "type": "Script",
          "fields": {
            "Player":
              42,
            "a/b": null,
            "t~x": "tilde"
          }
        }
      ]
    },
    [1,
     2
     ,3],
    -17
  ],
  "empty": {},
  "utf8 ключ": "ok"
})";
}  // namespace

TEST(JsonLines, EveryValueKnowsItsLine) {
    std::string error;
    const std::optional<JsonDoc> doc = parseJsonWithLines(kScene, error);
    ASSERT_TRUE(doc) << error;
    EXPECT_TRUE(error.empty());

    // Lines count from 1, which leaves 0 free to mean that no value has this pointer, as the last
    // two rows expect.
    struct Case {
        const char* pointer;
        int line;
    };
    const Case cases[] = {
        {"", 1},
        {"/name", 2},
        {"/objects", 3},
        {"/objects/0", 4},
        {"/objects/0/id", 5},  // number followed by a comma and newline
        {"/objects/0/components/0", 7},
        {"/objects/0/components/0/fields/range", 7},  // several values on one line
        {"/objects/0/components/0/fields/on", 7},
        {"/objects/0/components/1/type", 9},
        {"/objects/0/components/1/fields/Player", 12},  // the value's line, not the key's
        {"/objects/0/components/1/fields/a~1b", 13},    // escaped "/"
        {"/objects/0/components/1/fields/t~0x", 14},    // escaped "~"
        {"/objects/1", 19},
        {"/objects/1/0", 19},
        {"/objects/1/1", 20},  // number right before a newline
        {"/objects/1/2", 21},
        {"/objects/2", 22},  // last element, newline then "]"
        {"/empty", 24},
        {"/utf8 ключ", 25},
        {"/missing", 0},
        {"/objects/9", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(doc->lineOf(c.pointer), c.line) << "'" << c.pointer << "'";

    // The document itself is complete and every recorded pointer resolves in it.
    EXPECT_EQ(doc->root["objects"][0]["components"][1]["fields"]["Player"], 42);
    EXPECT_EQ(doc->root, nlohmann::json::parse(kScene));
    // Containers count as values too: the root, its 4 members and the 19 values nested under
    // "objects" make 24.
    EXPECT_EQ(doc->allLines().size(), 24u) << "one line for every value";
    for (const auto& [ptr, line] : doc->allLines())
        EXPECT_TRUE(doc->root.contains(nlohmann::json::json_pointer(ptr))) << ptr;
    EXPECT_EQ(doc->lineOf(nlohmann::json::json_pointer("/objects/0/id")), 5);
}

TEST(JsonLines, SyntaxErrorsNameTheirLine) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"{\n  \"a\": 1,\n}", 3},             // trailing comma, found at "}"
        {"{\n  \"a\": 1\n  \"b\": 2\n}", 3},  // missing comma
        {"[1,\n 2,\n 3x]", 3},
        {"{\n  \"a\": tru\n}", 2},
        {"{\n  \"a\": [1, 2\n", 2},  // cut off: end of input is on the last line
        {"", 1},
        {"\n\n  // comment\n{}", 3},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseJsonWithLines(c.text, error)) << c.text;
        const std::string want = "line " + std::to_string(c.line) + ": ";
        // With start position 0, rfind can match nowhere but at the front, so this is a
        // starts-with test.
        EXPECT_EQ(error.rfind(want, 0), 0u) << "text: " << c.text << "\nerror: " << error;
        EXPECT_GT(error.size(), want.size()) << "message after the line is missing";
    }
}

TEST(JsonLines, LoadFileNamesTheFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("json_lines_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         std::to_string(reinterpret_cast<std::uintptr_t>(&dir)));
    std::filesystem::create_directories(dir);
    const std::filesystem::path good = dir / "good.json", bad = dir / "bad.json";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the loader opens the file.
    std::ofstream(good) << "{\n  \"hp\": 100\n}\n";
    std::ofstream(bad) << "{\n  \"hp\": 100,\n}\n";

    std::string error;
    const std::optional<JsonDoc> doc = loadJsonFile(good, error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->where("/hp"), good.string() + ":2");

    EXPECT_FALSE(loadJsonFile(bad, error));
    EXPECT_EQ(error.rfind(bad.string() + ":3: ", 0), 0u) << error;

    // The string still holds the message about bad.json here, so finding "absent.json" in it
    // proves that a new message was written.
    EXPECT_FALSE(loadJsonFile(dir / "absent.json", error));
    EXPECT_NE(error.find("absent.json"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}
