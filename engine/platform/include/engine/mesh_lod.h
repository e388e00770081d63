#pragma once
/// Coarser index lists over a mesh's own vertices, for objects that cover few pixels. Surfaces
/// of revolution (rings of vertices around Y, as the round primitives are built) and their
/// triangle-fan caps are recognised from the index pattern and drawn with fewer segments and
/// fewer rings; everything else is kept triangle for triangle. The vertices are not touched, so
/// every level shares one vertex buffer and shades exactly like the full mesh where it has
/// vertices.
#include <cstdint>
#include <vector>

#include "engine/primitives.h"

namespace eng {

struct MeshLod {
    std::vector<uint32_t> indices;
    /// Largest distance (object units) between this level's surface and the full mesh's.
    float error = 0;
};

/// Level 0 is the mesh itself (error 0); each further level has fewer triangles and a larger
/// error. A mesh with nothing to simplify gives level 0 only.
std::vector<MeshLod> buildMeshLods(const MeshData& mesh);

/// The coarsest level whose error, seen at `pixelsPerUnit` (object units to screen pixels at the
/// object's distance and scale), stays within `maxErrorPixels`.
int pickMeshLod(const std::vector<MeshLod>& lods, float pixelsPerUnit, float maxErrorPixels);

}  // namespace eng
