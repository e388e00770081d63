#include "engine/user_paths.h"

#include <cstdlib>

namespace eng {

std::string defaultSettingsPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/fivedays/settings.json";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/fivedays/settings.json";
    return "fivedays-settings.json";
}

}  // namespace eng
