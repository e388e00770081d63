// meshbake: turns one OBJ model (with its MTL materials) into the engine's baked mesh file.
//
//   meshbake IN.obj OUT.mesh [--yaw DEG] [--triangles N] [--drop MAT,MAT...] [--cut X0,Y0,Z0,X1,Y1,Z1]
//            [--ao SHARE]
//
// The model is turned from OBJ's right-handed axes into the game's left-handed ones, turned
// about the vertical by --yaw (a multiple of 90), stretched to fill the unit box centred on the
// origin (so an object's scale is the size it is drawn at), coloured per vertex from its
// materials (the diffuse colour times the mean of the diffuse texture, if any), welded and
// simplified to at most N triangles, and reordered for the vertex cache. Fully see-through parts
// (dissolve under 0.5: glass) are left out, and so are the materials --drop names (a bed's
// mattress, drawn by the game's own box). --cut leaves out the triangles whose centre lies in a box
// given in the unit box's coordinates after the stretch (a car's bonnet, which the game opens as a
// part of its own); the stretch is the whole model's, so the cut changes no size. --ao bakes a cheap
// light term into the colours: darker within SHARE of its height above its foot, where
// it meets the floor, and on faces turned down, which the room's light hardly reaches. Prints one JSON line: the
// model's size in its own units after the turn, and the triangle counts before and after.
#include <meshoptimizer.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>

#include "engine/mesh_file.h"

namespace {

struct Vertex {
    float p[3];
    float n[3];
    uint32_t color;
};

// The mean colour of a texture (in 0..1), or white when it cannot be read.
std::array<float, 3> meanTexture(const std::string& path) {
    int w = 0, h = 0, c = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &c, 3);
    if (!px) return {1, 1, 1};
    double sum[3] = {0, 0, 0};
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) sum[k] += px[i * 3 + static_cast<size_t>(k)];
    stbi_image_free(px);
    if (n == 0) return {1, 1, 1};
    return {static_cast<float>(sum[0] / n / 255), static_cast<float>(sum[1] / n / 255),
            static_cast<float>(sum[2] / n / 255)};
}

uint32_t pack(const std::array<float, 3>& c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return b(c[0]) | (b(c[1]) << 8) | (b(c[2]) << 16) | (0xffu << 24);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: meshbake IN.obj OUT.mesh [--yaw DEG] [--triangles N]\n");
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    int yaw = 0;
    size_t maxTriangles = 4000;
    std::vector<std::string> dropped;
    std::vector<std::array<float, 6>> cuts;
    float aoBand = 0;  // the share of the height darkened toward the foot
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--yaw")
            yaw = std::stoi(argv[i + 1]);
        else if (k == "--triangles")
            maxTriangles = static_cast<size_t>(std::stoul(argv[i + 1]));
        else if (k == "--drop") {
            std::string list = argv[i + 1];
            for (size_t at = 0; at <= list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                if (comma > at) dropped.push_back(list.substr(at, comma - at));
                at = comma + 1;
            }
        } else if (k == "--ao") {
            aoBand = std::stof(argv[i + 1]);
        } else if (k == "--cut") {
            std::array<float, 6> c{};
            if (std::sscanf(argv[i + 1], "%f,%f,%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]) != 6) {
                std::fprintf(stderr, "meshbake: --cut wants six numbers X0,Y0,Z0,X1,Y1,Z1\n");
                return 2;
            }
            cuts.push_back(c);
        } else {
            std::fprintf(stderr, "meshbake: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (yaw % 90 != 0) {
        std::fprintf(stderr, "meshbake: --yaw must be a multiple of 90\n");
        return 2;
    }
    const std::string dir = in.substr(0, in.find_last_of('/') + 1);
    tinyobj::ObjReaderConfig cfg;
    cfg.mtl_search_path = dir;
    cfg.triangulate = true;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(in, cfg)) {
        std::fprintf(stderr, "meshbake: %s: %s\n", in.c_str(), reader.Error().c_str());
        return 1;
    }
    const tinyobj::attrib_t& a = reader.GetAttrib();
    const auto& materials = reader.GetMaterials();
    std::vector<uint32_t> colours;
    std::vector<bool> glass;
    for (const tinyobj::material_t& m : materials) {
        std::array<float, 3> c = {m.diffuse[0], m.diffuse[1], m.diffuse[2]};
        if (!m.diffuse_texname.empty()) {
            const std::array<float, 3> t = meanTexture(dir + m.diffuse_texname);
            for (int k = 0; k < 3; ++k) c[static_cast<size_t>(k)] *= t[static_cast<size_t>(k)];
        }
        colours.push_back(pack(c));
        glass.push_back(m.dissolve < 0.5f || std::find(dropped.begin(), dropped.end(), m.name) != dropped.end());
    }

    // The turn: OBJ's z flips (right- to left-handed), then quarter turns about y.
    const int quarters = ((yaw / 90) % 4 + 4) % 4;
    const auto turn = [&](float x, float y, float z) {
        std::array<float, 3> v = {x, y, -z};
        for (int q = 0; q < quarters; ++q) v = {v[2], v[1], -v[0]};
        return v;
    };

    std::vector<Vertex> soup;
    size_t trianglesIn = 0;
    for (const tinyobj::shape_t& s : reader.GetShapes()) {
        const auto& mesh = s.mesh;
        for (size_t f = 0; f < mesh.num_face_vertices.size(); ++f) {
            const int mat = f < mesh.material_ids.size() ? mesh.material_ids[f] : -1;
            if (mat >= 0 && glass[static_cast<size_t>(mat)]) continue;
            const uint32_t colour = mat >= 0 ? colours[static_cast<size_t>(mat)] : eng::kWhiteVertex;
            Vertex tri[3];
            bool haveNormals = true;
            for (int k = 0; k < 3; ++k) {
                const tinyobj::index_t idx = mesh.indices[f * 3 + static_cast<size_t>(k)];
                const auto vi = static_cast<size_t>(idx.vertex_index);
                const auto p = turn(a.vertices[vi * 3], a.vertices[vi * 3 + 1], a.vertices[vi * 3 + 2]);
                std::copy(p.begin(), p.end(), tri[k].p);
                if (idx.normal_index >= 0) {
                    const auto ni = static_cast<size_t>(idx.normal_index);
                    const auto n = turn(a.normals[ni * 3], a.normals[ni * 3 + 1], a.normals[ni * 3 + 2]);
                    std::copy(n.begin(), n.end(), tri[k].n);
                } else {
                    haveNormals = false;
                }
                tri[k].color = colour;
            }
            if (!haveNormals) {
                const float e1[3] = {tri[1].p[0] - tri[0].p[0], tri[1].p[1] - tri[0].p[1], tri[1].p[2] - tri[0].p[2]};
                const float e2[3] = {tri[2].p[0] - tri[0].p[0], tri[2].p[1] - tri[0].p[1], tri[2].p[2] - tri[0].p[2]};
                // Counter-clockwise in OBJ's right-handed axes; mirrored, the cross product flips.
                float n[3] = {-(e1[1] * e2[2] - e1[2] * e2[1]), -(e1[2] * e2[0] - e1[0] * e2[2]),
                              -(e1[0] * e2[1] - e1[1] * e2[0])};
                const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (len < 1e-12f) continue;
                for (Vertex& v : tri)
                    for (int k = 0; k < 3; ++k) v.n[k] = n[k] / len;
            }
            // The mirror reverses the winding: put it back to counter-clockwise from outside.
            soup.push_back(tri[0]);
            soup.push_back(tri[2]);
            soup.push_back(tri[1]);
            ++trianglesIn;
        }
    }
    if (soup.empty()) {
        std::fprintf(stderr, "meshbake: %s: no triangles\n", in.c_str());
        return 1;
    }

    // Stretch into the unit box; normals follow the inverse stretch.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const Vertex& v : soup)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v.p[k]);
            hi[k] = std::max(hi[k], v.p[k]);
        }
    float size[3];
    for (int k = 0; k < 3; ++k) size[k] = std::max(hi[k] - lo[k], 1e-6f);
    if (!cuts.empty()) {
        std::vector<Vertex> kept;
        for (size_t t = 0; t + 2 < soup.size(); t += 3) {
            float c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = ((soup[t].p[k] + soup[t + 1].p[k] + soup[t + 2].p[k]) / 3 - lo[k]) / size[k] - 0.5f;
            const bool cut = std::any_of(cuts.begin(), cuts.end(), [&](const std::array<float, 6>& b) {
                return c[0] >= b[0] && c[0] <= b[3] && c[1] >= b[1] && c[1] <= b[4] && c[2] >= b[2] && c[2] <= b[5];
            });
            if (!cut)
                kept.insert(kept.end(), soup.begin() + static_cast<std::ptrdiff_t>(t),
                            soup.begin() + static_cast<std::ptrdiff_t>(t + 3));
        }
        if (kept.empty()) {
            std::fprintf(stderr, "meshbake: %s: --cut leaves no triangles\n", in.c_str());
            return 1;
        }
        soup.swap(kept);
    }
    for (Vertex& v : soup) {
        float len = 0;
        for (int k = 0; k < 3; ++k) {
            v.p[k] = (v.p[k] - lo[k]) / size[k] - 0.5f;
            v.n[k] *= size[k];
            len += v.n[k] * v.n[k];
        }
        len = std::sqrt(std::max(len, 1e-24f));
        for (float& c : v.n) c /= len;
    }

    if (aoBand > 0)
        for (Vertex& v : soup) {
            const float foot = std::clamp((v.p[1] + 0.5f) / aoBand, 0.0f, 1.0f);
            const float shade =
                (0.55f + 0.45f * foot * foot * (3 - 2 * foot)) * (0.78f + 0.22f * (v.n[1] * 0.5f + 0.5f));
            uint32_t out = v.color & 0xff000000u;
            for (int k = 0; k < 3; ++k) {
                const auto c = static_cast<float>((v.color >> (8 * k)) & 0xffu);
                out |= static_cast<uint32_t>(std::lround(c * shade)) << (8 * k);
            }
            v.color = out;
        }

    // Weld, simplify, order for the cache and for fetching.
    std::vector<unsigned int> remap(soup.size());
    const size_t vertexCount =
        meshopt_generateVertexRemap(remap.data(), nullptr, soup.size(), soup.data(), soup.size(), sizeof(Vertex));
    std::vector<Vertex> verts(vertexCount);
    std::vector<unsigned int> indices(soup.size());
    meshopt_remapVertexBuffer(verts.data(), soup.data(), soup.size(), sizeof(Vertex), remap.data());
    meshopt_remapIndexBuffer(indices.data(), nullptr, soup.size(), remap.data());
    if (indices.size() / 3 > maxTriangles) {
        std::vector<unsigned int> fewer(indices.size());
        size_t n = meshopt_simplify(fewer.data(), indices.data(), indices.size(), &verts[0].p[0], verts.size(),
                                    sizeof(Vertex), maxTriangles * 3, 0.02f, 0, nullptr);
        if (n / 3 > maxTriangles)
            n = meshopt_simplifySloppy(fewer.data(), indices.data(), indices.size(), &verts[0].p[0], verts.size(),
                                       sizeof(Vertex), maxTriangles * 3, 0.05f, nullptr);
        fewer.resize(n);
        indices.swap(fewer);
    }
    meshopt_optimizeVertexCache(indices.data(), indices.data(), indices.size(), verts.size());
    std::vector<Vertex> fetched(verts.size());
    const size_t used = meshopt_optimizeVertexFetch(fetched.data(), indices.data(), indices.size(), verts.data(),
                                                    verts.size(), sizeof(Vertex));
    fetched.resize(used);

    eng::MeshData md;
    for (const Vertex& v : fetched) {
        md.positions.push_back({v.p[0], v.p[1], v.p[2]});
        md.normals.push_back({v.n[0], v.n[1], v.n[2]});
        md.uvs.push_back({0, 0});
        md.colors.push_back(v.color);
    }
    md.indices.assign(indices.begin(), indices.end());
    if (!eng::writeMeshFile(out, md)) {
        std::fprintf(stderr, "meshbake: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("{\"size\": [%.4f, %.4f, %.4f], \"trianglesIn\": %zu, \"triangles\": %zu, \"vertices\": %zu}\n",
                static_cast<double>(size[0]), static_cast<double>(size[1]), static_cast<double>(size[2]), trianglesIn,
                md.indices.size() / 3, md.positions.size());
    return 0;
}
