/*
 * Builds a small set of named meshes in code and hands out pointers to them. The generators append
 * vertices and triangles to a MeshData and offset their indices by the vertex count found at
 * entry, so several can write into one mesh. make() picks the generators for a name, then measures
 * the bounds over the finished vertices. primitiveMesh() runs make() for the listed names on the
 * first lookup and afterwards only searches the finished table.
 */
#include "engine/primitives.h"

#include <cmath>
#include <map>
#include <string>

namespace eng {

namespace {

// Adds four vertices of its own, so neighbouring faces share none and keep their flat normals.
// With four vertices already in the mesh, base is 4 and the two triangles are 4-5-6 and 4-6-7.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // a-b-c-d counter-clockwise seen from the side `n` points to.
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (const Vec3& p : {a, b, c, d}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// An axis-aligned box from min to max, faces outward.
void box(MeshData& m, Vec3 lo, Vec3 hi) {
    quad(m, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});   // +Z
    quad(m, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {0, 0, -1});  // -Z
    quad(m, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {1, 0, 0});   // +X
    quad(m, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0});  // -X
    quad(m, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 1, 0});   // +Y
    quad(m, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});  // -Y
}

// A surface of revolution around Y: profile points (radius, y) from bottom to top.
void lathe(MeshData& m, const std::vector<Vec2>& profile, const std::vector<Vec2>& profileNormals, int segments) {
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const uint32_t rings = static_cast<uint32_t>(profile.size());
    // Runs one past the last segment: the closing column repeats the positions of the first but
    // carries u = 1, so the texture does not run backwards across the seam. 24 segments give 25
    // columns.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float cx = std::sin(a), cz = std::cos(a);
        for (uint32_t r = 0; r < rings; ++r) {
            m.positions.push_back({profile[r].x * cx, profile[r].y, profile[r].x * cz});
            m.normals.push_back(
                glm::normalize(Vec3(profileNormals[r].x * cx, profileNormals[r].y, profileNormals[r].x * cz)));
            // v follows the ring index, not the distance along the profile. The division needs a
            // profile of at least two points.
            m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                             static_cast<float>(r) / static_cast<float>(rings - 1)});
        }
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
        for (uint32_t r = 0; r + 1 < rings; ++r) {
            // Vertices lie column by column, so ring r of column s is at base + s * rings + r.
            // With two rings, column 3 starts at base + 6 and column 4 at base + 8.
            const uint32_t i0 = base + s * rings + r, i1 = base + (s + 1) * rings + r;
            m.indices.insert(m.indices.end(), {i0, i0 + 1, i1, i1, i0 + 1, i1 + 1});
        }
}

void disc(MeshData& m, float y, float radius, bool up, int segments) {
    const uint32_t centre = static_cast<uint32_t>(m.positions.size());
    const Vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.positions.push_back({radius * std::sin(a), y, radius * std::cos(a)});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        const uint32_t a = centre + 1 + s, b = a + 1;
        // The rim runs from +Z towards +X, which is counter-clockwise seen from above; a disc
        // facing down swaps a and b to keep its front on the outside.
        if (up)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}

// Appends to the profile, so the bottom half must be added before the top half to keep the
// bottom-to-top order lathe() expects. Both halves include their widest point; in the capsule
// those two points, at y -0.5 and 0.5, span the straight side.
void hemisphereProfile(std::vector<Vec2>& p, std::vector<Vec2>& n, float r, float cy, bool top, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float ang = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;  // bottom: -90..0, top: 0..90 degrees
        p.push_back({r * std::cos(ang), cy + r * std::sin(ang)});
        n.push_back({std::cos(ang), std::sin(ang)});
    }
}

MeshData make(std::string_view name) {
    MeshData m;
    constexpr int kSeg = 24;
    if (name == "box") {
        box(m, Vec3(-0.5f), Vec3(0.5f));
    } else if (name == "plane") {
        quad(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0});
    } else if (name == "cylinder") {
        lathe(m, {{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, kSeg);
        disc(m, 1, 0.5f, true, kSeg);
        disc(m, -1, 0.5f, false, kSeg);
    } else if (name == "sphere") {
        std::vector<Vec2> p, n;
        for (int i = 0; i <= 12; ++i) {
            const float ang = -kPi / 2 + kPi * static_cast<float>(i) / 12.0f;
            p.push_back({0.5f * std::cos(ang), 0.5f * std::sin(ang)});
            n.push_back({std::cos(ang), std::sin(ang)});
        }
        lathe(m, p, n, kSeg);
    } else if (name == "capsule") {
        std::vector<Vec2> p, n;
        hemisphereProfile(p, n, 0.5f, -0.5f, false, 6);
        hemisphereProfile(p, n, 0.5f, 0.5f, true, 6);
        lathe(m, p, n, kSeg);
    } else if (name == "stairs") {
        constexpr int kSteps = 8;
        // Each step is a box from the floor to its own height and from its front edge to the back.
        // Step 0 starts at z -0.5 and is 0.125 high; step 7 starts at z 0.375 and reaches y 0.5.
        for (int i = 0; i < kSteps; ++i) {
            const float z0 = -0.5f + static_cast<float>(i) / kSteps;
            const float top = -0.5f + static_cast<float>(i + 1) / kSteps;
            box(m, {-0.5f, -0.5f, z0}, {0.5f, top, 0.5f});
        }
    } else {
        // An unknown name gives an empty mesh and skips the bounds, which have no vertex to
        // measure.
        return m;
    }
    m.boundsMin = Vec3(1e9f);
    m.boundsMax = Vec3(-1e9f);
    for (const Vec3& p : m.positions) {
        m.boundsMin = glm::min(m.boundsMin, p);
        m.boundsMax = glm::max(m.boundsMax, p);
    }
    return m;
}

}  // namespace

// These names must match the branches in make(): one listed only here would yield an empty mesh
// instead of null.
const std::vector<std::string_view>& primitiveNames() {
    static const std::vector<std::string_view> names = {"box", "plane", "cylinder", "sphere", "capsule", "stairs"};
    return names;
}

const MeshData* primitiveMesh(std::string_view name) {
    // Built once on first use and never changed afterwards.
    static const std::map<std::string, MeshData, std::less<>> meshes = [] {
        std::map<std::string, MeshData, std::less<>> all;
        for (std::string_view n : primitiveNames()) all.emplace(std::string(n), make(n));
        return all;
    }();
    // std::less<> lets the map be searched by string_view without building a string. The map is
    // static and const, so the returned pointer stays valid until static objects are destroyed.
    auto it = meshes.find(name);
    return it == meshes.end() ? nullptr : &it->second;
}

}  // namespace eng
