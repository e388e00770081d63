#pragma once
// The game's sounds as recipes: footsteps, doors, impacts by material, mechanisms, weapons, the
// car, creatures, voices, ambiences and music. Each recipe reads its parameters from its entry
// in the description; every number has a default so an entry names only what differs.
#include <string>

#include <nlohmann/json.hpp>

#include "synth.h"

namespace synth {

/// Recipe names soundgen knows.
bool isRecipe(const std::string& recipe);
/// Makes the clip; `name` seeds the noise so variants of one recipe differ.
Buf makeRecipe(const std::string& recipe, const std::string& name, const nlohmann::json& p, double rate);

}  // namespace synth
