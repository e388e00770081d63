#pragma once
/// Names in content files (prefabs, clips, animators, materials, sounds, textures, scene files)
/// resolve inside the content folder or not at all.
#include <filesystem>
#include <string_view>

namespace eng {

/// True for a name that stays inside its folder: relative, of "/"-separated parts that are
/// neither empty, "." nor "..", without "\" or NUL. "Doors/Inner" passes; "/abs", "../x",
/// "a//b", "C:\x" do not.
bool isContentName(std::string_view name);

/// root/folder/NAME + extension for a content name; an empty path and a log line naming `what`
/// ("prefab", "clip", ...) when the name is refused. `folder` may be empty.
std::filesystem::path contentFile(const std::filesystem::path& root, std::string_view folder, std::string_view name,
                                  std::string_view extension, std::string_view what);

}  // namespace eng
