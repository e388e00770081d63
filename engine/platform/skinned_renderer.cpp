/*
 * Bends meshes that carry bones on the GPU and draws them with up to four lights and the frame's
 * fog. take() sorts such meshes out and queues their renderers; draw() then culls each one, fills
 * a bone palette, picks lights and issues one draw call per renderer, and empties the queue. Both
 * go through mesh(), which uploads a mesh on first use, while program() compiles a shader for each
 * mix of light count, fog mode and unlit flag. Meshes and programs stay cached by key until the
 * destructor, so a GL context must be current in all of these.
 */
#include "skinned_renderer.h"

#include <algorithm>
#include <bit>

#include "engine/mesh_file.h"
#include "engine/mesh_renderer.h"
#include "engine/object.h"
#include "engine/skeleton.h"

namespace eng {

namespace {

// Tied to the ivec4 u_lightIdx in the shader and to the four arguments of glUniform4i in draw(); a
// larger number needs both widened. It must also stay below 16, as program() keeps the light count
// in the low four bits of its key.
constexpr int kObjectLights = 4;

// The vertex is the weighted sum of its bones' matrices applied to it (each maps the mesh's own
// coordinates to the world); the normal goes through the same blend with the scale divided out.
const char* kSkinnedVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_bones;
layout(location = 4) in vec4 a_weights;
uniform mat4 u_viewProj;
uniform mat4 u_bones[BONES];
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
void main() {
    mat4 m = u_bones[int(a_bones.x)] * a_weights.x + u_bones[int(a_bones.y)] * a_weights.y +
             u_bones[int(a_bones.z)] * a_weights.z + u_bones[int(a_bones.w)] * a_weights.w;
    vec4 world = m * vec4(a_pos, 1.0);
    vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
    v_normal = mat3(m) * (a_normal / max(s2, vec3(1e-8)));
    v_world = world.xyz;
    v_color = a_color;
    gl_Position = u_viewProj * world;
}
)";

// LIGHTS, FOG_MODE and UNLIT come from the defines that program() puts in front. Point and spot
// light falls off as (1 - (d/range)²)², so at half the range 0.75² = 0.5625 is left and at the
// full range nothing. A spot fades in from the cone's edge to a quarter of the way towards its
// axis, measured in cosines. Back faces flip the normal, so thin cloth is lit on both sides.
// Linear fog with no span becomes a hard step at the start distance.
const char* kSkinnedFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
uniform vec3 u_camPos;
uniform vec3 u_ambient;
uniform vec4 u_tint;
uniform vec4 u_lightPos[8];    // xyz position, w type (0 directional, 1 point, 2 spot)
uniform vec4 u_lightColor[8];  // rgb colour × intensity, w range
uniform vec4 u_lightDir[8];    // xyz direction, w cosine of the cone's half angle
uniform ivec4 u_lightIdx;      // which of the frame's lights reach this mesh
uniform vec3 u_fogParams;      // start, end, density
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    vec4 base = v_color * u_tint;
#if UNLIT
    vec3 rgb = base.rgb;
#else
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 sum = u_ambient;
    for (int k = 0; k < LIGHTS; ++k) {
        int i = u_lightIdx[k];
        vec3 l;
        float att = 1.0;
        if (u_lightPos[i].w < 0.5) {
            l = -u_lightDir[i].xyz;
        } else {
            vec3 d = u_lightPos[i].xyz - v_world;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float r = dist / max(u_lightColor[i].w, 1e-4);
            att = clamp(1.0 - r * r, 0.0, 1.0);
            att *= att;
            if (u_lightPos[i].w > 1.5) {
                float c = dot(-l, u_lightDir[i].xyz);
                att *= smoothstep(u_lightDir[i].w, mix(u_lightDir[i].w, 1.0, 0.25), c);
            }
        }
        sum += u_lightColor[i].rgb * (max(dot(n, l), 0.0) * att);
    }
    vec3 rgb = base.rgb * sum;
#endif
    float d = length(v_world - u_camPos);
#if FOG_MODE == 1
    float span = u_fogParams.y - u_fogParams.x;
    float vis = span > 0.0 ? clamp((u_fogParams.y - d) / span, 0.0, 1.0) : (d < u_fogParams.x ? 1.0 : 0.0);
    rgb = mix(u_fogColor, rgb, vis);
#elif FOG_MODE == 2
    rgb = mix(u_fogColor, rgb, exp(-u_fogParams.z * d));
#elif FOG_MODE == 3
    float k2 = u_fogParams.z * d;
    rgb = mix(u_fogColor, rgb, exp(-k2 * k2));
#endif
    o_color = vec4(rgb, base.a);
}
)";

// Takes the six clip planes straight from the matrix: its last row plus or minus each of the first
// three. The planes are not normalised, so the radius is multiplied by the normal's length
// instead. A sphere is rejected when it lies wholly behind one plane; one just outside a corner of
// the view may still pass, which costs a draw but loses nothing visible.
bool sphereInView(const Mat4& vp, const Vec3& c, float r) {
    auto row = [&](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
    const Vec4 r3 = row(3);
    for (int i = 0; i < 3; ++i)
        for (float s : {1.0f, -1.0f}) {
            const Vec4 p = r3 + s * row(i);
            if (glm::dot(Vec3(p), c) + p.w < -r * glm::length(Vec3(p))) return false;
        }
    return true;
}

}  // namespace

SkinnedRenderer::SkinnedRenderer(bool gles, gl::TextureCache& textures) : m_gles(gles), m_textures(textures) {}

SkinnedRenderer::~SkinnedRenderer() {
    for (auto& [name, g] : m_meshes) {
        // Names that turned out to be no skinned mesh are cached with vao 0 and own no buffers.
        if (!g.vao) continue;
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    for (auto& [key, p] : m_programs)
        if (p.id) glDeleteProgram(p.id);
}

const SkinnedRenderer::MeshGpu* SkinnedRenderer::mesh(const std::string& name) {
    if (auto it = m_meshes.find(name); it != m_meshes.end()) return it->second.vao ? &it->second : nullptr;
    // The empty entry goes in before the checks, so each early return below leaves it behind as a
    // cached "no" and the mesh file is not looked up again every frame. Map nodes do not move, so
    // pointers handed out earlier survive this insert.
    MeshGpu& g = m_meshes[name];
    if (MeshRenderer::isPrimitive(name)) return nullptr;
    const MeshData* md = findMesh(m_textures.contentRoot(), name);
    if (!md || md->boneNames.empty() || md->indices.empty()) return nullptr;
    // Position, normal, then colour, bone indices and weights as four bytes each.
    constexpr size_t kFloats = 9;
    // Nine floats make 36 bytes: position at 0, normal at 12, then the packed colour, bone indices
    // and weights at 24, 28 and 32. The attribute pointers below must follow any change to this
    // order.
    constexpr GLsizei kStride = kFloats * sizeof(float);
    std::vector<float> verts;
    verts.reserve(md->positions.size() * kFloats);
    for (size_t i = 0; i < md->positions.size(); ++i) {
        const Vec3 p = md->positions[i], n = md->normals[i];
        const uint32_t c = i < md->colors.size() ? md->colors[i] : kWhiteVertex;
        // The bit casts carry the four packed bytes through the float array unchanged; a numeric
        // conversion would destroy them.
        verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, std::bit_cast<float>(c),
                                   std::bit_cast<float>(md->boneIndices[i]), std::bit_cast<float>(md->boneWeights[i])});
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
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(24));
    glEnableVertexAttribArray(3);
    // Not normalised, so a byte of 7 arrives as 7.0 and the shader can index u_bones with it.
    // Colours and weights are normalised, so there 255 arrives as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_FALSE, kStride, reinterpret_cast<void*>(28));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(32));
    glGenBuffers(1, &g.ibo);
    // The vertex array records this binding, so it has to be unbound before the index buffer could
    // be; draw() then binds the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(md->indices.size() * sizeof(uint32_t)),
                 md->indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(md->indices.size());
    g.boundsCentre = (md->boundsMin + md->boundsMax) * 0.5f;
    // Half the box's diagonal, so the sphere holds every corner: a box of 2 × 2 × 1 has a diagonal
    // of 3 and a radius of 1.5.
    g.boundsRadius = glm::length(md->boundsMax - md->boundsMin) * 0.5f;
    return &g;
}

SkinnedRenderer::Program& SkinnedRenderer::program(int lights, int fogMode, bool unlit) {
    // Light count in bits 0-3, fog mode in bits 4-5, unlit in bit 6: two lights with fog mode 3
    // give 2 + 48 = 50.
    const int key = lights | (fogMode << 4) | (unlit ? 64 : 0);
    if (auto it = m_programs.find(key); it != m_programs.end()) return it->second;
    const std::string defines = "#define BONES " + std::to_string(kMaxMeshBones) + "\n#define LIGHTS " +
                                std::to_string(lights) + "\n#define FOG_MODE " + std::to_string(fogMode) +
                                "\n#define UNLIT " + std::to_string(unlit) + "\n";
    Program p;
    p.id = gl::makeProgram("skinned", m_gles, (defines + kSkinnedVertex).c_str(), (defines + kSkinnedFragment).c_str());
    // Uniforms a variant does not use, such as the lights when unlit, get location -1, which
    // glUniform calls silently ignore. That lets draw() set the same list for every variant.
    auto loc = [&](const char* n) { return p.id ? glGetUniformLocation(p.id, n) : -1; };
    p.viewProj = loc("u_viewProj");
    p.bones = loc("u_bones");
    p.camPos = loc("u_camPos");
    p.ambient = loc("u_ambient");
    p.lightPos = loc("u_lightPos");
    p.lightColor = loc("u_lightColor");
    p.lightDir = loc("u_lightDir");
    p.lightIdx = loc("u_lightIdx");
    p.fogParams = loc("u_fogParams");
    p.fogColor = loc("u_fogColor");
    p.tint = loc("u_tint");
    // A program with id 0 is cached too, so it is not compiled again each frame; draw() skips it.
    return m_programs.emplace(key, p).first->second;
}

// Keeps a bare pointer, so the renderer must stay alive and keep its mesh name until draw(), which
// uses the result of mesh() without testing it again.
bool SkinnedRenderer::take(MeshRenderer& r) {
    if (!mesh(r.mesh)) return false;
    m_taken.push_back(&r);
    return true;
}

void SkinnedRenderer::draw(const SkinnedFrame& f, RenderStats& stats) {
    for (MeshRenderer* r : m_taken) {
        const MeshGpu* g = mesh(r->mesh);
        SceneObject& o = r->object();
        Skin* skin = o.getComponent<Skin>();
        // Her bones stay within about her own size of the body (a reaching arm, a fall).
        const Vec3 scale = o.lossyScale();
        const float radius = g->boundsRadius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        const Vec3 centre = o.localToWorld() * Vec4(g->boundsCentre, 1);
        // The margin of 1.5 is for culling alone; the light test below uses the plain radius.
        if (!sphereInView(f.viewProj, centre, radius * 1.5f)) {
            ++stats.culledRenderers;
            continue;
        }
        ++stats.visibleRenderers;
        m_boneScratch.assign(size_t{kMaxMeshBones} * 16, 0.0f);
        const Mat4 self = o.localToWorld();
        const std::vector<Mat4>* bones = skin ? &skin->boneMatrices() : nullptr;
        for (size_t b = 0; b < kMaxMeshBones; ++b) {
            // Slots without a bone matrix get the object's own transform, so a mesh with no Skin
            // still stands where its object is. All slots are filled and uploaded because the
            // program is shared, and would otherwise keep the bones of the mesh drawn before.
            const Mat4& m = bones && b < bones->size() ? (*bones)[b] : self;
            std::copy_n(&m[0][0], 16, m_boneScratch.data() + b * 16);
        }
        // The strongest lights whose reach touches it (they come strongest first).
        int idx[kObjectLights] = {0, 0, 0, 0};
        int lights = 0;
        for (int i = 0; i < f.lightCount && lights < kObjectLights; ++i) {
            const float* p = f.lightPos + i * 4;
            const bool directional = p[3] < 0.5f;
            // For a range of 5 and a radius of 1 the light is dropped from a distance of 6 on,
            // where its falloff has reached zero at the sphere.
            if (!directional && glm::length(Vec3(p[0], p[1], p[2]) - centre) >= f.lightColor[i * 4 + 3] + radius)
                continue;
            idx[lights++] = i;
        }
        const std::shared_ptr<Material> mat = r->sharedMaterial(0);
        const Color tint = mat ? mat->color : Color{1, 1, 1, 1};
        const bool unlit = mat && mat->shader.find("Unlit") != std::string::npos;
        // Unlit materials ask for zero lights, so they share one program per fog mode however many
        // lights reach them.
        Program& p = program(unlit ? 0 : lights, f.fogMode, unlit);
        if (!p.id) continue;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &f.viewProj[0][0]);
        glUniformMatrix4fv(p.bones, static_cast<GLsizei>(kMaxMeshBones), GL_FALSE, m_boneScratch.data());
        glUniform3f(p.camPos, f.camPos.x, f.camPos.y, f.camPos.z);
        glUniform3f(p.ambient, f.ambient.x, f.ambient.y, f.ambient.z);
        glUniform4f(p.tint, tint.r, tint.g, tint.b, tint.a);
        // With no lights the array pointers may be null, as SkinnedFrame leaves them by default.
        if (f.lightCount > 0) {
            glUniform4fv(p.lightPos, f.lightCount, f.lightPos);
            glUniform4fv(p.lightColor, f.lightCount, f.lightColor);
            glUniform4fv(p.lightDir, f.lightCount, f.lightDir);
        }
        glUniform4i(p.lightIdx, idx[0], idx[1], idx[2], idx[3]);
        glUniform3f(p.fogParams, f.fogParams.x, f.fogParams.y, f.fogParams.z);
        glUniform3f(p.fogColor, f.fogColor.x, f.fogColor.y, f.fogColor.z);
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.sceneTriangles += g->indexCount / 3;
    }
    glBindVertexArray(0);
    m_taken.clear();
}

}  // namespace eng
