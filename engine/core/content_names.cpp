/*
 * Checks slash-separated names and builds paths for them below a content root; contentFile()
 * refuses what isContentName() rejects, logs it and returns an empty path, which callers must test
 * for.
 */
#include "engine/content_names.h"

#include <string>

#include "engine/log.h"

namespace eng {

bool isContentName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // An empty part covers a leading, trailing or doubled slash: "/a", "a/" and "a//b" fail
        // here.
        if (part.empty() || part == "." || part == "..") return false;
        if (part.find('\\') != std::string_view::npos || part.find('\0') != std::string_view::npos) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::filesystem::path contentFile(const std::filesystem::path& root, std::string_view folder, std::string_view name,
                                  std::string_view extension, std::string_view what) {
    if (!isContentName(name)) {
        // The name may be anything a file held: quote it cut short.
        const std::string shown(name.substr(0, 64));
        logWarn(what, " '", shown, name.size() > 64 ? "...'" : "'",
                ": not a name inside the content folder (relative, no \"..\", \".\" or empty parts); refused");
        return {};
    }
    std::filesystem::path p = root;
    if (!folder.empty()) p /= std::filesystem::path(folder);
    // The extension is appended to the text, so "door.v2" with ".wav" gives "door.v2.wav" and
    // keeps its inner dot.
    p /= std::filesystem::path(std::string(name) + std::string(extension));
    return p;
}

}  // namespace eng
