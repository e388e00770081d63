#pragma once
// Draws the render module's state: per camera the visible mesh renderers (instanced per
// primitive, texture and lighting), transparent ones blended back to front, then particles.
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/draw_batches.h"
#include "engine/engine.h"
#include "engine/mesh_lod.h"
#include "engine/platform.h"
#include "gl_util.h"

namespace eng {

class Camera;
class SkinnedRenderer;

class SceneRenderer {
public:
    SceneRenderer(bool gles, gl::TextureCache& textures);
    ~SceneRenderer();
    bool ok() const { return m_program && m_particleProgram; }

    /// Draws every enabled camera, lowest depth first, into the bound framebuffer (w × h pixels).
    /// Adds its CPU time to `buildMs`, its GL time to `submitMs`.
    void draw(Engine& e, int w, int h, RenderStats& stats);

private:
    /// Uploads a mesh under its name; its index in m_meshes.
    int addMesh(std::string_view name, const MeshData& mesh);
    /// The mesh's index, uploading a baked one on first use; -1 when there is none by that name.
    int meshIndex(const std::string& name);
    struct MeshGpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        struct Level {
            size_t offset;  // bytes into ibo
            GLsizei indexCount;
        };
        std::vector<Level> levels;  // 0 full detail, then fewer triangles for far objects
        std::vector<MeshLod> lods;
        Vec3 boundsCentre{0}, boundsHalf{0};
        float boundsRadius = 0;
    };
    // The rooms a renderer reaches into, kept while it stays where it was.
    struct RoomsOf {
        Vec3 pos, scale;
        Quat rot;
        int mesh;
        uint64_t graphVersion;
        Vec3 half;  // world bounds' half size
        uint64_t rooms;
    };
    // What a draw needs of a visible renderer beside its batching (m_drawItems, same index).
    struct Item {
        int mesh, lod;
        GLuint texture;
        bool unlit;
        bool tiled;  // its texture repeats by metres
    };
    struct Instance {
        float model[16];
        float color[4];
        float uvst[4];
    };
    struct Batch {
        int mesh, lod;
        GLuint texture;
        bool unlit;
        uint32_t lightMask;  // the lights its shader gets, in the frame's order
        bool tiled;
        bool occluder;  // drawn in the depth pass (one of its objects is big on screen)
        int first, count;
    };
    void drawCamera(Engine& e, Camera& cam, int w, int h, bool first, RenderStats& stats);
    void bindInstances(const MeshGpu& m, int first);
    /// Whether a screen rectangle overlaps where any of `rooms` is seen this frame.
    bool seenOnScreen(uint64_t rooms, const Vec4& rect) const;

    bool m_gles;
    gl::TextureCache& m_textures;
    std::unique_ptr<SkinnedRenderer> m_skinned;  // meshes with bones
    GLuint m_program = 0, m_particleProgram = 0;
    GLuint m_instanceVbo = 0, m_particleVao = 0, m_particleVbo = 0;
    std::vector<MeshGpu> m_meshes;
    std::vector<std::string> m_meshNames;
    std::vector<std::string> m_missingMeshes;  // baked meshes that could not be read, tried once
    // Per-frame scratch kept between frames so steady state allocates nothing.
    std::vector<Item> m_items;
    std::vector<DrawItem> m_drawItems;
    DrawBatches m_draws;
    std::vector<Instance> m_instances, m_sorted;
    std::vector<Batch> m_batches;
    std::vector<float> m_particleVerts;
    std::unordered_map<const void*, RoomsOf> m_roomsOf;
    std::vector<Vec4> m_roomRects;
    struct Uniforms {
        GLint viewProj, camPos, ambient, lightPos, lightColor, lightDir, lightSpot, fogParams, fogColor, tex;
    };
    // One compiled scene program per key: light count (bits 0-3), fog mode (4-5), fog per vertex
    // (6), textured (7), lit (8), tiled (9), first light directional (10).
    struct Variant {
        GLuint id = 0;
        Uniforms u{};
        uint64_t stamp = 0;      // the camera draw that last set its uniforms
        uint32_t lightMask = 0;  // the lights it was last given (in that draw)
    };
    Variant& variant(int key);
    std::map<int, Variant> m_variants;
    uint64_t m_cameraDraws = 0;
    struct ParticleUniforms {
        GLint viewProj, fogMode, fogParams, fogColor, camPos;
    } pu{};
};

}  // namespace eng
