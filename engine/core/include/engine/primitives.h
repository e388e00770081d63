#pragma once
/// The primitive meshes content is built from, in one place for the renderer, mesh colliders and
/// the navigation bake. All are centred on the origin, in object space:
///   "box"      1 × 1 × 1
///   "plane"    1 × 1 in XZ, facing +Y (y = 0)
///   "cylinder" radius 0.5, height 2, along Y
///   "sphere"   radius 0.5
///   "capsule"  radius 0.5, height 2 (caps included), along Y
///   "stairs"   1 × 1 × 1 box of 8 steps rising toward +Z
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace eng {

/// An opaque white vertex colour.
inline constexpr uint32_t kWhiteVertex = 0xffffffffu;

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from outside
    /// Per-vertex colour as RGBA bytes (red in the lowest byte), multiplied with the material's
    /// colour; empty means white (the primitives).
    std::vector<uint32_t> colors;
    /// A skinned mesh's bones by name (empty: a rigid mesh), and per vertex the four bones it
    /// follows (indices into boneNames, one byte each, the first in the lowest byte) and their
    /// weights (bytes in the same order, summing to 255).
    std::vector<std::string> boneNames;
    std::vector<uint32_t> boneIndices, boneWeights;
    Vec3 boundsMin{0}, boundsMax{0};
};

/// The named primitive, generated once; null for an unknown name.
const MeshData* primitiveMesh(std::string_view name);
/// The names primitiveMesh knows.
const std::vector<std::string_view>& primitiveNames();

}  // namespace eng
