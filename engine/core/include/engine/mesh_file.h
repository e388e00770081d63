#pragma once
/// Baked mesh files: content/meshes/NAME.mesh, written by the model baker (tools/meshbake) and
/// drawn by name like a primitive. A baked mesh fills the unit box centred on the origin, as
/// "box" does, so an object's scale is the size it is drawn at.
///
/// Layout (little-endian): the 8 bytes "FDMESH01", uint32 vertex count, uint32 index count, then
/// per vertex position (3 floats), normal (3 floats), uv (2 floats) and colour (RGBA, 4 bytes),
/// then the indices (uint32, three per triangle, counter-clockwise seen from outside).
/// A skinned mesh starts "FDMESH02" and adds after the indices its bones: uint32 count (1 to
/// kMaxMeshBones), each a uint8 name length and the name, then per vertex four bone indices and
/// four weights (bytes; the weights sum to 255). Both versions are read.
#include <string>
#include <string_view>

#include "engine/primitives.h"

namespace eng {

/// The most bones a skinned mesh may have (the renderer's bone array).
inline constexpr uint32_t kMaxMeshBones = 32;

/// Reads a mesh file; false with a reason (naming what is wrong) on a missing, short or
/// malformed file, when `out` is left empty.
bool readMeshFile(const std::string& path, MeshData& out, std::string& error);
/// Writes a mesh file (bounds are not stored; they are measured on reading); false when the file
/// cannot be written.
bool writeMeshFile(const std::string& path, const MeshData& mesh);

/// A mesh by name: a primitive, or the baked file "meshes/NAME.mesh" under `contentRoot`, read
/// once. Null when it is neither; a broken file is logged once, naming the file and the fault.
const MeshData* findMesh(const std::string& contentRoot, std::string_view name);

}  // namespace eng
