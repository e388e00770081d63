#pragma once
// What a foot lands on, for the footstep sounds: stairs and grass are told apart from the
// boards by the name of the floor's object or one of its parents ("Stair…", "Grass…"/"Lawn…").
#include <string>
#include <vector>

#include "engine/engine.h"

enum class FloorSurface { Boards, Stairs, Grass };

/// The surface under `at` (a ray straight down, at most 3 m; triggers ignored).
FloorSurface floorSurfaceBelow(eng::Engine& e, const eng::Vec3& at);

/// The clips for `surface`, falling back to `boards` when the surface has none.
const std::vector<std::string>& stepClips(FloorSurface surface, const std::vector<std::string>& boards,
                                          const std::vector<std::string>& stairs,
                                          const std::vector<std::string>& grass);
