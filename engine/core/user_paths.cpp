#include "engine/user_paths.h"

#include <cstdlib>
#include <filesystem>

namespace eng {

std::string defaultSettingsPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/fivedays/settings.json";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/fivedays/settings.json";
    return "fivedays-settings.json";
}

std::string defaultContentDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
            if (fs::exists(p / "content" / "project.json", ec)) return (p / "content").string();
    return "content";
}

}  // namespace eng
