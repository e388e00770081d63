#pragma once
/// JSON documents that remember where each value was written, so a scene or data file error can
/// say "file:line: field" instead of just "field".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace eng {

struct JsonDoc {
    nlohmann::json root;
    /// Where the text came from (a file path), empty for in-memory text.
    std::string source;
    /// 1-based line of every value, keyed by JSON pointer ("" is the root, "/objects/3/name" a
    /// member). A key maps to the line of its value; a container to the line of its opening bracket.
    std::unordered_map<std::string, int> lines;

    /// Line of the value at `pointer`, or 0 if there is no such value.
    int lineOf(const std::string& pointer) const;
    int lineOf(const nlohmann::json::json_pointer& pointer) const { return lineOf(pointer.to_string()); }
    /// "source:line" for messages ("source" alone if the pointer is unknown, "line N" without a source).
    std::string where(const std::string& pointer) const;
};

/// Escapes one object key for use as a JSON pointer token ("~" -> "~0", "/" -> "~1").
std::string jsonPointerToken(std::string_view key);

/// Parses strict JSON (no comments). On a syntax error returns nullopt and sets `error` to
/// "line L: message" (an error at the end of the input is on the last line of the text).
std::optional<JsonDoc> parseJsonWithLines(std::string_view text, std::string& error);

/// Reads and parses a file; `error` is "path: cannot read ..." or "path:L: message".
std::optional<JsonDoc> loadJsonFile(const std::filesystem::path& path, std::string& error);

}  // namespace eng
