/*
 * Draws the 3D scene for each camera: meshes in instanced batches, skinned figures, then
 * particles. draw() calls drawCamera() per camera, which picks the strongest lights, culls
 * renderers by frustum and by visible rooms, chooses a detail level and a light set for each
 * object, and has batchDraws() group them. The GL part then lays down the depth of large opaque
 * objects, draws the opaque batches in colour, the skinned figures, the transparent batches and
 * the particles. Bit i in a light mask means light i of that camera's sorted list all the way
 * through. Meshes and shader variants are made on first use and kept until the destructor, which
 * needs the GL context to be current.
 */
#include "scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <bit>

#include "engine/camera.h"
#include "engine/light.h"
#include "engine/log.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "engine/mesh_file.h"
#include "engine/primitives.h"
#include "engine/render.h"
#include "skinned_renderer.h"

namespace eng {

namespace {

using SteadyClock = std::chrono::steady_clock;
double msSince(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

// Lights kept for one camera. The uniform arrays in drawCamera() are sized by it, and light masks
// use one bit for each.
constexpr int kMaxLights = 8;
constexpr int kObjectLights = 4;     // per-pixel lights on any one object
constexpr size_t kBatchBudget = 80;  // draws past which batches share light sets
// Objects smaller on screen than this (bounding radius in pixels) hide too little to be worth
// their vertices in the depth pass; they write their depth in the colour pass instead.
constexpr float kOccluderPixels = 40;
// A coarser level is accepted while its deviation from the full mesh stays within half a pixel on
// screen.
constexpr float kMaxLodErrorPixels = 0.5f;

// Fog for the particle program, which picks the mode at run time through a uniform. The scene's
// variants have it compiled in instead, so the formulas in both texts have to stay the same.
const char* kFogFunction = R"(
uniform int u_fogMode;     // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 u_fogParams;  // start, end, density
float fogVisibility(float d) {
    if (u_fogMode == 1) {
        float span = u_fogParams.y - u_fogParams.x;
        return span > 0.0 ? clamp((u_fogParams.y - d) / span, 0.0, 1.0) : (d < u_fogParams.x ? 1.0 : 0.0);
    }
    if (u_fogMode == 2) return exp(-u_fogParams.z * d);
    if (u_fogMode == 3) { float k = u_fogParams.z * d; return exp(-k * k); }
    return 1.0;
}
)";

// The scene's shaders are compiled per variant (lit or not, light count, fog, texture), so a
// software rasteriser runs only the code a batch needs: LIT, LIGHTS (0..4 per object), FOG_MODE (0 off,
// 1 linear, 2 exponential, 3 exponential squared), FOG_PER_VERTEX and TEXTURED are defined ahead
// of these.
const char* kSceneFog = R"(
uniform vec3 u_fogParams;  // start, end, density
float fogVisibility(float d) {
#if FOG_MODE == 1
    float span = u_fogParams.y - u_fogParams.x;
    return span > 0.0 ? clamp((u_fogParams.y - d) / span, 0.0, 1.0) : (d < u_fogParams.x ? 1.0 : 0.0);
#elif FOG_MODE == 2
    return exp(-u_fogParams.z * d);
#elif FOG_MODE == 3
    float k = u_fogParams.z * d;
    return exp(-k * k);
#else
    return 1.0;
#endif
}
)";

// Locations 3 to 8 come from the instance buffer and must match addMesh() and bindInstances(); the
// others belong to the mesh. Dividing the normal by the squared scale before multiplying by the
// matrix leaves a division by the scale: at a scale of 2 along x, its x becomes x / 4 * 2 = x / 2.
// The length is not kept, so the fragment shader normalises it.
const char* kSceneVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_uvst;
layout(location = 10) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out float v_fog;
// The depth pass and the colour pass run different variants: the same position from both.
invariant gl_Position;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 world = m * vec4(a_pos, 1.0);
    // Inverse-transpose of a rotation-and-scale matrix without inverting it.
    vec3 s2 = vec3(dot(i_m0.xyz, i_m0.xyz), dot(i_m1.xyz, i_m1.xyz), dot(i_m2.xyz, i_m2.xyz));
    v_normal = mat3(m) * (a_normal / max(s2, vec3(1e-8)));
    v_world = world.xyz;
#if TILED
    // Metres over the face the vertex is on, by the object's scale, so the texture keeps its size.
    vec3 p = a_pos * sqrt(s2), an = abs(a_normal);
    vec2 t = an.x > an.y && an.x > an.z ? p.zy : (an.y > an.z ? p.xz : p.xy);
    v_uv = t * i_uvst.xy + i_uvst.zw;
#else
    v_uv = a_uv * i_uvst.xy + i_uvst.zw;
#endif
    v_color = i_color * a_color;
#if FOG_PER_VERTEX
    v_fog = fogVisibility(length(world.xyz - u_camPos));
#else
    v_fog = 1.0;
#endif
    gl_Position = u_viewProj * world;
}
)";

const char* kSceneFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in float v_fog;
uniform sampler2D u_tex;
uniform vec3 u_camPos;
uniform vec3 u_ambient;
#if LIGHTS > 0
// The lights on this batch's objects, in one form for every kind so no pixel branches on it:
// towards the light = pos.xyz - world × pos.w (a directional light: w 0, xyz towards it);
// colour.w = 1 / range² (0: no fall-off); the cone's soft edge = smoothstep over
// cos × spot.x + spot.y (0 and 1 for a light without a cone).
uniform vec4 u_lightPos[LIGHTS];
uniform vec4 u_lightColor[LIGHTS];
uniform vec3 u_lightDir[LIGHTS];  // the way a spot shines
uniform vec2 u_lightSpot[LIGHTS];
#endif
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
#if TEXTURED
    vec4 base = texture(u_tex, v_uv) * v_color;
#else
    vec4 base = v_color;
#endif
    vec3 rgb = base.rgb;
#if LIT
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 sum = u_ambient;
#if LIGHTS > 0
#if SUN_FIRST
    // The first is a directional light: neither fall-off nor cone.
    sum += u_lightColor[0].rgb * max(dot(n, u_lightPos[0].xyz), 0.0);
#endif
    for (int k = SUN_FIRST; k < LIGHTS; ++k) {
        vec3 d = u_lightPos[k].xyz - v_world * u_lightPos[k].w;
        float d2 = dot(d, d);
        vec3 l = d * inversesqrt(max(d2, 1e-8));
        float att = clamp(1.0 - d2 * u_lightColor[k].w, 0.0, 1.0);
        float t = clamp(dot(-l, u_lightDir[k]) * u_lightSpot[k].x + u_lightSpot[k].y, 0.0, 1.0);
        att *= att * (t * t * (3.0 - 2.0 * t));
        sum += u_lightColor[k].rgb * (max(dot(n, l), 0.0) * att);
    }
#endif
    rgb = base.rgb * sum;
#endif
#if FOG_MODE > 0
#if FOG_PER_VERTEX
    rgb = mix(u_fogColor, rgb, v_fog);
#else
    rgb = mix(u_fogColor, rgb, fogVisibility(length(v_world - u_camPos)));
#endif
#endif
    o_color = vec4(rgb, base.a);
}
)";

// Positions arrive already in world space, so there is no model matrix. Fog is worked out per
// vertex, which is enough for quads this small.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
out vec2 v_uv;
out vec4 v_color;
out float v_fog;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_fog = fogVisibility(length(a_pos - u_camPos));
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// Turns each quad into a soft disc: full strength up to half the radius, fading to nothing at the
// edge, so the corners stay invisible and no texture is needed.
const char* kParticleFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_fog;
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    float r = length(v_uv * 2.0 - 1.0);
    float a = v_color.a * (1.0 - smoothstep(0.5, 1.0, r));
    o_color = vec4(mix(u_fogColor, v_color.rgb, v_fog), a);
}
)";

// Points with dot(n, p) + d >= 0 lie on the inner side. n has unit length, so that sum is a true
// distance.
struct Plane {
    Vec3 n;
    float d;
};

// Adds and subtracts the rows of the view-projection matrix, because a point is inside when -w <=
// x, y, z <= w in clip space. glm stores columns, so row i is gathered across the four of them.
// Dividing by the normal's length is what lets sphereVisible() compare with a radius in world
// units.
void frustumPlanes(const Mat4& vp, Plane out[6]) {
    auto row = [&](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(Vec3(p[i]));
        out[i] = {Vec3(p[i]) / len, p[i].w / len};
    }
}

// Rejects a sphere only when it is wholly behind one plane: at a distance of -3 a radius of 2 is
// culled and a radius of 4 is kept. A sphere beyond a corner may still pass, which costs a draw
// but never loses an object.
bool sphereVisible(const Plane planes[6], const Vec3& c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(planes[i].n, c) + planes[i].d < -r) return false;
    return true;
}

}  // namespace

SceneRenderer::SceneRenderer(bool gles, gl::TextureCache& textures)
    : m_gles(gles), m_textures(textures), m_skinned(std::make_unique<SkinnedRenderer>(gles, textures)) {
    const std::string fog = kFogFunction;
    // The plainest variant up front: it tells whether this context compiles the scene shaders.
    m_program = variant(0).id;
    m_particleProgram =
        gl::makeProgram("particles", gles, (fog + kParticleVertex).c_str(), (fog + kParticleFragment).c_str());
    // Without working programs no buffers are made here; Platform::open() asks ok() and gives up.
    if (!ok()) return;
    auto ploc = [&](const char* n) { return glGetUniformLocation(m_particleProgram, n); };
    pu = {ploc("u_viewProj"), ploc("u_fogMode"), ploc("u_fogParams"), ploc("u_fogColor"), ploc("u_camPos")};

    // Made before the meshes, since addMesh() binds it.
    glGenBuffers(1, &m_instanceVbo);
    // One vertex and index buffer per primitive, made once; baked meshes join on first use.
    for (std::string_view name : primitiveNames()) addMesh(name, *primitiveMesh(name));

    glGenVertexArrays(1, &m_particleVao);
    glBindVertexArray(m_particleVao);
    glGenBuffers(1, &m_particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    glEnableVertexAttribArray(0);
    // A particle vertex is 9 floats, 36 bytes: position at 0, uv at 12, colour with alpha at 20.
    // drawCamera() writes them in this order.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(20));
    glBindVertexArray(0);
}

// Uploads a mesh with all its detail levels in one vertex and one index buffer and returns its
// index, which is the same in m_meshes and m_meshNames. There must be a normal for each position;
// a missing uv becomes 0 and a missing colour white.
int SceneRenderer::addMesh(std::string_view name, const MeshData& md) {
    // Position, normal, uv and the colour's four bytes in the ninth float's place.
    constexpr size_t kVertexFloats = 9;
    constexpr GLsizei kStride = kVertexFloats * sizeof(float);
    MeshGpu g;
    std::vector<float> verts;
    verts.reserve(md.positions.size() * kVertexFloats);
    for (size_t i = 0; i < md.positions.size(); ++i) {
        const Vec3 p = md.positions[i], n = md.normals[i];
        const Vec2 t = i < md.uvs.size() ? md.uvs[i] : Vec2(0);
        const uint32_t c = i < md.colors.size() ? md.colors[i] : kWhiteVertex;
        // The packed colour rides in a float's place bit for bit. No arithmetic may touch it, as
        // the GPU reads those bytes back as four normalised values.
        verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, std::bit_cast<float>(c)});
    }
    // Coarser levels get their own copy of just the vertices they use, so the driver (which
    // may shade every vertex in a draw's index range) never touches the full mesh for them.
    g.lods = buildMeshLods(md);
    std::vector<uint32_t> indices;
    for (size_t li = 0; li < g.lods.size(); ++li) {
        const MeshLod& l = g.lods[li];
        // Noted before this level's indices are appended, so the offset is where they begin, in
        // bytes: after a full level of 300 indices the next starts at 1200.
        g.levels.push_back({indices.size() * sizeof(uint32_t), static_cast<GLsizei>(l.indices.size())});
        if (li == 0) {
            indices.insert(indices.end(), l.indices.begin(), l.indices.end());
            continue;
        }
        // Holds the new index of each vertex this level has already copied, with UINT32_MAX for
        // none, so a shared vertex is copied once. The full mesh's vertices stay at the front of
        // verts, which is why the original index v still finds its source.
        std::vector<uint32_t> remap(md.positions.size(), UINT32_MAX);
        for (uint32_t v : l.indices) {
            if (remap[v] == UINT32_MAX) {
                remap[v] = static_cast<uint32_t>(verts.size() / kVertexFloats);
                // Goes through a local array because inserting into verts may move its storage
                // while the source lies in that same vector.
                float vertex[kVertexFloats];
                std::copy_n(verts.begin() + static_cast<std::ptrdiff_t>(v) * kVertexFloats, kVertexFloats, vertex);
                verts.insert(verts.end(), vertex, vertex + kVertexFloats);
            }
            indices.push_back(remap[v]);
        }
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(24));
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(32));
    glGenBuffers(1, &g.ibo);
    // The index buffer binding is recorded in the vertex array, so this has to happen while g.vao
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    // These six attributes advance once per instance. Only the enabling and the divisor are set
    // here; where they read from changes with each batch and is set in bindInstances().
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    // Bounds in the mesh's own space. The box serves the room test; the sphere around it serves
    // the frustum, light and detail tests.
    g.boundsCentre = (md.boundsMin + md.boundsMax) * 0.5f;
    g.boundsHalf = (md.boundsMax - md.boundsMin) * 0.5f;
    g.boundsRadius = glm::length(md.boundsMax - md.boundsMin) * 0.5f;
    m_meshes.push_back(g);
    m_meshNames.emplace_back(name);
    return static_cast<int>(m_meshes.size()) - 1;
}

// Returns -1 for a mesh that cannot be found or has no triangles. Such a name is remembered, so it
// is not looked up again on each frame, and it stays missing as long as this renderer lives.
int SceneRenderer::meshIndex(const std::string& name) {
    const auto it = std::find(m_meshNames.begin(), m_meshNames.end(), name);
    if (it != m_meshNames.end()) return static_cast<int>(it - m_meshNames.begin());
    if (std::find(m_missingMeshes.begin(), m_missingMeshes.end(), name) != m_missingMeshes.end()) return -1;
    const MeshData* md = findMesh(m_textures.contentRoot(), name);
    if (!md || md->indices.empty()) {
        m_missingMeshes.push_back(name);
        return -1;
    }
    return addMesh(name, *md);
}

// Variants whose build failed are kept with id 0 and have nothing to delete. The skinned renderer
// frees its own part when the members go.
SceneRenderer::~SceneRenderer() {
    for (auto& g : m_meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    glDeleteBuffers(1, &m_instanceVbo);
    glDeleteBuffers(1, &m_particleVbo);
    glDeleteVertexArrays(1, &m_particleVao);
    for (auto& [key, v] : m_variants)
        if (v.id) glDeleteProgram(v.id);
    if (m_particleProgram) glDeleteProgram(m_particleProgram);
}

// Builds the program for a key on first use and keeps it. Bits 0-3 hold the light count, 4-5 the
// fog mode, 6 fog per vertex, 7 textured, 8 lit, 9 tiled, 10 a directional light first. Lit,
// textured, two lights and linear fog per vertex is 256 + 128 + 64 + 16 + 2 = 466. drawCamera()
// puts keys together with the same bits, so both must change together.
SceneRenderer::Variant& SceneRenderer::variant(int key) {
    if (auto it = m_variants.find(key); it != m_variants.end()) return it->second;
    const int lights = key & 15, fogMode = (key >> 4) & 3;
    const bool perVertex = (key >> 6) & 1, textured = (key >> 7) & 1, lit = (key >> 8) & 1, tiled = (key >> 9) & 1,
               sunFirst = (key >> 10) & 1 && lights > 0;
    const std::string defines = "#define LIT " + std::to_string(lit) + "\n#define LIGHTS " + std::to_string(lights) +
                                "\n#define FOG_MODE " + std::to_string(fogMode) + "\n#define FOG_PER_VERTEX " +
                                std::to_string(perVertex) + "\n#define TEXTURED " + std::to_string(textured) +
                                "\n#define TILED " + std::to_string(tiled && textured) + "\n#define SUN_FIRST " +
                                std::to_string(sunFirst) + "\n" + kSceneFog;
    Variant v;
    v.id = gl::makeProgram("scene", m_gles, (defines + kSceneVertex).c_str(), (defines + kSceneFragment).c_str());
    // A uniform that a variant does not use gives -1, and GL ignores writes to it. use() can
    // therefore set the whole list without asking which ones exist.
    auto loc = [&](const char* n) { return v.id ? glGetUniformLocation(v.id, n) : -1; };
    v.u = {loc("u_viewProj"), loc("u_camPos"),    loc("u_ambient"),   loc("u_lightPos"), loc("u_lightColor"),
           loc("u_lightDir"), loc("u_lightSpot"), loc("u_fogParams"), loc("u_fogColor"), loc("u_tex")};
    // A failed build is stored too, with id 0, so it is not tried again for every batch.
    return m_variants.emplace(key, v).first->second;
}

// Whether the screen rectangle (x, y = minimum, z, w = maximum) overlaps that of one of the rooms
// in the bit mask. m_roomRects must hold the current camera's rectangles. An empty rectangle is
// never seen, and merely touching edges do not count as an overlap.
bool SceneRenderer::seenOnScreen(uint64_t rooms, const Vec4& rect) const {
    if (rect.x >= rect.z || rect.y >= rect.w) return false;
    for (size_t i = 0; rooms && i < m_roomRects.size(); ++i, rooms >>= 1) {
        const Vec4& r = m_roomRects[i];
        if ((rooms & 1) && rect.x < r.z && rect.z > r.x && rect.y < r.w && rect.w > r.y) return true;
    }
    return false;
}

// The attributes are pointed at the batch's first instance because neither GL 3.3 nor ES 3.0 can
// start an instanced draw at an offset. The matrix columns lie at 0, 16, 32 and 48, the colour at
// 64 and uvst at 80, which must match Instance. The vertex array is left bound for the draw call
// that follows.
void SceneRenderer::bindInstances(const MeshGpu& m, int first) {
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    const size_t base = static_cast<size_t>(first) * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + c * 16));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + 64));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + 80));
}

// With no camera the frame is cleared to black, so old contents do not show. Later cameras draw
// over the first one's picture.
void SceneRenderer::draw(Engine& e, int w, int h, RenderStats& stats) {
    const RenderModule* rm = e.module<RenderModule>();
    if (!ok() || !rm) return;
    const auto cams = rm->cameras();
    glViewport(0, 0, w, h);
    if (cams.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    bool first = true;
    for (Camera* c : cams) {
        drawCamera(e, *c, w, h, first, stats);
        first = false;
    }
}

// Works in two halves, timed apart: the CPU side fills the item, batch and particle lists, then
// the GL side uploads and draws them. The member vectors are cleared and refilled for each camera
// so that their memory is reused.
void SceneRenderer::drawCamera(Engine& e, Camera& cam, int w, int h, bool first, RenderStats& stats) {
    auto t0 = SteadyClock::now();
    RenderModule& rm = *e.module<RenderModule>();  // draw() checked it
    const QualityLevel& q = rm.appliedQuality();
    const RenderSettings& rs = rm.settings();
    const Vec3 camPos = cam.object().position();
    const Mat4 vp = cam.projectionMatrix() * cam.viewMatrix();
    Plane planes[6];
    frustumPlanes(vp, planes);
    // Rooms seen from here through their openings; without rooms everything counts as seen.
    const RoomGraph& graph = rm.roomGraph();
    const uint64_t graphVersion = rm.roomGraphVersion();
    // Bit i stands for room i. Without a graph every bit is set, and the room tests further down
    // are skipped. Otherwise this call also fills m_roomRects for seenOnScreen().
    const uint64_t seenRooms = graph.empty() ? ~uint64_t{0} : graph.visibleRooms(camPos, vp, &m_roomRects);
    stats.visibleRooms += std::popcount(
        seenRooms & (graph.rooms().size() >= 64 ? ~uint64_t{0} : (uint64_t{1} << graph.rooms().size()) - 1));

    // --- lights: directional first, then the strongest near the camera, up to the level's count
    struct LightPick {
        Light* light;
        // Decides which lights survive when there are more than the quality level allows.
        float score;
    };
    std::vector<LightPick> picks;
    for (Light* l : rm.lights()) {
        if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
        // A lamp in a room not seen lights nothing on screen but what its light would reach
        // through walls.
        if (!graph.empty() && l->type != LightType::Directional) {
            // A negative room means the light stands in none, and then it is kept.
            const int room = graph.roomAt(l->object().position());
            if (room >= 0 && !(seenRooms & (uint64_t{1} << room))) continue;
        }
        float score = l->intensity;
        if (l->type != LightType::Directional) {
            const float d = glm::length(l->object().position() - camPos);
            // A light whose reach is all outside the view lights nothing on screen.
            if (!sphereVisible(planes, l->object().position(), l->range)) continue;
            // Full intensity while the camera is within the light's range, falling with the
            // distance beyond it: intensity 2, range 10 and distance 14 give 2 / (1 + 4) = 0.4.
            score = l->intensity / (1 + std::max(0.0f, d - l->range));
        } else {
            // Lifts directional lights above lamps of any usual intensity.
            score += 1000;
        }
        picks.push_back({l, score});
    }
    std::sort(picks.begin(), picks.end(), [](const LightPick& a, const LightPick& b) { return a.score > b.score; });
    // The sorted position becomes the light's number, and so its bit in every mask below.
    const int lightCount = std::min({static_cast<int>(picks.size()), q.pixelLightCount, kMaxLights});
    // In the shader's form (see kSceneFragment): one formula for every kind of light.
    float lpos[kMaxLights * 4] = {}, lcol[kMaxLights * 4] = {}, ldir[kMaxLights * 3] = {}, lspot[kMaxLights * 2] = {};
    // The same lights in the skinned renderer's form.
    float skinPos[kMaxLights * 4] = {}, skinColor[kMaxLights * 4] = {}, skinDir[kMaxLights * 4] = {};
    for (int i = 0; i < lightCount; ++i) {
        const Light& l = *picks[static_cast<size_t>(i)].light;
        const Vec3 p = l.object().position(), f = glm::normalize(l.object().forward());
        const float k = l.intensity;
        const bool directional = l.type == LightType::Directional;
        // Keeps 1 / range² finite for a light with a range of 0.
        const float range = std::max(l.range, 1e-4f);
        // The cone's soft edge: from its half angle's cosine to a quarter of the way to straight on.
        const float cosHalf = std::cos(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
        // A 60 degree cone has cosHalf 0.866 and an edge of 0.0335, so light starts at the rim and
        // is full from a cosine of 0.9. The shader gets this as a scale of about 29.9 and an
        // offset of about -25.9.
        const float edge = 0.25f * (1 - cosHalf);
        const bool spot = l.type == LightType::Spot && edge > 0;
        // For a directional light xyz is the reversed shining direction and w is 0, which drops
        // the pixel's position from the formula. A 0 in the colour's w likewise turns fall-off
        // off.
        const float pv[4] = {directional ? -f.x : p.x, directional ? -f.y : p.y, directional ? -f.z : p.z,
                             directional ? 0.0f : 1.0f},
                    cv[4] = {l.color.r * k, l.color.g * k, l.color.b * k, directional ? 0.0f : 1 / (range * range)},
                    dv[3] = {f.x, f.y, f.z}, sv[2] = {spot ? 1 / edge : 0.0f, spot ? -cosHalf / edge : 1.0f};
        std::copy_n(pv, 4, lpos + i * 4);
        std::copy_n(cv, 4, lcol + i * 4);
        std::copy_n(dv, 3, ldir + i * 3);
        std::copy_n(sv, 2, lspot + i * 2);
        const float type = directional ? 0.0f : l.type == LightType::Point ? 1.0f : 2.0f;
        // This form keeps the plain range and the cone's cosine, and tells the kinds apart by the
        // type in w: 0 directional, 1 point, 2 spot and anything else.
        const float sp[4] = {p.x, p.y, p.z, type}, sc[4] = {cv[0], cv[1], cv[2], l.range},
                    sd[4] = {f.x, f.y, f.z, cosHalf};
        std::copy_n(sp, 4, skinPos + i * 4);
        std::copy_n(sc, 4, skinColor + i * 4);
        std::copy_n(sd, 4, skinDir + i * 4);
    }
    stats.lightsUsed = lightCount;
    uint32_t directional = 0;  // bit i: light i is directional
    for (int i = 0; i < lightCount; ++i)
        if (picks[static_cast<size_t>(i)].light->type == LightType::Directional) directional |= 1u << i;
    // Where each light reaches (directional: everywhere), to give each object only its own.
    // A lamp in a room lights what stands in that room: walls keep its light in.
    struct Reach {
        Vec3 pos;
        float range;
        bool everywhere;
        uint64_t room;  // 0: in no room
    } reach[kMaxLights];
    for (int i = 0; i < lightCount; ++i) {
        const Light& l = *picks[static_cast<size_t>(i)].light;
        const int room = graph.empty() ? -1 : graph.roomAt(l.object().position());
        reach[i] = {l.object().position(), l.range, l.type == LightType::Directional,
                    room < 0 ? 0 : uint64_t{1} << room};
    }

    // --- draw list: visible renderers with their material's batch key
    const float pixelsPerUnit = cam.projectionMatrix()[1][1] * static_cast<float>(h) * 0.5f;  // at distance 1
    m_items.clear();
    m_drawItems.clear();
    m_instances.clear();
    // Renderers come and go; forget the ones no longer drawn now and then.
    const std::vector<MeshRenderer*> renderers = rm.renderers();
    // The limit leaves room for change: with 100 renderers the map is emptied once it passes 264
    // entries. A pointer reused by a new renderer does no harm, since an entry counts only while
    // mesh, placement and graph version all match.
    if (m_roomsOf.size() > 2 * renderers.size() + 64) m_roomsOf.clear();
    const std::shared_ptr<Material> fallback = std::make_shared<Material>();
    std::vector<size_t> transparentIdx;
    for (MeshRenderer* r : renderers) {
        if (!r->isActiveAndEnabled() || !r->hasMesh()) continue;
        // Comes before the mesh lookup and the culling, so figures the skinned renderer takes
        // never enter the batches or the counts here.
        if (m_skinned->take(*r)) continue;  // bent by its bones: drawn in the colour pass below
        const int mesh = meshIndex(r->mesh);
        if (mesh < 0) continue;
        const MeshGpu& g = m_meshes[static_cast<size_t>(mesh)];
        const SceneObject& o = r->object();
        const Vec3 pos = o.position(), scale = o.lossyScale();
        const Quat rot = o.rotation();
        // The largest axis, so the sphere still holds the mesh when it is stretched unevenly;
        // abs() covers mirrored objects.
        const float maxScale = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        const Vec3 centre = pos + rot * (g.boundsCentre * scale);
        if (!sphereVisible(planes, centre, g.boundsRadius * maxScale)) {
            ++stats.culledRenderers;
            continue;
        }
        uint64_t objectRooms = 0;
        if (!graph.empty()) {
            RoomsOf& known = m_roomsOf[r];
            if (known.graphVersion != graphVersion || known.mesh != mesh || known.pos != pos || known.rot != rot ||
                known.scale != scale) {
                const glm::mat3 m = glm::mat3_cast(rot);
                // Half size of the upright box around the turned one: each rotated axis adds its
                // absolute share. Halves of (2, 1, 1) turned 90 degrees about y become (1, 1, 2).
                const Vec3 h = glm::abs(m[0]) * std::abs(g.boundsHalf.x * scale.x) +
                               glm::abs(m[1]) * std::abs(g.boundsHalf.y * scale.y) +
                               glm::abs(m[2]) * std::abs(g.boundsHalf.z * scale.z);
                // Stored with everything it was worked out from, so an object standing still costs
                // one comparison per frame.
                known = {pos, scale, rot, mesh, graphVersion, h, graph.roomsTouching({centre - h, centre + h})};
            }
            const Vec3 half = known.half;
            objectRooms = known.rooms;
            // In no room at all (far scenery): always drawn. Otherwise only where one of its rooms
            // is seen on screen (a room seen through a window is seen only in the window).
            if (known.rooms &&
                !seenOnScreen(known.rooms & seenRooms, RoomGraph::screenRect({centre - half, centre + half}, vp))) {
                ++stats.culledRenderers;
                ++stats.roomCulledRenderers;
                continue;
            }
        }
        ++stats.visibleRenderers;
        std::shared_ptr<Material> mat = r->sharedMaterial(0);
        if (!mat) mat = fallback;
        const GLuint tex = mat->mainTexture.empty() ? m_textures.white() : m_textures.get("textures", mat->mainTexture);
        const bool unlit = mat->shader.find("Unlit") != std::string::npos;
        const bool transparent = mat->isTransparent();
        Mat4 model = glm::mat4_cast(rot);
        // Scaling the rotation's columns and then setting the fourth one gives translation *
        // rotation * scale without two matrix products.
        model[0] *= scale.x;
        model[1] *= scale.y;
        model[2] *= scale.z;
        model[3] = Vec4(pos, 1);
        Instance inst;
        std::copy_n(&model[0][0], 16, inst.model);
        const float col[4] = {mat->color.r, mat->color.g, mat->color.b, mat->color.a};
        std::copy_n(col, 4, inst.color);
        // Tiled texture coordinates are in metres, so a tile of 2 metres scales them by 0.5 and
        // the texture repeats every 2 metres.
        const float tile = mat->tileMetres > 0 ? 1 / mat->tileMetres : 1;
        const bool tiled = mat->tileMetres > 0 && !mat->mainTexture.empty();
        const float st[4] = {mat->textureScale.x * tile, mat->textureScale.y * tile, mat->textureOffset.x,
                             mat->textureOffset.y};
        std::copy_n(st, 4, inst.uvst);
        // Far and small objects draw a coarser level of their mesh, never off by more than a
        // fraction of a pixel.
        const float dist = glm::length(centre - camPos);
        // Measured to the near side of the bounding sphere, where errors look largest. The near
        // plane is the floor, so a camera inside the sphere gives no zero or negative distance.
        const float nearest = std::max(dist - g.boundsRadius * maxScale, cam.nearClip);
        // The level's error is in mesh units, hence maxScale. With pixelsPerUnit 900, scale 1 and
        // nearest 18, an error of 0.005 is 0.25 pixels and passes.
        const int lod = pickMeshLod(g.lods, pixelsPerUnit * maxScale / nearest, kMaxLodErrorPixels);
        const bool occluder = pixelsPerUnit * g.boundsRadius * maxScale / nearest >= kOccluderPixels;
        // The strongest lights whose reach touches its bounding sphere, at most kObjectLights.
        // Lights out of its reach could be given to it too without changing a pixel (their light
        // is zero there): batches may share a light set through them.
        uint32_t lightMask = 0, outOfReach = 0;
        const float radius = g.boundsRadius * maxScale;
        // Lights run from strongest to weakest, so the first four that qualify are the best ones.
        // A light skipped for being the fifth or in another room is not added to outOfReach: it
        // would change pixels if a batch brought it in.
        for (int i = 0, lights = 0; i < lightCount && !unlit; ++i) {
            const Reach& rc = reach[i];
            if (!rc.everywhere && glm::length(rc.pos - centre) >= rc.range + radius) {
                outOfReach |= 1u << i;
                continue;
            }
            if (lights == kObjectLights || (!rc.everywhere && rc.room && objectRooms && !(rc.room & objectRooms)))
                continue;
            lightMask |= 1u << i;
            ++lights;
        }
        // Transparency takes the top bit, above tiling, lighting kind and texture, so sorting by
        // key puts opaque items first. The texture name needs only the low 32 bits and cannot run
        // into the flags.
        const uint64_t key = (static_cast<uint64_t>(transparent) << 63) | (static_cast<uint64_t>(tiled) << 62) |
                             (static_cast<uint64_t>(unlit) << 61) | static_cast<uint64_t>(tex);
        const uint64_t meshKey = (static_cast<uint64_t>(mesh) << 8) | static_cast<uint64_t>(lod);
        // The three lists are filled together and share one index; the order from batchDraws()
        // refers to it. A renderer must add to all of them or to none.
        m_items.push_back({mesh, lod, tex, unlit, tiled});
        m_drawItems.push_back(
            {key, meshKey, dist, transparent, lightMask, unlit ? ~0u : lightMask | outOfReach, occluder});
        m_instances.push_back(inst);
    }
    batchDraws(m_drawItems, kBatchBudget, kObjectLights, m_draws);
    const std::vector<uint32_t>& order = m_draws.order;
    m_sorted.resize(order.size());
    // Puts the instances in draw order, so each run is one unbroken stretch of the buffer given by
    // first and count.
    for (size_t i = 0; i < order.size(); ++i) m_sorted[i] = m_instances[order[i]];
    m_batches.clear();
    for (const DrawRun& run : m_draws.runs) {
        // A run's first item speaks for the whole run, while its light set comes from the run
        // itself, because batches may share one.
        const Item& it = m_items[order[static_cast<size_t>(run.first)]];
        m_batches.push_back(
            {it.mesh, it.lod, it.texture, it.unlit, run.lightMask, it.tiled, run.occluder, run.first, run.count});
    }
    const size_t firstTransparentBatch = m_draws.firstTransparent;

    // Particles as camera-facing quads.
    m_particleVerts.clear();
    // The camera's own axes, so the quads lie parallel to the screen.
    const Vec3 right = cam.object().rotation() * Vec3(1, 0, 0), up = cam.object().rotation() * Vec3(0, 1, 0);
    for (const auto& ref : rm.emitters()) {
        if (!ref) continue;
        for (const Particle& p : ref->particles()) {
            const float h = p.size * 0.5f;
            // A corner is 1.41 times the half size away from the centre, so 1.5 covers the whole
            // quad.
            if (!sphereVisible(planes, p.position, h * 1.5f)) continue;
            // Alpha falls in a straight line over the lifetime: at age 1 of 4 it is 0.75. Without
            // a lifetime there is no fade and no division by zero.
            const float fade = p.lifetime > 0 ? std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            const Vec3 c[4] = {p.position - right * h - up * h, p.position + right * h - up * h,
                               p.position + right * h + up * h, p.position - right * h + up * h};
            const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k : {0, 1, 2, 0, 2, 3})
                m_particleVerts.insert(m_particleVerts.end(), {c[k].x, c[k].y, c[k].z, uv[k].x, uv[k].y, p.color.r,
                                                               p.color.g, p.color.b, p.color.a * fade});
        }
    }
    stats.buildMs += msSince(t0);

    // --- GL
    t0 = SteadyClock::now();
    glViewport(0, 0, w, h);
    const Color bg = cam.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    // Has to come before glClear(), which leaves the depth buffer alone while depth writes are
    // off.
    glDepthMask(GL_TRUE);
    glClear(first ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Equal depth has to pass, or everything laid down in the depth pass would fail its own test
    // when drawn in colour.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // our meshes wind counter-clockwise in a left-handed world
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    const FogSettings& fog = rs.fog;
    // Moves the mode up by one so that 0 can mean no fog, as the shaders expect.
    const int fogMode = (!fog.enabled || q.fog == FogQuality::Off) ? 0 : static_cast<int>(fog.mode) + 1;
    glActiveTexture(GL_TEXTURE0);
    // Each variant a batch needs gets this camera's uniforms the first time it is used.
    ++m_cameraDraws;
    const int fogKey = (fogMode << 4) | (q.fog == FogQuality::Vertex && fogMode ? 64 : 0);
    GLuint usedProgram = 0;
    // Makes the batch's program current and sends only the uniforms that changed. It returns false
    // when that variant did not build, and the batch is then skipped.
    auto use = [&](const Batch& bt) {
        const bool textured = bt.texture != m_textures.white();
        const int lights = std::popcount(bt.lightMask);
        // mask & (~mask + 1) keeps only the lowest set bit, the first light the shader gets. With
        // mask 0110 and directional 0010 that is 0010, so the cheaper directional term is compiled
        // in for it.
        const bool sunFirst = bt.lightMask & directional & (~bt.lightMask + 1);  // its first light
        const int key = fogKey | (textured ? 128 : 0) | (bt.tiled ? 512 : 0) | (sunFirst ? 1024 : 0) |
                        (bt.unlit ? 0 : 256 | lights);
        Variant& v = variant(key);
        if (v.id != usedProgram) glUseProgram(usedProgram = v.id);
        if (!v.id) return false;
        // The stamp tells whether this program already has the current camera's values; another
        // camera or frame has another number.
        if (v.stamp != m_cameraDraws) {
            v.stamp = m_cameraDraws;
            glUniformMatrix4fv(v.u.viewProj, 1, GL_FALSE, &vp[0][0]);
            glUniform3f(v.u.camPos, camPos.x, camPos.y, camPos.z);
            glUniform3f(v.u.ambient, rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
            glUniform3f(v.u.fogParams, fog.start, fog.end, fog.density);
            glUniform3f(v.u.fogColor, fog.color.r, fog.color.g, fog.color.b);
            glUniform1i(v.u.tex, 0);
            v.lightMask = ~0u;  // not yet given any
        }
        if (bt.unlit || lights == 0 || v.lightMask == bt.lightMask) return true;
        // This batch's lights, in the frame's order.
        v.lightMask = bt.lightMask;
        // Room for kObjectLights only, so no batch mask may have more bits than that; batchDraws()
        // is given the same limit.
        float p[kObjectLights * 4], c[kObjectLights * 4], d[kObjectLights * 3], sp[kObjectLights * 2];
        for (int i = 0, k = 0; i < kMaxLights; ++i) {
            if (!(bt.lightMask >> i & 1)) continue;
            std::copy_n(lpos + i * 4, 4, p + k * 4);
            std::copy_n(lcol + i * 4, 4, c + k * 4);
            std::copy_n(ldir + i * 3, 3, d + k * 3);
            std::copy_n(lspot + i * 2, 2, sp + k * 2);
            ++k;
        }
        glUniform4fv(v.u.lightPos, lights, p);
        glUniform4fv(v.u.lightColor, lights, c);
        glUniform3fv(v.u.lightDir, lights, d);
        glUniform2fv(v.u.lightSpot, lights, sp);
        return true;
    };

    // One upload serves both the depth and the colour pass; batches pick their part through
    // bindInstances().
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_sorted.size() * sizeof(Instance)), m_sorted.data(),
                 GL_STREAM_DRAW);
    // Depth first, colour masked, with the plainest program: then each pixel of opaque geometry
    // is lit and textured once, however many surfaces lie behind it. Only what is big on screen:
    // small objects hide little and write their depth as they are drawn in colour.
    bool depthPass = false;
    // Transparent batches take no part, as their depth would hide what should show through them.
    if (firstTransparentBatch > 0) {
        Variant& depthOnly = variant(0);
        if (depthOnly.id) {
            depthPass = true;
            glUseProgram(depthOnly.id);
            glUniformMatrix4fv(depthOnly.u.viewProj, 1, GL_FALSE, &vp[0][0]);
            depthOnly.stamp = 0;  // its other uniforms are set when a batch draws with it
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            for (size_t b = 0; b < firstTransparentBatch; ++b) {
                const Batch& bt = m_batches[b];
                if (!bt.occluder) continue;
                const MeshGpu& g = m_meshes[static_cast<size_t>(bt.mesh)];
                bindInstances(g, bt.first);
                const MeshGpu::Level& lv = g.levels[static_cast<size_t>(bt.lod)];
                glDrawElementsInstanced(GL_TRIANGLES, lv.indexCount, GL_UNSIGNED_INT,
                                        reinterpret_cast<void*>(lv.offset), bt.count);
            }
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // The depth program is still bound, so the record is reset and use() binds again.
            usedProgram = 0;
        }
    }
    GLuint boundTex = 0;
    const SkinnedFrame skinnedFrame{vp,
                                    camPos,
                                    Vec3(rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b),
                                    skinPos,
                                    skinColor,
                                    skinDir,
                                    lightCount,
                                    fogMode,
                                    Vec3(fog.start, fog.end, fog.density),
                                    Vec3(fog.color.r, fog.color.g, fog.color.b)};
    bool depthWrite = true;
    // Runs one step past the last batch, so the skinned figures are drawn even when there are no
    // transparent batches or no batches at all.
    for (size_t b = 0; b <= m_batches.size(); ++b) {
        if (b == firstTransparentBatch) {
            // Skinned figures are opaque: drawn after the other opaque batches, writing depth.
            if (!depthWrite) glDepthMask((depthWrite = true) ? GL_TRUE : GL_FALSE);
            m_skinned->draw(skinnedFrame, stats);
            // The skinned renderer may leave its own program bound, so the next batch must bind
            // afresh.
            usedProgram = 0;
        }
        if (b == m_batches.size()) break;
        // Depth already laid down for this batch: only test it.
        if (b < firstTransparentBatch && depthWrite == (depthPass && m_batches[b].occluder))
            glDepthMask((depthWrite = !depthWrite) ? GL_TRUE : GL_FALSE);
        // Set once, at the first transparent batch. Panes are still tested against the opaque
        // depth but do not write their own, so one behind another is not cut away.
        if (b == firstTransparentBatch) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);  // panes are seen from both sides
        }
        const Batch& bt = m_batches[b];
        if (!use(bt)) continue;
        if (bt.texture != boundTex) glBindTexture(GL_TEXTURE_2D, boundTex = bt.texture);
        const MeshGpu& g = m_meshes[static_cast<size_t>(bt.mesh)];
        bindInstances(g, bt.first);
        const MeshGpu::Level& lv = g.levels[static_cast<size_t>(bt.lod)];
        glDrawElementsInstanced(GL_TRIANGLES, lv.indexCount, GL_UNSIGNED_INT, reinterpret_cast<void*>(lv.offset),
                                bt.count);
        ++stats.drawCalls;
        stats.sceneTriangles += lv.indexCount / 3 * bt.count;
    }
    glBindVertexArray(0);

    if (!m_particleVerts.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Particles test depth without writing it, so overlapping ones blend and do not cut each
        // other out. The state is set again here because there may have been no transparent batch
        // to set it.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(m_particleProgram);
        glUniformMatrix4fv(pu.viewProj, 1, GL_FALSE, &vp[0][0]);
        glUniform3f(pu.camPos, camPos.x, camPos.y, camPos.z);
        glUniform1i(pu.fogMode, fogMode);
        glUniform3f(pu.fogParams, fog.start, fog.end, fog.density);
        glUniform3f(pu.fogColor, fog.color.r, fog.color.g, fog.color.b);
        glBindVertexArray(m_particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_particleVerts.size() * sizeof(float)),
                     m_particleVerts.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_particleVerts.size() / 9));
        ++stats.drawCalls;
        glBindVertexArray(0);
    }
    // Leaves depth writes on and the rest off, so whatever draws next does not inherit the state
    // of the last pass.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    stats.submitMs += msSince(t0);
}

}  // namespace eng
