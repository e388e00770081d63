#pragma once
// Checks content files without running them: project build list, scenes, prefabs.
#include <string>
#include <vector>

/// Checks every scene and prefab under `paths` (files or folders). Returns "file:line: message"
/// lines, one per problem.
std::vector<std::string> checkContent(const std::vector<std::string>& paths);
