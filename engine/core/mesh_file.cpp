/*
 * Reads and writes the binary mesh format and hands out meshes by name. A file is a 16-byte header
 * with a magic and two counts, then the vertex records, then the indices, and in the skinned
 * variant a bone section; reader and writer must change together. Numbers are copied in the
 * machine's own byte order. findMesh tries the built-in primitives first, then a cache filled
 * through readMeshFile.
 */
#include "engine/mesh_file.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"

namespace eng {

namespace {

constexpr char kMagic[8] = {'F', 'D', 'M', 'E', 'S', 'H', '0', '1'};
constexpr char kMagicSkinned[8] = {'F', 'D', 'M', 'E', 'S', 'H', '0', '2'};
// Position, normal and UV take 3 + 3 + 2 floats, followed by a 4-byte colour: 36 bytes in all.
constexpr size_t kVertexBytes = 8 * sizeof(float) + 4;
// A mesh larger than this is not one of ours: refuse it rather than allocate for a corrupt count.
constexpr uint32_t kMaxCount = 1u << 24;

template <typename T>
void put(std::ostream& out, const T& v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof(T));
}

// The skin section after the indices: uint32 bone count, each bone a uint8 name length and the
// name's bytes, then per vertex four bone indices and four weights (bytes).
bool readSkin(const std::vector<char>& bytes, size_t at, uint32_t vertices, MeshData& m, std::string& error) {
    auto left = [&] { return bytes.size() - at; };
    uint32_t bones = 0;
    if (left() < 4) {
        error = "skin section cut short (no bone count)";
        return false;
    }
    std::memcpy(&bones, bytes.data() + at, 4);
    at += 4;
    if (bones == 0 || bones > kMaxMeshBones) {
        error = "bad bone count " + std::to_string(bones) + " (1 to " + std::to_string(kMaxMeshBones) + ")";
        return false;
    }
    for (uint32_t b = 0; b < bones; ++b) {
        // With no bytes left the length reads as 0, so a missing name and an empty one fail the
        // same way.
        const size_t len = left() ? static_cast<unsigned char>(bytes[at]) : 0;
        if (len == 0 || left() < 1 + len) {
            error = "bone " + std::to_string(b) + ": name missing or cut short";
            return false;
        }
        m.boneNames.emplace_back(bytes.data() + at + 1, len);
        at += 1 + len;
    }
    // The size must match exactly, which is also where trailing bytes in a skinned file are
    // refused.
    if (left() != size_t{vertices} * 8) {
        error = "skin section: " + std::to_string(left()) + " bytes of bone weights, expected " +
                std::to_string(size_t{vertices} * 8);
        return false;
    }
    m.boneIndices.resize(vertices);
    m.boneWeights.resize(vertices);
    for (uint32_t i = 0; i < vertices; ++i, at += 8) {
        const auto* v = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        int sum = 0;
        for (int k = 0; k < 4; ++k) {
            sum += v[4 + k];
            // A slot with weight 0 has no influence, so its bone index may be out of range.
            if (v[4 + k] && v[k] >= bones) {
                error = "vertex " + std::to_string(i) + " follows bone " + std::to_string(v[k]) + " of " +
                        std::to_string(bones);
                return false;
            }
        }
        // Leaves room for weights rounded to bytes one by one: four quarters stored as 64 sum to
        // 256 and pass.
        if (sum < 250 || sum > 260) {
            error = "vertex " + std::to_string(i) + ": bone weights sum to " + std::to_string(sum) + " of 255";
            return false;
        }
        std::memcpy(&m.boneIndices[i], v, 4);
        std::memcpy(&m.boneWeights[i], v + 4, 4);
    }
    return true;
}

}  // namespace

// out is emptied first and filled after the last check has passed, so a failure leaves it empty
// rather than half read.
bool readMeshFile(const std::string& path, MeshData& out, std::string& error) {
    out = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool skinned = bytes.size() >= 16 && std::memcmp(bytes.data(), kMagicSkinned, sizeof kMagic) == 0;
    if (bytes.size() < 16 || (!skinned && std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)) {
        error = "not a mesh file (no FDMESH01 header, nor FDMESH02)";
        return false;
    }
    uint32_t vertices = 0, indices = 0;
    std::memcpy(&vertices, bytes.data() + 8, 4);
    std::memcpy(&indices, bytes.data() + 12, 4);
    if (vertices > kMaxCount || indices > kMaxCount || indices % 3 != 0) {
        error = "bad counts (" + std::to_string(vertices) + " vertices, " + std::to_string(indices) + " indices)";
        return false;
    }
    // 3 vertices and 3 indices need 16 + 108 + 12 = 136 bytes. A plain file must have just that
    // size; in a skinned one the bone section starts at this offset, so the file may be longer.
    // Checking here, before the arrays are sized, keeps false counts from causing large
    // allocations.
    const size_t need = 16 + size_t{vertices} * kVertexBytes + size_t{indices} * 4;
    if (skinned ? bytes.size() < need : bytes.size() != need) {
        error = "size " + std::to_string(bytes.size()) + " bytes, expected " + std::to_string(need);
        return false;
    }
    const char* p = bytes.data() + 16;
    MeshData m;
    m.positions.resize(vertices);
    m.normals.resize(vertices);
    m.uvs.resize(vertices);
    m.colors.resize(vertices);
    for (uint32_t i = 0; i < vertices; ++i, p += kVertexBytes) {
        float f[8];
        std::memcpy(f, p, sizeof f);
        m.positions[i] = {f[0], f[1], f[2]};
        m.normals[i] = {f[3], f[4], f[5]};
        m.uvs[i] = {f[6], f[7]};
        std::memcpy(&m.colors[i], p + sizeof f, 4);
    }
    m.indices.resize(indices);
    if (indices) std::memcpy(m.indices.data(), p, size_t{indices} * 4);
    for (uint32_t idx : m.indices)
        if (idx >= vertices) {
            error = "index " + std::to_string(idx) + " past the " + std::to_string(vertices) + " vertices";
            return false;
        }
    if (skinned && !readSkin(bytes, need, vertices, m, error)) return false;
    if (vertices) {
        // Starts from the first vertex, not from zero, so a mesh away from the origin does not get
        // the origin in its bounds.
        m.boundsMin = m.boundsMax = m.positions[0];
        for (const Vec3& v : m.positions) {
            m.boundsMin = glm::min(m.boundsMin, v);
            m.boundsMax = glm::max(m.boundsMax, v);
        }
    }
    out = std::move(m);
    return true;
}

// Bone names alone decide whether the skinned variant is written. Per-vertex arrays shorter than
// positions are filled up with an up normal, zero UVs and white, so the number of records matches
// the count in the header.
bool writeMeshFile(const std::string& path, const MeshData& mesh) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const bool skinned = !mesh.boneNames.empty();
    out.write(skinned ? kMagicSkinned : kMagic, sizeof kMagic);
    put(out, static_cast<uint32_t>(mesh.positions.size()));
    put(out, static_cast<uint32_t>(mesh.indices.size()));
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3 p = mesh.positions[i];
        const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
        const Vec2 t = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
        const float f[8] = {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y};
        out.write(reinterpret_cast<const char*>(f), sizeof f);
        put(out, i < mesh.colors.size() ? mesh.colors[i] : kWhiteVertex);
    }
    for (uint32_t idx : mesh.indices) put(out, idx);
    if (skinned) {
        put(out, static_cast<uint32_t>(mesh.boneNames.size()));
        for (const std::string& n : mesh.boneNames) {
            // The length is stored in one byte, so longer names are cut to 255; the same minimum
            // below keeps length and bytes in step.
            put(out, static_cast<uint8_t>(std::min<size_t>(n.size(), 255)));
            out.write(n.data(), static_cast<std::streamsize>(std::min<size_t>(n.size(), 255)));
        }
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            put(out, i < mesh.boneIndices.size() ? mesh.boneIndices[i] : 0u);
            // On a little-endian machine 255 is written as the bytes 255, 0, 0, 0, so a vertex
            // without skin data follows bone 0 with full weight.
            put(out, i < mesh.boneWeights.size() ? mesh.boneWeights[i] : 255u);
        }
    }
    return static_cast<bool>(out);
}

const MeshData* findMesh(const std::string& contentRoot, std::string_view name) {
    if (const MeshData* p = primitiveMesh(name)) return p;
    // Baked meshes by content root and name; a failed read is remembered (null) so it is logged once.
    static std::map<std::string, std::unique_ptr<MeshData>, std::less<>> loaded;
    // The name must be a bare file name: a separator or a leading dot gives null without a log
    // line.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.front() == '.') return nullptr;
    const std::string path = contentRoot + "/meshes/" + std::string(name) + ".mesh";
    auto it = loaded.find(path);
    if (it == loaded.end()) {
        auto m = std::make_unique<MeshData>();
        std::string error;
        if (!readMeshFile(path, *m, error)) {
            logError("mesh '", name, "': ", path, ": ", error, "; nothing drawn");
            m.reset();
        }
        // The meshes are held by unique_ptr and not erased here, so returned pointers stay valid
        // as the map grows. Because a failure is stored too, a file that appears later is not
        // picked up in the same run.
        it = loaded.emplace(path, std::move(m)).first;
    }
    return it->second.get();
}

}  // namespace eng
