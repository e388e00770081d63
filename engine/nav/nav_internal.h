#pragma once
// Private to the navigation module: the library-facing state behind eng::NavWorld.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav_world.h"

namespace eng::nav {

struct TileCacheFree { void operator()(dtTileCache* p) const { dtFreeTileCache(p); } };
struct NavMeshFree { void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); } };
struct QueryFree { void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); } };
struct CrowdFree { void operator()(dtCrowd* p) const { dtFreeCrowd(p); } };

/// Scratch allocator for tile rebuilds: the tile cache calls reset() before each tile, so
/// a bump pointer over one buffer serves every rebuild without heap traffic. Requests that
/// do not fit fall back to the heap until the next reset.
class LinearTileAlloc final : public dtTileCacheAlloc {
public:
    explicit LinearTileAlloc(std::size_t capacity) : buffer_(capacity) {}
    void reset() override;
    void* alloc(const size_t size) override;
    void free(void* ptr) override;

private:
    std::vector<unsigned char> buffer_;
    std::size_t top_ = 0;
    std::vector<std::unique_ptr<unsigned char[]>> overflow_;
};

/// The tile cache stores layers through a compressor; ours stores them as they are.
class CopyCompressor final : public dtTileCacheCompressor {
public:
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                        unsigned char* buffer, const int maxBufferSize, int* bufferSize) override;
};

/// Gives every walkable polygon the walk flag so the default query filter accepts it.
class WalkFlagsProcess final : public dtTileCacheMeshProcess {
public:
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override;
};

inline constexpr unsigned short kWalkFlag = 1;

/// Output of a bake or cache load, ready to be handed to a NavWorld.
struct BakedMesh {
    std::unique_ptr<dtTileCache, TileCacheFree> tileCache;
    std::unique_ptr<dtNavMesh, NavMeshFree> navMesh;
};

struct TileCacheParts {
    LinearTileAlloc alloc{512 * 1024};
    CopyCompressor compressor;
    WalkFlagsProcess process;
};

/// Bakes the geometry into a tile cache and its navigation mesh. Returns false (logged) on
/// failure.
bool buildMesh(const NavGeometry& geometry, const NavBakeSettings& settings, TileCacheParts& parts,
               BakedMesh& out);
/// Loads a cache file; false (logged, naming the file and what was wrong) if it is missing,
/// stale or broken.
bool loadCache(const std::filesystem::path& file, std::uint64_t hash, TileCacheParts& parts,
               BakedMesh& out);
/// Writes the mesh to a temporary file and renames it over `file`; false (logged) on error.
bool saveCache(const std::filesystem::path& file, std::uint64_t hash, const BakedMesh& mesh);

}  // namespace eng::nav
