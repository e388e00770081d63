#pragma once
// An engine configuration that reads the project's own content folder (clips, sounds, prefabs).
#include <string>

#include "engine/engine.h"

inline eng::EngineConfig contentConfig() {
    eng::EngineConfig c;
    c.contentRoot = std::string(FIVEDAYS_SOURCE_DIR) + "/content";
    return c;
}
