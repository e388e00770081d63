#pragma once
// Draws the UI module's canvases over the scene: images (plain, sprite, filled), texts from the
// glyph atlas, and widgets' visual states (pressed, not interactable, slider value, drop-down
// arrow, toggle mark).
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/ui.h"
#include "font_atlas.h"
#include "gl_util.h"

namespace eng {

class UiRenderer {
public:
    UiRenderer(bool gles, gl::TextureCache& textures);
    ~UiRenderer();
    bool ok() const { return m_program != 0; }
    /// Draws every active canvas, back to front, into the bound framebuffer (w × h pixels).
    void draw(Engine& e, int w, int h, RenderStats& stats);
    FontAtlas& font() { return m_font; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct Run {
        GLuint texture;
        int first, count;
    };
    void walk(const SceneObject& o, const UiBox& parentBox, float scale, const SceneObject* selection);
    void drawImage(const Image& img, const UiBox& box, Color c);
    void drawText(const Text& t, const UiBox& box, float scale, Color c);
    void drawWidget(const SceneObject& o, const UiBox& box);
    void tri(GLuint tex, const Vertex& a, const Vertex& b, const Vertex& c);
    void quad(GLuint tex, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c);
    void solid(Vec2 p0, Vec2 p1, Color c);

    bool m_gles;
    gl::TextureCache& m_textures;
    FontAtlas m_font;
    GLuint m_program = 0, m_vao = 0, m_vbo = 0;
    GLint m_uScreen = -1, m_uTex = -1;
    /// Where drawn points go: the turn of rotated elements (and of everything under them) about
    /// their pivots, x' = c x - s y + tx, y' = s x + c y + ty. Layout itself ignores rotation.
    struct Turn {
        float c = 1, s = 0, tx = 0, ty = 0;
        bool identity() const { return s == 0 && c == 1 && tx == 0 && ty == 0; }
    };
    Turn m_turn;
    std::vector<Vertex> m_verts;
    std::vector<Run> m_runs;
};

}  // namespace eng
