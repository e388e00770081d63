/*
 * Turns the canvases' object trees into one list of coloured, textured triangles in pixels, then
 * draws it over the frame in a single pass. draw() starts walk() on each outermost canvas, back to
 * front; walk() goes down the tree and hands images, texts and widgets to helpers that all end in
 * tri(). There m_turn, the rotation gathered on the way down, is applied, and triangles join the
 * current run while the texture stays the same. With no depth test, the order of appending is the
 * order of painting. Flat shapes sample a white spot in the font's texture, so they can share a
 * run with text.
 */
#include "ui_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log.h"

namespace eng {

namespace {

using SteadyClock = std::chrono::steady_clock;
// Uses the steady clock, which clock adjustments cannot set back, so a duration is never negative.
double msSince(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

// Maps pixels to clip space with y pointing up and the origin at the bottom left: on a screen 800
// wide, x = 0 gives -1, 400 gives 0 and 800 gives 1.
const char* kUiVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv) * v_color; }
)";

Color scaled(Color c, float rgb, float a) { return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * a}; }

// Starts at the parent, so an object's own canvas does not count.
bool hasCanvasAbove(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

}  // namespace

UiRenderer::UiRenderer(bool gles, gl::TextureCache& textures) : m_gles(gles), m_textures(textures) {
    m_program = gl::makeProgram("ui", gles, kUiVertex, kUiFragment);
    // Without a program no vertex array or buffer is made, and the destructor deletes just what
    // exists.
    if (!m_program) return;
    m_uScreen = glGetUniformLocation(m_program, "u_screen");
    m_uTex = glGetUniformLocation(m_program, "u_tex");
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnableVertexAttribArray(0);
    // Position, texture coordinates and colour are read at bytes 0, 8 and 16, so the order of
    // Vertex's fields must match. The vertex array remembers this layout along with m_vbo, which
    // is why draw() can refill the buffer without setting it up again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    if (m_program) glDeleteProgram(m_program);
}

void UiRenderer::tri(GLuint tex, const Vertex& a, const Vertex& b, const Vertex& c) {
    // Runs are merged with the last one only, never with an earlier one, as that would change what
    // covers what: textures A, A, B, A make three runs.
    if (m_runs.empty() || m_runs.back().texture != tex) m_runs.push_back({tex, static_cast<int>(m_verts.size()), 0});
    for (Vertex v : {a, b, c}) {
        if (!m_turn.identity()) {
            // Both old coordinates are saved because v.x is overwritten before v.y is worked out
            // from it.
            const float x = v.x, y = v.y;
            v.x = m_turn.c * x - m_turn.s * y + m_turn.tx;
            v.y = m_turn.s * x + m_turn.c * y + m_turn.ty;
        }
        m_verts.push_back(v);
    }
    m_runs.back().count += 3;
}

// uv0 belongs to corner p0 and uv1 to p1. The two triangles share the diagonal from p0 to p1;
// their winding does not matter, since draw() turns face culling off.
void UiRenderer::quad(GLuint tex, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
    const Vertex a{p0.x, p0.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a}, b{p1.x, p0.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a},
        d{p1.x, p1.y, uv1.x, uv1.y, c.r, c.g, c.b, c.a}, e{p0.x, p1.y, uv0.x, uv1.y, c.r, c.g, c.b, c.a};
    tri(tex, a, b, d);
    tri(tex, a, d, e);
}

void UiRenderer::solid(Vec2 p0, Vec2 p1, Color c) {
    const Vec2 w{m_font.whiteU(), m_font.whiteV()};
    quad(m_font.texture(), p0, p1, w, w, c);
}

void UiRenderer::drawImage(const Image& img, const UiBox& box, Color c) {
    const GLuint tex = img.sprite.empty() ? m_font.texture() : m_textures.get("sprites", img.sprite);
    const bool plain = img.sprite.empty();
    const Vec2 w{m_font.whiteU(), m_font.whiteV()};
    // Texture coordinates follow from the place within the whole box, so a partly filled image is
    // cropped and not squeezed. A box without width or height gives 0 instead of dividing by zero.
    auto uvAt = [&](Vec2 p) {
        if (plain) return w;
        const Vec2 s = box.size();
        return Vec2(s.x > 0 ? (p.x - box.min.x) / s.x : 0, s.y > 0 ? (p.y - box.min.y) / s.y : 0);
    };
    auto rect = [&](Vec2 p0, Vec2 p1) { quad(tex, p0, p1, uvAt(p0), uvAt(p1), c); };
    if (img.type == Image::Type::Simple || img.fillAmount() >= 1) {
        rect(box.min, box.max);
        return;
    }
    const float f = img.fillAmount();
    if (f <= 0) return;
    const Vec2 s = box.size();
    switch (img.fillMethod) {
        case Image::FillMethod::Horizontal:
            // Origin 1 fills from the right. With a box from 0 to 200 and a fill of 0.25 it covers
            // 150 to 200 and shows the last quarter of the sprite; otherwise the fill covers 0 to
            // 50 and shows the first.
            if (img.fillOrigin == 1)
                rect({box.max.x - s.x * f, box.min.y}, box.max);
            else
                rect(box.min, {box.min.x + s.x * f, box.max.y});
            return;
        case Image::FillMethod::Vertical:
            if (img.fillOrigin == 1)
                rect({box.min.x, box.max.y - s.y * f}, box.max);
            else
                rect(box.min, {box.max.x, box.min.y + s.y * f});
            return;
        case Image::FillMethod::Radial360: {
            // A fan from the centre; the start direction is the origin side, turning clockwise
            // (on screen, y up) or counter-clockwise.
            static constexpr float kStart[4] = {-90, 0, 90, 180};
            const float a0 = kStart[std::clamp(img.fillOrigin, 0, 3)] * kDeg2Rad;
            const float sweep = f * 2 * kPi * (img.fillClockwise ? -1.0f : 1.0f);
            // A full circle has 64 slices, a quarter has 16, and a tiny fill such as 0.01 still
            // gets 2.
            const int steps = std::max(2, static_cast<int>(std::ceil(f * 64)));
            const Vec2 ctr = box.center(), half = s * 0.5f;
            // Finds where a ray from the centre leaves the box: the nearer of its hits on the
            // vertical and the horizontal sides. With half sizes of 50 × 30, an angle of 0 stops
            // at 50 and one of 45 degrees at (30, 30) from the centre. The huge fallback stands
            // for a side the ray runs parallel to, so the other side wins.
            auto edge = [&](float a) {
                const Vec2 d{std::cos(a), std::sin(a)};
                const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f;
                const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f;
                return ctr + d * std::min(tx, ty);
            };
            auto vert = [&](Vec2 p) {
                const Vec2 uv = uvAt(p);
                return Vertex{p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a};
            };
            for (int i = 0; i < steps; ++i) {
                // Angles come from the index and are not summed up, so a slice starts at exactly
                // the angle where the one before ended and no gap opens between them.
                const float t0 = a0 + sweep * static_cast<float>(i) / static_cast<float>(steps);
                const float t1 = a0 + sweep * static_cast<float>(i + 1) / static_cast<float>(steps);
                tri(tex, vert(ctr), vert(edge(t0)), vert(edge(t1)));
            }
            return;
        }
    }
}

// Works in two passes: the first splits the text into lines and measures them, the second places
// the glyphs, as centring needs the full width and the number of lines beforehand. Lines break at
// newlines only, so long text runs past its box.
void UiRenderer::drawText(const Text& t, const UiBox& box, float scale, Color c) {
    if (t.text.empty() || !m_font.ok()) return;
    // Turns the font's own units into screen pixels: size 20 on a canvas scaled by 2 with a font
    // made at 40 pixels gives 1. Sizes below 1 count as 1.
    const float s = static_cast<float>(std::max(1, t.fontSize)) * scale / m_font.pixelSize();
    const float lineH = (m_font.ascent() - m_font.descent()) * s * 1.1f;
    std::vector<std::vector<const Glyph*>> lines(1);
    std::vector<float> widths(1, 0.0f);
    for (uint32_t cp : decodeUtf8(t.text)) {
        if (cp == '\n') {
            lines.emplace_back();
            widths.push_back(0);
            continue;
        }
        // These pointers are held until the second pass, so glyph() must not move glyphs it has
        // already returned. Characters without a glyph are dropped and take up no width.
        const Glyph* g = m_font.glyph(cp);
        if (!g) continue;
        lines.back().push_back(g);
        widths.back() += g->advance * s;
    }
    const int a = static_cast<int>(t.alignment);
    // Alignments count row by row, so 5 gives column 2 and row 1: right, middle.
    const int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float total = lineH * static_cast<float>(lines.size());
    // The top edge of the whole block. Two lines of 22 in a box from 0 to 100 start at 100 for
    // upper, 72 for middle and 44 for lower.
    const float top = row == 0 ? box.max.y : row == 1 ? box.center().y + total * 0.5f : box.min.y + total;
    for (size_t i = 0; i < lines.size(); ++i) {
        float x = col == 0 ? box.min.x : col == 1 ? box.center().x - widths[i] * 0.5f : box.max.x - widths[i];
        const float baseline = top - m_font.ascent() * s * 1.05f - lineH * static_cast<float>(i);
        for (const Glyph* g : lines[i]) {
            // Glyphs with nothing to draw, such as a space, still move x on.
            if (g->width > 0) {
                // The glyph's yoff counts downwards while the screen's y goes up, hence the
                // subtraction. For the same reason the quad's lower edge takes v1 and its upper
                // edge v0.
                const float x0 = x + g->xoff * s, y1 = baseline - g->yoff * s;
                const float x1 = x0 + g->width * s, y0 = y1 - g->height * s;
                quad(m_font.texture(), {x0, y0}, {x1, y1}, {g->u0, g->v1}, {g->u1, g->v0}, c);
            }
            x += g->advance * s;
        }
    }
}

void UiRenderer::drawWidget(const SceneObject& o, const UiBox& box) {
    const Vec2 s = box.size();
    // A slider with children is left to them to show.
    if (const Slider* sl = o.getComponent<Slider>(); sl && o.children().empty()) {
        const float t = std::clamp(sl->normalizedValue(), 0.0f, 1.0f);
        const float dim = sl->operable() ? 1.0f : 0.5f;
        if (sl->direction == Slider::Direction::LeftToRight) {
            // In a box of 200 × 20 at a value of 0.25 the bar ends at 50 and the handle spans 44
            // to 56. At either end of the range half of the handle sticks out of the box.
            const float x = box.min.x + s.x * t;
            solid({box.min.x, box.min.y + s.y * 0.3f}, {x, box.max.y - s.y * 0.3f},
                  {0.35f * dim, 0.65f * dim, 0.95f * dim, 1});
            solid({x - s.y * 0.3f, box.min.y}, {x + s.y * 0.3f, box.max.y}, {0.95f * dim, 0.95f * dim, 0.95f * dim, 1});
        } else {
            const float y = box.min.y + s.y * t;
            solid({box.min.x + s.x * 0.3f, box.min.y}, {box.max.x - s.x * 0.3f, y},
                  {0.35f * dim, 0.65f * dim, 0.95f * dim, 1});
            solid({box.min.x, y - s.x * 0.3f}, {box.max.x, y + s.x * 0.3f}, {0.95f * dim, 0.95f * dim, 0.95f * dim, 1});
        }
    }
    if (const Dropdown* dd = o.getComponent<Dropdown>()) {
        // A small arrow at the right end: down when closed, up when open.
        const float h = s.y * 0.25f, cx = box.max.x - s.y * 0.5f, cy = box.center().y;
        const Color c{0.15f, 0.15f, 0.15f, dd->operable() ? 1.0f : 0.5f};
        const Vec2 w{m_font.whiteU(), m_font.whiteV()};
        const float dir = dd->isOpen() ? 1.0f : -1.0f;
        // Closed, dir is -1: the flat side lies above the centre and the tip below. In a box 40
        // high, h is 10 and the arrow reaches from 5 above to 5 below.
        tri(m_font.texture(), {cx - h, cy - dir * h * 0.5f, w.x, w.y, c.r, c.g, c.b, c.a},
            {cx + h, cy - dir * h * 0.5f, w.x, w.y, c.r, c.g, c.b, c.a},
            {cx, cy + dir * h * 0.5f, w.x, w.y, c.r, c.g, c.b, c.a});
    }
    if (const Toggle* tg = o.getComponent<Toggle>(); tg && !tg->checkmark && tg->isOn()) {
        const Vec2 inset = s * 0.25f;
        solid(box.min + inset, box.max - inset, {0.1f, 0.1f, 0.1f, tg->operable() ? 1.0f : 0.5f});
    }
}

// Draws an object before its children, so children cover their parent and later siblings cover
// earlier ones. An inactive object hides everything below it. The scale comes from the outermost
// canvas and is passed down unchanged.
void UiRenderer::walk(const SceneObject& o, const UiBox& parentBox, float scale, const SceneObject* selection) {
    if (!o.activeInHierarchy()) return;
    const UiRect* rect = o.getComponent<UiRect>();
    // Without an enabled rect the object takes over its parent's box, so plain grouping objects
    // pass the area on to their children.
    const UiBox box = rect && rect->isActiveAndEnabled() ? rect->screenRect() : parentBox;
    // An element turned about its forward axis (a prize wheel) turns with everything under it,
    // about its pivot on the screen.
    const Turn outer = m_turn;
    if (rect) {
        const float z = eulerFromQuat(o.localRotation()).z * kDeg2Rad;
        if (z != 0) {
            const Vec2 p = box.min + rect->pivot * box.size();
            const float c = std::cos(z), s = std::sin(z);
            // local: x' = c (x - px) - s (y - py) + px, and so on; then the outer turn
            const float lx = p.x - c * p.x + s * p.y, ly = p.y - s * p.x - c * p.y;
            // Puts the outer turn after the local one; the other way round, a nested element would
            // swing about the wrong point.
            m_turn.c = outer.c * c - outer.s * s;
            m_turn.s = outer.s * c + outer.c * s;
            m_turn.tx = outer.c * lx - outer.s * ly + outer.tx;
            m_turn.ty = outer.s * lx + outer.c * ly + outer.ty;
        }
    }
    // Widget state tints the object's own graphics.
    float rgb = 1, alpha = 1;
    // Runs ahead of the drawing loop so that the tint is known even when the widget component
    // comes after the image it affects. Not operable outranks pressed, and pressed outranks
    // selected.
    for (const auto& c : o.components()) {
        if (const auto* sel = dynamic_cast<const Selectable*>(c.get())) {
            if (!sel->operable()) {
                rgb = 0.8f;
                alpha = 0.5f;
            } else if (const auto* b = dynamic_cast<const Button*>(sel); b && b->isPressed()) {
                rgb = 0.7f;
            } else if (&o == selection) {
                rgb = 0.95f;
            }
        }
    }
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (const auto* img = dynamic_cast<const Image*>(c.get())) {
            const Color col = scaled(img->drawColor(), rgb, alpha);
            if (col.a > 0) drawImage(*img, box, col);
        } else if (const auto* txt = dynamic_cast<const Text*>(c.get())) {
            // Text takes the fade but not the darkening, so a label keeps its colour while its
            // button is pressed.
            const Color col = scaled(txt->drawColor(), 1, alpha);
            if (col.a > 0) drawText(*txt, box, scale, col);
        }
    }
    drawWidget(o, box);
    for (const SceneObject* child : o.children()) walk(*child, box, scale, selection);
    // Undoes this object's turn, so that its siblings are not rotated with it.
    m_turn = outer;
}

void UiRenderer::draw(Engine& e, int w, int h, RenderStats& stats) {
    if (!ok()) return;
    auto t0 = SteadyClock::now();
    const UiModule* uiModule = e.module<UiModule>();
    if (!uiModule) return;
    const UiModule& ui = *uiModule;
    m_verts.clear();
    m_runs.clear();
    m_turn = {};
    auto canvases = ui.canvasesFrontToBack();
    // Painting needs the rearmost canvas first, while the module lists the front one first.
    std::reverse(canvases.begin(), canvases.end());
    const SceneObject* selection = ui.currentSelection();
    for (Canvas* c : canvases) {
        if (hasCanvasAbove(c->object())) continue;  // drawn as part of the outer canvas
        walk(c->object(), UiBox{{0, 0}, {static_cast<float>(w), static_cast<float>(h)}}, c->scaleFactor(), selection);
    }
    stats.uiTriangles = static_cast<int>(m_verts.size() / 3);
    stats.buildMs += msSince(t0);
    // Leaves before any GL call, so an empty interface changes no GL state.
    if (m_verts.empty()) return;

    t0 = SteadyClock::now();
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets factors of its own so that the target's alpha stays right: 0.5 over an opaque
    // pixel gives 0.5 + 1 × 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glUniform2f(m_uScreen, static_cast<float>(w), static_cast<float>(h));
    glUniform1i(m_uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    // The vertex array does not store this binding, and glBufferData writes to whatever is bound
    // here.
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_verts.size() * sizeof(Vertex)), m_verts.data(),
                 GL_STREAM_DRAW);
    for (const Run& r : m_runs) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    // Blending is switched off again, but depth test and culling stay off, so code that draws next
    // must enable them if it needs them.
    glDisable(GL_BLEND);
    stats.submitMs += msSince(t0);
}

}  // namespace eng
