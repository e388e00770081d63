#pragma once
// Draws skinned meshes (baked meshes with bones, see engine/mesh_file.h) bent by their Skin's
// bone matrices on the GPU, in the scene renderer's colour pass, lit and fogged like the rest.
#include <map>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/platform.h"
#include "gl_util.h"

namespace eng {

class MeshRenderer;

/// What the scene renderer knows of the frame that a skinned mesh needs.
struct SkinnedFrame {
    Mat4 viewProj{1};
    Vec3 camPos{0}, ambient{0};
    const float* lightPos = nullptr;  // per light 4 floats, as the scene shader takes them
    const float* lightColor = nullptr;
    const float* lightDir = nullptr;
    int lightCount = 0;
    int fogMode = 0;  // 0 off, 1 linear, 2 exponential, 3 exponential squared
    Vec3 fogParams{0}, fogColor{0};
};

class SkinnedRenderer {
public:
    SkinnedRenderer(bool gles, gl::TextureCache& textures);
    ~SkinnedRenderer();
    SkinnedRenderer(const SkinnedRenderer&) = delete;
    SkinnedRenderer& operator=(const SkinnedRenderer&) = delete;

    /// True when `r` draws a skinned mesh: it is then kept for this camera's draw() and the scene
    /// renderer leaves it out of its batches.
    bool take(MeshRenderer& r);
    /// Draws what was taken since the last call (opaque, depth tested and written) and forgets it.
    void draw(const SkinnedFrame& f, RenderStats& stats);

private:
    struct MeshGpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        Vec3 boundsCentre{0};
        float boundsRadius = 0;
    };
    /// The GPU copy of a skinned mesh by name; null when the name is no skinned mesh.
    const MeshGpu* mesh(const std::string& name);
    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, bones = -1, camPos = -1, ambient = -1, lightPos = -1, lightColor = -1, lightDir = -1,
              lightIdx = -1, fogParams = -1, fogColor = -1, tint = -1;
    };
    Program& program(int lights, int fogMode, bool unlit);

    bool m_gles;
    gl::TextureCache& m_textures;
    std::map<std::string, MeshGpu> m_meshes;  // a name that is no skinned mesh maps to vao 0
    std::map<int, Program> m_programs;
    std::vector<MeshRenderer*> m_taken;
    std::vector<float> m_boneScratch;
};

}  // namespace eng
