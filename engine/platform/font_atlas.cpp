/*
 * Rasterises characters with stb_truetype into one GL texture, and decodes UTF-8 strings into the
 * code points used to look them up. The constructor loads the fonts, creates the texture and fills
 * in the Latin ranges. Later lookups go through glyph(), which calls addGlyph() for a character
 * not yet held and falls back to a box, then to '?'. Glyphs are packed left to right in rows by a
 * shared pen position, and none is evicted. Construction, adding glyphs and destruction need a
 * current GL context.
 */
#include "font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/log.h"

namespace eng {

// The info keeps a pointer into the font's bytes, so m_latin and m_cjk must not be changed while
// their FontFile is in use.
struct FontAtlas::FontFile {
    stbtt_fontinfo info;
    float scale = 1;
};

namespace {

bool readFile(const char* path, std::vector<unsigned char>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable, so stb_truetype is not handed an empty buffer.
    return !out.empty();
}

}  // namespace

std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask strips the length bits: for C3 A9, extra is 1, C3 & 1F gives 3, and the loop
        // makes (3 << 6) | 29 hex = E9, which is U+00E9.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) bad = true;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            // Skipping only the lead byte lets a valid character right after it still be decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

FontAtlas::FontAtlas() {
    if (!readFile(FIVEDAYS_LATIN_FONT, m_latin)) {
        logError("ui text: cannot read the font ", FIVEDAYS_LATIN_FONT, "; texts are not drawn");
        return;
    }
    m_latinInfo = new FontFile;
    if (!stbtt_InitFont(&m_latinInfo->info, m_latin.data(), stbtt_GetFontOffsetForIndex(m_latin.data(), 0))) {
        logError("ui text: ", FIVEDAYS_LATIN_FONT, " is not a font this build reads; texts are not drawn");
        // With m_latin empty, both ok() and addGlyph() report failure.
        m_latin.clear();
        return;
    }
    m_latinInfo->scale = stbtt_ScaleForPixelHeight(&m_latinInfo->info, kPixelSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&m_latinInfo->info, &asc, &desc, &gap);
    m_ascent = static_cast<float>(asc) * m_latinInfo->scale;
    m_descent = static_cast<float>(desc) * m_latinInfo->scale;
    if (readFile(FIVEDAYS_CJK_FONT, m_cjk)) {
        m_cjkInfo = new FontFile;
        if (stbtt_InitFont(&m_cjkInfo->info, m_cjk.data(), stbtt_GetFontOffsetForIndex(m_cjk.data(), 0))) {
            m_cjkInfo->scale = stbtt_ScaleForPixelHeight(&m_cjkInfo->info, kPixelSize);
        } else {
            delete m_cjkInfo;
            m_cjkInfo = nullptr;
        }
    }
    if (!m_cjkInfo) logWarn("ui text: no CJK font at ", FIVEDAYS_CJK_FONT, "; Chinese glyphs draw as boxes");

    std::vector<unsigned char> clear(static_cast<size_t>(kSize) * kSize * 4, 0);
    // The white block covers texels 0 to 2 and the pen starts at 4, so glyphs stay clear of it.
    // whiteU() and whiteV() land between texels 0 and 1, where linear filtering mixes only white.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 4; ++k)
                clear[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4 + static_cast<size_t>(k)] = 255;
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    // There are no mipmaps, so GL's default minifying filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    for (uint32_t cp = 32; cp < 127; ++cp) addGlyph(cp);
    for (uint32_t cp = 160; cp < 256; ++cp) addGlyph(cp);
}

FontAtlas::~FontAtlas() {
    if (m_texture) glDeleteTextures(1, &m_texture);
    delete m_latinInfo;
    delete m_cjkInfo;
}

// Returned pointers stay valid while glyphs are added, since unordered_map does not move its
// elements on a rehash. Failures go into m_missing, so a code point is logged once and not tried
// again, even when the cause was a full atlas.
const Glyph* FontAtlas::glyph(uint32_t cp) {
    if (auto it = m_glyphs.find(cp); it != m_glyphs.end()) return &it->second;
    if (!ok() || m_missing.count(cp) || !addGlyph(cp)) {
        if (!m_missing.count(cp)) {
            m_missing[cp] = true;
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
            logWarn("ui text: no glyph for ", hex, "; drawn as a box");
        }
        // A missing character shows as a white square (U+25A1), never as nothing; '?' only when
        // not even the square can be drawn.
        constexpr uint32_t kBox = 0x25A1;
        if (cp != kBox && !m_missing.count(kBox)) {
            if (m_glyphs.count(kBox) || addGlyph(kBox)) return &m_glyphs[kBox];
            m_missing[kBox] = true;
        }
        auto q = m_glyphs.find('?');
        return q == m_glyphs.end() ? nullptr : &q->second;
    }
    return &m_glyphs[cp];
}

bool FontAtlas::addGlyph(uint32_t cp) {
    if (!ok() && m_latin.empty()) return false;
    FontFile* font = nullptr;
    int index = stbtt_FindGlyphIndex(&m_latinInfo->info, static_cast<int>(cp));
    // Index 0 means the font lacks the character; the space is accepted regardless, because only
    // its advance matters.
    if (index != 0 || cp == 32)
        font = m_latinInfo;
    else if (m_cjkInfo && (index = stbtt_FindGlyphIndex(&m_cjkInfo->info, static_cast<int>(cp))) != 0)
        font = m_cjkInfo;
    if (!font) return false;
    int adv = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(&font->info, index, &adv, &lsb);
    stbtt_GetGlyphBitmapBox(&font->info, index, font->scale, font->scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    Glyph g{};
    // The advance comes in font units and needs scaling, while the bitmap box is already in
    // pixels.
    g.advance = static_cast<float>(adv) * font->scale;
    g.xoff = static_cast<float>(x0);
    g.yoff = static_cast<float>(y0);
    g.width = static_cast<float>(w);
    g.height = static_cast<float>(h);
    // Blank glyphs take no atlas room but are still stored for their advance.
    if (w > 0 && h > 0) {
        // With the pen at 1000, a glyph 24 wide needs 1026, more than 1024, and starts a new row.
        // The two-texel gap keeps linear filtering from picking up a neighbour.
        if (m_penX + w + 2 > kSize) {
            m_penX = 4;
            m_penY += m_rowH + 2;
            m_rowH = 0;
        }
        if (m_penY + h + 2 > kSize) {
            if (!m_full) logError("ui text: the glyph atlas is full; new glyphs draw as '?'");
            m_full = true;
            return false;
        }
        std::vector<unsigned char> alpha(static_cast<size_t>(w) * static_cast<size_t>(h));
        stbtt_MakeGlyphBitmap(&font->info, alpha.data(), w, h, w, font->scale, font->scale, index);
        std::vector<unsigned char> rgba(alpha.size() * 4);
        for (size_t i = 0; i < alpha.size(); ++i) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = alpha[i];
        }
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, m_penX, m_penY, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        const float s = 1.0f / kSize;
        g.u0 = static_cast<float>(m_penX) * s;
        g.v0 = static_cast<float>(m_penY) * s;
        g.u1 = static_cast<float>(m_penX + w) * s;
        g.v1 = static_cast<float>(m_penY + h) * s;
        m_penX += w + 2;
        m_rowH = std::max(m_rowH, h);
    }
    m_glyphs.emplace(cp, g);
    return true;
}

}  // namespace eng
