#pragma once
/// JSON documents that remember where each value was written, so a scene or data file error can
/// say "file:line: field" instead of just "field".
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

/// How deep arrays and objects may nest in any file the game reads. Our deepest content nests
/// some 15 levels; a file past this is refused ("too deeply nested") before it is built, so a
/// hostile file can neither make the reader's memory grow with the square of its depth nor make
/// a later copy or print of a value recurse off the stack.
inline constexpr int kMaxJsonDepth = 64;

struct JsonDoc {
    nlohmann::json root;
    /// Where the text came from (a file path), empty for in-memory text.
    std::string source;
    /// Where each value was written: one node per value, lineNodes[0] the root. A container's
    /// node lists its elements' or members' nodes, so this costs memory in proportion to the text
    /// however long its keys or deep its paths (a map keyed by whole pointers did not).
    struct LineNode {
        int line = 0;  // 1-based; of the value, or of a container's opening bracket
        bool isArray = false;
        std::vector<std::uint32_t> items;                           // an array's elements
        std::map<std::string, std::uint32_t, std::less<>> members;  // an object's members
    };
    std::vector<LineNode> lineNodes;

    /// Line of the value at `pointer`, or 0 if there is no such value.
    int lineOf(const std::string& pointer) const;
    int lineOf(const nlohmann::json::json_pointer& pointer) const { return lineOf(pointer.to_string()); }
    /// "source:line" for messages ("source" alone if the pointer is unknown, "line N" without a source).
    std::string where(const std::string& pointer) const;
    /// Every value's JSON pointer ("" is the root, "/objects/3/name" a member) with its line.
    std::vector<std::pair<std::string, int>> allLines() const;
};

/// Escapes one object key for use as a JSON pointer token ("~" -> "~0", "/" -> "~1").
std::string jsonPointerToken(std::string_view key);

/// Parses strict JSON (no comments), nested at most kMaxJsonDepth deep. On a syntax error or
/// deeper nesting returns nullopt and sets `error` to "line L: message" (an error at the end of
/// the input is on the last line of the text; nesting is "line L: too deeply nested ...").
/// Every reader of game files goes through here (or loadJsonFile).
std::optional<JsonDoc> parseJsonWithLines(std::string_view text, std::string& error);

/// Reads and parses a file; `error` is "path: cannot read ..." or "path:L: message".
std::optional<JsonDoc> loadJsonFile(const std::filesystem::path& path, std::string& error);

/// A value for a log line: its JSON text, cut to about `maxChars` characters ("..." marks a cut).
std::string quoteShort(const nlohmann::json& value, std::size_t maxChars = 48);

/// A whole number within [lo, hi], from an integer or an integral float (3.0); nullopt for
/// anything else, including 1e20, 4294967301 for an int and non-numbers. Never converts a
/// number that does not fit.
std::optional<long long> jsonInteger(const nlohmann::json& value, long long lo, long long hi);
/// jsonInteger over the range of int.
std::optional<int> jsonInt(const nlohmann::json& value);
/// A number that is finite as a float; nullopt for non-numbers and for 1e300.
std::optional<float> jsonFloat(const nlohmann::json& value);

}  // namespace eng
