#pragma once
// Small GL helpers shared by the scene and UI renderers: shader programs written once for
// GL 3.3 core and GLES 3.0, and textures loaded by name.
#include <epoxy/gl.h>

#include <map>
#include <string>
#include <string_view>

namespace eng::gl {

/// Compiles and links a program from shader bodies without a #version line; the prefix for the
/// context is put in front. Zero and a log line naming `label` on failure.
GLuint makeProgram(std::string_view label, bool gles, const char* vertexBody, const char* fragmentBody);

/// Textures by name from a list of folders (NAME.png), loaded once. A missing or unreadable one
/// logs once and gives the plain white texture.
class TextureCache {
public:
    explicit TextureCache(std::string contentRoot) : m_root(std::move(contentRoot)) {}
    const std::string& contentRoot() const { return m_root; }
    ~TextureCache();
    GLuint get(std::string_view folder, std::string_view name);
    GLuint white();

private:
    std::string m_root;
    std::map<std::string, GLuint, std::less<>> m_textures;
    GLuint m_white = 0;
};

}  // namespace eng::gl
