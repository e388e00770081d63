#pragma once
/// Where the player's files live: one per-user data folder shared by every way the game runs.
#include <string>

namespace eng {

/// $XDG_DATA_HOME/fivedays/settings.json, else ~/.local/share/fivedays/settings.json, else
/// ./fivedays-settings.json when no home folder is known.
std::string defaultSettingsPath();

/// The content folder the game uses when none is given: the nearest `content` folder holding a
/// `project.json` in the running executable's folder or one above it (a build tree inside the
/// source tree finds the source's content), else `content` in the working directory.
std::string defaultContentDir();

}  // namespace eng
