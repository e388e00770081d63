#pragma once
/// Where the player's files live: one per-user data folder shared by every way the game runs.
#include <string>

namespace eng {

/// $XDG_DATA_HOME/fivedays/settings.json, else ~/.local/share/fivedays/settings.json, else
/// ./fivedays-settings.json when no home folder is known.
std::string defaultSettingsPath();

/// The content folder the game uses when none is given: `content` beside the running executable,
/// else its installed data folder `../share/fivedays/content`, else the nearest `content` folder
/// holding a `project.json` in a folder above it (a build tree inside the source tree finds the
/// source's content). Never the working directory's: with none found it logs and names the
/// installed folder.
std::string defaultContentDir();

}  // namespace eng
