#include "engine/user_paths.h"

#include <cstdlib>
#include <filesystem>

#include "engine/log.h"

namespace eng {

std::string defaultSettingsPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/fivedays/settings.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/fivedays/settings.json";
    return "fivedays-settings.json";
}

std::string defaultContentDir() {
    // The content next to the executable ("content" beside it), in its installed data folder
    // ("../share/fivedays/content"), or in the source tree it was built from (a folder above it);
    // never by the working directory.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "content";
    const fs::path dir = exe.parent_path();
    const fs::path installed = (dir.parent_path() / "share" / "fivedays" / "content").lexically_normal();
    for (const fs::path& p : {dir / "content", installed})
        if (fs::exists(p / "project.json", ec)) return p.string();
    for (fs::path p = dir; !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "content" / "project.json", ec)) return (p / "content").string();
    logError("no content next to ", dir.string(), " or in ", installed.string(), " (use --content DIR)");
    return installed.string();
}

}  // namespace eng
