#pragma once
// Glyphs for UI text: one RGBA atlas texture (white with coverage in alpha) built at start from
// the Latin font, with glyphs the Latin font lacks (Chinese) added from the CJK font on demand.
// The atlas's corner holds a white block, so plain quads draw from the same texture.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct Glyph {
    float u0, v0, u1, v1;  // atlas coordinates
    float width, height;   // bitmap size at the atlas's pixel size
    float xoff, yoff;      // from the pen position to the bitmap's top-left, y down
    float advance;
};

class FontAtlas {
public:
    FontAtlas();
    ~FontAtlas();
    bool ok() const { return m_texture != 0 && !m_latin.empty(); }
    GLuint texture() const { return m_texture; }
    /// Height glyphs are rasterised at; text of other sizes scales from it.
    float pixelSize() const { return kPixelSize; }
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }  // negative
    /// The glyph for a code point, rasterised on first use (null if no font has it and no '?').
    const Glyph* glyph(uint32_t codepoint);
    /// Atlas coordinates of a white texel.
    float whiteU() const { return 1.0f / kSize; }
    float whiteV() const { return 1.0f / kSize; }

    static constexpr int kSize = 1024;
    static constexpr float kPixelSize = 32;

private:
    struct FontFile;
    bool addGlyph(uint32_t cp);
    std::vector<unsigned char> m_latin, m_cjk;
    FontFile* m_latinInfo = nullptr;
    FontFile* m_cjkInfo = nullptr;
    std::unordered_map<uint32_t, Glyph> m_glyphs;
    std::unordered_map<uint32_t, bool> m_missing;
    GLuint m_texture = 0;
    int m_penX = 4, m_penY = 4, m_rowH = 0;
    float m_ascent = 0, m_descent = 0;
    bool m_full = false;
};

/// Decodes UTF-8 into code points; a bad byte reads as U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

}  // namespace eng
