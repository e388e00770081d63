/*
 * Builds shader programs and loads PNG textures into GL, reporting failures through the log rather
 * than to the caller as errors to handle. makeProgram() gives 0 on failure, while
 * TextureCache::get() gives the shared white texture, so its result can be bound either way. A
 * current GL context is needed throughout, including when the cache is destroyed.
 */
#include "gl_util.h"

#include <stb_image.h>

#include <filesystem>
#include <vector>

#include "engine/content_names.h"
#include "engine/log.h"

namespace eng::gl {

namespace {

GLuint compile(std::string_view label, GLenum kind, const std::string& source) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        logError("renderer: ", label, (kind == GL_VERTEX_SHADER ? " vertex" : " fragment"), " shader: ", buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint makeProgram(std::string_view label, bool gles, const char* vertexBody, const char* fragmentBody) {
    // GLSL wants #version ahead of everything else, so the bodies must not carry their own. The ES
    // prefix also sets float precision, which ES fragment shaders have no default for.
    const std::string prefix =
        gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    GLuint vs = compile(label, GL_VERTEX_SHADER, prefix + vertexBody);
    GLuint fs = compile(label, GL_FRAGMENT_SHADER, prefix + fragmentBody);
    if (!vs || !fs) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only flags it; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        logError("renderer: ", label, " program: ", buf);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

TextureCache::~TextureCache() {
    for (auto& [name, t] : m_textures)
        if (t != m_white) glDeleteTextures(1, &t);
    if (m_white) glDeleteTextures(1, &m_white);
}

GLuint TextureCache::white() {
    if (!m_white) {
        const unsigned char px[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_white);
        glBindTexture(GL_TEXTURE_2D, m_white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return m_white;
}

// The key holds folder and name, so equal names in different folders stay apart. A cache hit binds
// nothing, so callers must bind the result themselves.
GLuint TextureCache::get(std::string_view folder, std::string_view name) {
    std::string key = std::string(folder) + "/" + std::string(name);
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second;
    const auto path = contentFile(m_root, folder, name, ".png", "texture");
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        logError("renderer: texture '", name, "' (", path.string(), "): ", stbi_failure_reason(), "; drawn white");
        GLuint t = white();
        // Storing the fallback under the name stops further load attempts and repeated log lines.
        m_textures.emplace(std::move(key), t);
        return t;
    }
    // Image rows come from the top; GL's first row is the bottom one.
    std::vector<unsigned char> flipped(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Row y moves to h - 1 - y: in an image 4 rows high, row 0 lands in row 3.
    for (int y = 0; y < h; ++y)
        std::copy_n(data + static_cast<size_t>(y) * static_cast<size_t>(w) * 4, static_cast<size_t>(w) * 4,
                    flipped.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4);
    stbi_image_free(data);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // The minifying filter below reads mipmaps, so the texture would be incomplete without this
    // chain.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    m_textures.emplace(std::move(key), t);
    return t;
}

}  // namespace eng::gl
