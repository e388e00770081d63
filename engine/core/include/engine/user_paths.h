#pragma once
/// Where the player's files live: one per-user data folder shared by every way the game runs.
#include <string>

namespace eng {

/// $XDG_DATA_HOME/fivedays/settings.json, else ~/.local/share/fivedays/settings.json, else
/// ./fivedays-settings.json when no home folder is known.
std::string defaultSettingsPath();

}  // namespace eng
