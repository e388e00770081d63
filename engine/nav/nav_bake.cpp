// Baking the navigation mesh from triangles, and the on-disk cache of the result.
#include <Recast.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <span>
#include <system_error>
#include <thread>

#include "engine/log.h"
#include "nav_internal.h"

namespace eng::nav {

// --- Tile cache plumbing -----------------------------------------------------------------------

void LinearTileAlloc::reset() {
    // Every pointer handed out since the last reset dies here: the buffer is reused from its start
    // and the overflow blocks are freed.
    top_ = 0;
    overflow_.clear();
}

void* LinearTileAlloc::alloc(const size_t size) {
    // Rounding up to 16 keeps each offset a multiple of 16: a request for 20 bytes takes 32, one
    // for 16 takes 16.
    const std::size_t aligned = (size + 15) & ~std::size_t(15);
    if (top_ + aligned <= buffer_.size()) {
        void* p = buffer_.data() + top_;
        top_ += aligned;
        return p;
    }
    // A request that does not fit gets a heap block of its own, held until reset(). top_ stays
    // put, so a later, smaller request can still use the rest of the buffer.
    overflow_.push_back(std::make_unique<unsigned char[]>(aligned));
    return overflow_.back().get();
}

void LinearTileAlloc::free(void*) {
    // Everything is released at once by reset().
}

// Stores layers as plain copies, so the stored size equals the input size. layerSizeMatches()
// depends on this when it works out how long a cached layer must be.
dtStatus CopyCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                  const int maxCompressedSize, int* compressedSize) {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus CopyCompressor::decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                                    const int maxBufferSize, int* bufferSize) {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

void WalkFlagsProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        // Plain walkable ground moves to area 0, while other area ids pass through unchanged. The
        // flag is needed because Detour's query filter rejects polygons whose flags are zero.
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
        polyFlags[i] = kWalkFlag;
    }
}

namespace {

// --- Hashing -------------------------------------------------------------------------------------

struct Fnv64 {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            // XOR comes before the multiply, and the state carries over between calls, so the
            // order of calls matters but the way bytes are split among them does not. That is why
            // bakeHash() also hashes the element counts.
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(const T& v) {
        // Hashes the raw bytes of the object, so T must have no padding, whose contents could
        // differ between equal values.
        bytes(&v, sizeof v);
    }
};

// Word-wise FNV variant for the cache payload: large buffers, checked on every load.
std::uint64_t payloadChecksum(std::span<const unsigned char> data) {
    std::uint64_t h = 1469598103934665603ull;
    std::size_t i = 0;
    // A 20-byte payload takes two 8-byte steps here and leaves four bytes for the loop below.
    for (; i + 8 <= data.size(); i += 8) {
        std::uint64_t w;
        // Copied rather than cast, since the data need not be aligned for a 64-bit read.
        std::memcpy(&w, data.data() + i, 8);
        h = (h ^ w) * 1099511628211ull;
        // A multiply only carries changes towards higher bits; this shift folds them back down so
        // that the low bits depend on them too.
        h ^= h >> 29;
    }
    for (; i < data.size(); ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

// --- Tile building -------------------------------------------------------------------------------

struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// Read-only input shared by all the tile workers. The pointers refer to locals of buildMesh(),
// which joins its threads before those go out of scope.
struct TileInput {
    const float* verts;
    int vertCount;
    const std::vector<int>* tris;
    const std::vector<float>* triBounds;  // minx, minz, maxx, maxz per triangle
    rcConfig cfg;
    float bmin[3];
};

/// One compressed layer, owned until handed to the tile cache.
struct LayerData {
    // Allocated by Detour, so it must be released with dtFree or handed to the tile cache. There
    // is no destructor, and copying the struct copies only the pointer.
    unsigned char* data = nullptr;
    int size = 0;
};

// Runs the Recast steps for one tile column and appends one entry per floor layer. A false return
// may leave finished layers in `out`; the caller frees them. It writes only to `out` and its own
// locals, which lets several threads run it at once.
bool buildTileLayers(const TileInput& in, int tx, int ty, std::vector<LayerData>& out) {
    // Logging and timers are off, and each call has its own context, so no state is shared between
    // threads.
    rcContext ctx(false);
    rcConfig cfg = in.cfg;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The tile box is widened by the border on each side. With 48 cells of 0.3 and a border of 5
    // cells, a tile is 14.4 wide and the border 1.5, so tile 1 covers 12.9 to 30.3 from the
    // origin: 17.4, or 58 cells, which matches cfg.width.
    cfg.bmin[0] = in.bmin[0] + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[2] = in.bmin[2] + static_cast<float>(ty) * tileWorld - border;
    cfg.bmax[0] = in.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[2] = in.bmin[2] + static_cast<float>(ty + 1) * tileWorld + border;

    std::unique_ptr<rcHeightfield, RecastFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;

    // Triangles overlapping this tile (with its border).
    const std::vector<int>& tris = *in.tris;
    const std::vector<float>& tb = *in.triBounds;
    const std::size_t triCount = tris.size() / 3;
    std::vector<int> tileTris;
    tileTris.reserve(256 * 3);
    for (std::size_t t = 0; t < triCount; ++t) {
        const float* b = &tb[t * 4];
        // Bounds are ordered min x, min z, max x, max z. The strict comparisons keep a triangle
        // that only touches the edge; one that spans several tiles is copied into each of them.
        if (b[0] > cfg.bmax[0] || b[2] < cfg.bmin[0] || b[1] > cfg.bmax[2] || b[3] < cfg.bmin[2]) continue;
        tileTris.insert(tileTris.end(), &tris[t * 3], &tris[t * 3] + 3);
    }
    const int nt = static_cast<int>(tileTris.size() / 3);
    // A tile with nothing in it is a success with no layers, not an error.
    if (nt == 0) return true;
    // Starts as unwalkable because rcMarkWalkableTriangles only sets the triangles that are flat
    // enough. Steep ones keep 0 and are still rasterised, so they block the way as walls.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts, in.vertCount, tileTris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, in.verts, in.vertCount, tileTris.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb))
        return false;

    // The order matters. The first filter can make low obstacles such as kerbs walkable again; the
    // other two take away ledges and spots with too little headroom. Run last, the first could
    // restore spans the others had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, RecastFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
    // The compact form holds what the remaining steps need. Freeing the spans now lowers the peak
    // memory while several tiles are being built.
    solid.reset();
    // Pulls the floor back from walls and edges by the agent radius, so a path can treat the agent
    // as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;

    std::unique_ptr<rcHeightfieldLayerSet, RecastFree> lset(rcAllocHeightfieldLayerSet());
    // Splits overlapping floors, such as a bridge and the road below it, into separate flat
    // layers, and strips the border again, so a layer is tileSize cells wide.
    if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset)) return false;

    CopyCompressor comp;
    for (int i = 0; i < lset->nlayers; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        // Layers of one column share tx and ty; this index tells them apart.
        header.tlayer = i;
        std::memcpy(header.bmin, layer.bmin, sizeof header.bmin);
        std::memcpy(header.bmax, layer.bmax, sizeof header.bmax);
        // These header fields are single bytes, which is why buildMesh() refuses a grid wider than
        // 255 cells.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        LayerData ld;
        if (dtStatusFailed(
                dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &ld.data, &ld.size)))
            return false;
        out.push_back(ld);
    }
    return true;
}

// Smallest power of two not below v: 0 and 1 give 1, 5 gives 8. v must not exceed 2^31, or p would
// shift to zero and the loop would not end.
unsigned int nextPow2(unsigned int v) {
    unsigned int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Rounds down: 8 and 9 both give 3, and 0 gives 0.
unsigned int log2u(unsigned int v) {
    unsigned int r = 0;
    while ((1u << (r + 1)) <= v) ++r;
    return r;
}

// Used by both the bake and the cache load, so both start from the same empty pair. The tile cache
// keeps pointers to the members of `parts`, so `parts` must outlive `out` and must not move.
bool initMeshes(const dtTileCacheParams& tcp, const dtNavMeshParams& nmp, TileCacheParts& parts, BakedMesh& out) {
    out.tileCache.reset(dtAllocTileCache());
    out.navMesh.reset(dtAllocNavMesh());
    if (!out.tileCache || !out.navMesh) return false;
    if (dtStatusFailed(out.tileCache->init(&tcp, &parts.alloc, &parts.compressor, &parts.process))) return false;
    return !dtStatusFailed(out.navMesh->init(&nmp));
}

bool settingsValid(const NavBakeSettings& s) {
    const auto bad = [](const char* field, float v) {
        logError("nav bake: setting '", field, "' has a bad value (", v, ")");
        return false;
    };
    // The float checks are written as a negated "good" condition so that NaN, which fails every
    // comparison, is refused as well.
    if (!(s.cellSize > 0.01f)) return bad("cellSize", s.cellSize);
    if (!(s.cellHeight > 0.01f)) return bad("cellHeight", s.cellHeight);
    if (!(s.agentRadius >= 0.0f)) return bad("agentRadius", s.agentRadius);
    if (!(s.agentHeight > 0.0f)) return bad("agentHeight", s.agentHeight);
    if (!(s.agentMaxClimb >= 0.0f)) return bad("agentMaxClimb", s.agentMaxClimb);
    if (!(s.agentMaxSlopeDeg >= 0.0f && s.agentMaxSlopeDeg < 90.0f)) return bad("agentMaxSlopeDeg", s.agentMaxSlopeDeg);
    // Only the lower limit is checked here; the upper one depends on the border size and is
    // checked in buildMesh().
    if (s.tileSize < 8) return bad("tileSize", static_cast<float>(s.tileSize));
    if (s.maxObstacles < 1) return bad("maxObstacles", static_cast<float>(s.maxObstacles));
    return true;
}

}  // namespace

// --- Bake ----------------------------------------------------------------------------------------

bool buildMesh(const NavGeometry& geometry, const NavBakeSettings& s, TileCacheParts& parts, BakedMesh& out) {
    // Must come first: the code below divides by cellSize, cellHeight and tileSize.
    if (!settingsValid(s)) return false;
    if (geometry.vertices.empty() || geometry.indices.size() < 3) {
        logError("nav bake: the geometry has no triangles");
        return false;
    }
    const int nv = static_cast<int>(geometry.vertices.size());
    // Recast takes a flat array of x, y, z. Every vertex keeps its index, so skipping a bad
    // triangle below does not disturb the others.
    std::vector<float> verts(geometry.vertices.size() * 3);
    for (std::size_t i = 0; i < geometry.vertices.size(); ++i) {
        verts[i * 3 + 0] = geometry.vertices[i].x;
        verts[i * 3 + 1] = geometry.vertices[i].y;
        verts[i * 3 + 2] = geometry.vertices[i].z;
    }
    std::vector<int> tris;
    tris.reserve(geometry.indices.size());
    // One or two leftover indices at the end are ignored: 8 indices give 2 triangles.
    for (std::size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
        const auto a = geometry.indices[i], b = geometry.indices[i + 1], c = geometry.indices[i + 2];
        // Recast uses the indices without checking them, so a bad one would read past the vertex
        // array. They are unsigned, so the upper limit is enough.
        if (a >= geometry.vertices.size() || b >= geometry.vertices.size() || c >= geometry.vertices.size()) {
            logWarn("nav bake: triangle ", i / 3, " has an index past the vertex list; skipped");
            continue;
        }
        tris.insert(tris.end(), {int(a), int(b), int(c)});
    }
    // Runs parallel to `tris`, four floats per triangle. Height is left out because a tile is a
    // column through the whole height of the scene.
    std::vector<float> triBounds(tris.size() / 3 * 4);
    for (std::size_t t = 0; t < tris.size() / 3; ++t) {
        float mnx = 1e30f, mnz = 1e30f, mxx = -1e30f, mxz = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[static_cast<std::size_t>(tris[t * 3 + k]) * 3];
            mnx = std::min(mnx, v[0]);
            mxx = std::max(mxx, v[0]);
            mnz = std::min(mnz, v[2]);
            mxz = std::max(mxz, v[2]);
        }
        triBounds[t * 4 + 0] = mnx;
        triBounds[t * 4 + 1] = mnz;
        triBounds[t * 4 + 2] = mxx;
        triBounds[t * 4 + 3] = mxz;
    }

    TileInput in{};
    in.verts = verts.data();
    in.vertCount = nv;
    in.tris = &tris;
    in.triBounds = &triBounds;
    float bmin[3], bmax[3];
    // This minimum corner is the common origin of the tile grid, the tile cache and the mesh. All
    // three must use the same one, or the layers would not line up with the mesh tiles.
    rcCalcBounds(verts.data(), nv, bmin, bmax);
    std::memcpy(in.bmin, bmin, sizeof bmin);

    rcConfig& cfg = in.cfg;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlopeDeg;
    // Each rounding goes against the agent, so it never gets more room than it has. With cells of
    // 0.3, a height of 2.0 becomes 7 cells, a climb of 0.4 becomes 1 and a radius of 0.5 becomes
    // 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    // Erosion at a tile's edge has to see walls up to one radius inside the neighbour; without the
    // border, a seam would look like the end of the floor. A radius of 2 cells gives a border of
    // 5, and 48-cell tiles a width of 58.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // Height limits are the same for every tile; buildTileLayers() fills in x and z.
    cfg.bmin[1] = bmin[1];
    cfg.bmax[1] = bmax[1];
    // Layer headers hold sizes in one byte. With a border of 5 cells the largest tileSize is 245.
    if (cfg.width > 255) {
        logError("nav bake: setting 'tileSize' (", s.tileSize, ") is too large; at most ", 255 - cfg.borderSize * 2,
                 " cells");
        return false;
    }

    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
    // Rounds up so that a partly filled last tile is kept: 100 cells in tiles of 48 give (100 +
    // 47) / 48 = 3.
    const int tw = (gw + s.tileSize - 1) / s.tileSize;
    const int th = (gh + s.tileSize - 1) / s.tileSize;
    const int tileCount = tw * th;

    // Tiles are independent: rasterise them on several threads, collect in tile order so the
    // result does not depend on scheduling.
    std::vector<std::vector<LayerData>> layers(static_cast<std::size_t>(tileCount));
    // char rather than bool: vector<bool> packs its flags into shared bytes, and threads writing
    // neighbouring flags would race.
    std::vector<char> ok(static_cast<std::size_t>(tileCount), 1);
    std::atomic<int> next{0};
    const auto work = [&] {
        // The atomic counter gives each tile to exactly one worker, which writes only that tile's
        // slots, so no lock is needed. With tw = 3, index 5 is tile x 2, y 1.
        for (int i = next++; i < tileCount; i = next++)
            ok[static_cast<std::size_t>(i)] = buildTileLayers(in, i % tw, i / tw, layers[std::size_t(i)]);
    };
    // hardware_concurrency() may return 0, hence the lower limit of 1. The calling thread counts
    // as a worker, so the pool starts one thread fewer.
    const int threadCount =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::min(tileCount, 8));
    {
        // jthread joins when the pool is destroyed at the end of this block. Only after that may
        // `layers` and `ok` be read.
        std::vector<std::jthread> pool;
        for (int t = 1; t < threadCount; ++t) pool.emplace_back(work);
        work();
    }
    int layerCount = 0;
    bool allOk = true;
    for (int i = 0; i < tileCount; ++i) {
        layerCount += static_cast<int>(layers[std::size_t(i)].size());
        allOk = allOk && ok[std::size_t(i)];
    }
    // For failures before the layers are handed to the tile cache; after that the cache owns the
    // data and this would free it twice.
    const auto freeLayers = [&] {
        for (auto& tl : layers)
            for (auto& l : tl) dtFree(l.data);
        layers.clear();
    };
    if (!allOk) {
        freeLayers();
        logError("nav bake: rasterising a tile failed (out of memory?)");
        return false;
    }

    dtTileCacheParams tcp{};
    std::memcpy(tcp.orig, bmin, sizeof bmin);
    tcp.cs = cfg.cs;
    tcp.ch = cfg.ch;
    tcp.width = s.tileSize;
    tcp.height = s.tileSize;
    // Unlike rcConfig, these three are in world units, not cells.
    tcp.walkableHeight = s.agentHeight;
    tcp.walkableRadius = s.agentRadius;
    tcp.walkableClimb = s.agentMaxClimb;
    tcp.maxSimplificationError = s.edgeMaxError;
    // The max leaves room for one tile even when no layer came out of the bake.
    tcp.maxTiles = static_cast<int>(nextPow2(static_cast<unsigned>(std::max(layerCount, 1))));
    tcp.maxObstacles = s.maxObstacles;

    dtNavMeshParams nmp{};
    std::memcpy(nmp.orig, bmin, sizeof bmin);
    nmp.tileWidth = static_cast<float>(s.tileSize) * cfg.cs;
    nmp.tileHeight = static_cast<float>(s.tileSize) * cfg.cs;
    const unsigned maxTiles = nextPow2(static_cast<unsigned>(std::max(layerCount, 1)));
    // Tile and polygon indices share 22 bits of each reference, since Detour refuses to start with
    // fewer than 10 bits of salt. 100 layers round up to 128 tiles, so 7 bits for tiles and 15 for
    // polygons, or 32768 per tile. The cap of 14 still leaves 8 bits, or 256 polygons.
    const unsigned tileBits = std::min(log2u(maxTiles), 14u);
    const unsigned polyBits = 22u - tileBits;  // 32-bit refs: keep 10 bits of salt
    nmp.maxTiles = static_cast<int>(1u << tileBits);
    nmp.maxPolys = static_cast<int>(1u << polyBits);

    if (!initMeshes(tcp, nmp, parts, out)) {
        freeLayers();
        logError("nav bake: could not initialise the tile cache or mesh (", layerCount, " layers)");
        return false;
    }
    for (auto& tl : layers) {
        for (auto& l : tl) {
            // The cache takes ownership only when addTile succeeds; a refused layer is still ours
            // to free, and the bake goes on without it.
            if (dtStatusFailed(out.tileCache->addTile(l.data, l.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                dtFree(l.data);
            l.data = nullptr;
        }
    }
    layers.clear();
    // Runs once all layers are in, and on one thread, because each tile build uses the same
    // allocator in `parts`.
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx) out.tileCache->buildNavMeshTilesAt(tx, ty, out.navMesh.get());
    return true;
}

// --- Cache file ----------------------------------------------------------------------------------
//
// Layout: header, then the payload: tile cache params, mesh params, the compressed layers and the
// built mesh tiles (each as size + bytes). The mesh tiles are stored so that loading skips the
// polygon build; the layers are kept for carving at run time.

namespace {

constexpr char kMagic[8] = {'F', 'D', 'N', 'A', 'V', 'C', 'A', 'C'};
// Checked in the file header and mixed into bakeHash(). Raise it whenever the file layout or the
// bake's result changes, or old files would still be accepted.
constexpr std::uint32_t kVersion = 1;

// Written and read as raw bytes in the machine's own byte order. `hash` identifies the bake's
// inputs, while `checksum` covers only the payload.
struct CacheHeader {
    char magic[8];
    std::uint32_t version;
    // Fills the gap that would otherwise be padding: 8 + 4 + 4 puts `hash` at offset 16.
    std::uint32_t reserved;
    std::uint64_t hash;
    std::uint64_t payloadSize;
    std::uint64_t checksum;
};
// These structs go to disk byte for byte. If a library update trips one of the checks, the file
// format has changed and kVersion must change too.
static_assert(sizeof(CacheHeader) == 40);
static_assert(sizeof(dtTileCacheParams) == 4 * 13);
static_assert(sizeof(dtNavMeshParams) == 4 * 7);

// A cursor over the payload that never passes its end. A failed read or take leaves the position
// where it was.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> d) : d_(d) {}
    bool read(void* dst, std::size_t n) {
        // Compares with what is left instead of adding to pos_, so a huge n cannot wrap around.
        if (n > d_.size() - pos_) return false;
        std::memcpy(dst, d_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    std::span<const unsigned char> take(std::size_t n) {
        // An empty span also results from n = 0, so callers compare the returned size with n.
        if (n > d_.size() - pos_) return {};
        auto s = d_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    bool atEnd() const { return pos_ == d_.size(); }

private:
    std::span<const unsigned char> d_;
    std::size_t pos_ = 0;
};

template <class T>
void put(std::vector<unsigned char>& out, const T& v) {
    // Copies the object's raw bytes, so T must be trivially copyable and hold no pointers. Its
    // size must match what loadCache() reads; counts, for instance, are 4 bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

int align4(int x) { return (x + 3) & ~3; }

/// Size a mesh tile must have given the counts in its header.
bool meshTileSizeMatches(std::span<const unsigned char> tile) {
    // Detour finds the sections of a tile from the counts in its header, so these are checked
    // against the real length before addTile sees the data.
    if (tile.size() < sizeof(dtMeshHeader)) return false;
    dtMeshHeader h;
    // Copied out because a tile can start at an unaligned place in the payload.
    std::memcpy(&h, tile.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return false;
    // Adds up the sections of a Detour tile, each rounded up to 4 bytes; a detail triangle takes 4
    // bytes.
    const long long size = align4(sizeof(dtMeshHeader)) + align4(int(sizeof(float)) * 3 * h.vertCount) +
                           align4(int(sizeof(dtPoly)) * h.polyCount) + align4(int(sizeof(dtLink)) * h.maxLinkCount) +
                           align4(int(sizeof(dtPolyDetail)) * h.detailMeshCount) +
                           align4(int(sizeof(float)) * 3 * h.detailVertCount) + align4(4 * h.detailTriCount) +
                           align4(int(sizeof(dtBVNode)) * h.bvNodeCount) +
                           align4(int(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    return size == static_cast<long long>(tile.size());
}

bool layerSizeMatches(std::span<const unsigned char> layer) {
    if (layer.size() < sizeof(dtTileCacheLayerHeader)) return false;
    dtTileCacheLayerHeader h;
    std::memcpy(&h, layer.data(), sizeof h);
    if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION) return false;
    // Three bytes per cell, one each for height, area and connections: a 48 by 48 layer has 6912
    // bytes after its header.
    const std::size_t grid = std::size_t(h.width) * h.height * 3;
    return layer.size() == std::size_t(align4(sizeof(dtTileCacheLayerHeader))) + grid;
}

}  // namespace

// Any failure returns false and leaves `out` untouched, as it is assigned only at the very end.
bool loadCache(const std::filesystem::path& file, std::uint64_t hash, TileCacheParts& parts, BakedMesh& out) {
    std::error_code ec;
    // A missing file is normal before the first bake, so it is not logged.
    if (!std::filesystem::exists(file, ec)) return false;
    const std::string name = file.string();
    std::ifstream f(file, std::ios::binary | std::ios::ate);
    if (!f) {
        logWarn("nav cache '", name, "': cannot be opened; rebuilding");
        return false;
    }
    const std::streamoff length = f.tellg();
    // tellg() gives -1 on failure; that becomes an empty buffer, which is then reported as a
    // truncated header.
    std::vector<unsigned char> bytes(length > 0 ? static_cast<std::size_t>(length) : 0);
    f.seekg(0);
    if (!bytes.empty() && !f.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        logWarn("nav cache '", name, "': cannot be read; rebuilding");
        return false;
    }
    const auto broken = [&](const char* field, const char* what) {
        logWarn("nav cache '", name, "': field '", field, "' ", what, "; ignoring the file and rebuilding");
        return false;
    };
    CacheHeader h{};
    if (bytes.size() < sizeof h) return broken("header", "is truncated");
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return broken("magic", "does not match");
    if (h.version != kVersion) return broken("version", "is not the current format");
    // Expected after any edit to the scene, so it is logged as information only, and tested before
    // the checksum has to scan the payload.
    if (h.hash != hash) {
        logInfo("nav cache '", name, "': field 'hash' differs (geometry or settings changed); rebuilding");
        return false;
    }
    const std::span<const unsigned char> payload(bytes.data() + sizeof h, bytes.size() - sizeof h);
    if (h.payloadSize != payload.size()) return broken("payloadSize", "does not match the file length (truncated?)");
    if (payloadChecksum(payload) != h.checksum) return broken("checksum", "does not match the contents");

    Reader r(payload);
    dtTileCacheParams tcp{};
    dtNavMeshParams nmp{};
    std::uint32_t layerCount = 0, tileCount = 0;
    if (!r.read(&tcp, sizeof tcp) || !r.read(&nmp, sizeof nmp) || !r.read(&layerCount, 4))
        return broken("params", "are truncated");
    // These values decide how much memory the two init calls allocate. The limit of 1 << 14 mesh
    // tiles matches the 14-bit cap in buildMesh().
    if (tcp.maxTiles <= 0 || tcp.maxTiles > (1 << 16) || layerCount > std::uint32_t(tcp.maxTiles) ||
        tcp.maxObstacles <= 0 || tcp.maxObstacles > (1 << 16) || nmp.maxTiles <= 0 || nmp.maxTiles > (1 << 14) ||
        tcp.width <= 0 || tcp.width > 255)
        return broken("params", "are out of range");
    // The whole payload is checked first as views into `bytes`, so a malformed entry is found
    // before any mesh memory is allocated.
    std::vector<std::span<const unsigned char>> layers, tiles;
    for (std::uint32_t i = 0; i < layerCount; ++i) {
        std::uint32_t n = 0;
        if (!r.read(&n, 4)) return broken("layers", "are truncated");
        auto s = r.take(n);
        if (s.size() != n || !layerSizeMatches(s)) return broken("layers", "hold a malformed layer");
        layers.push_back(s);
    }
    if (!r.read(&tileCount, 4) || tileCount > std::uint32_t(nmp.maxTiles)) return broken("tiles", "are truncated");
    for (std::uint32_t i = 0; i < tileCount; ++i) {
        std::uint32_t n = 0;
        if (!r.read(&n, 4)) return broken("tiles", "are truncated");
        auto s = r.take(n);
        if (s.size() != n || !meshTileSizeMatches(s)) return broken("tiles", "hold a malformed tile");
        tiles.push_back(s);
    }
    if (!r.atEnd()) return broken("payload", "has trailing bytes");

    // Filled as a local so that an early return releases it along with the tiles already added.
    BakedMesh mesh;
    if (!initMeshes(tcp, nmp, parts, mesh)) return broken("params", "were rejected by the mesh");
    for (auto s : layers) {
        // The data needs its own dtAlloc block because the tile cache later releases it with
        // dtFree; the views into `bytes` die with this function.
        auto* data = static_cast<unsigned char*>(dtAlloc(s.size(), DT_ALLOC_PERM));
        std::memcpy(data, s.data(), s.size());
        if (dtStatusFailed(mesh.tileCache->addTile(data, int(s.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            return broken("layers", "could not be added");
        }
    }
    for (auto s : tiles) {
        auto* data = static_cast<unsigned char*>(dtAlloc(s.size(), DT_ALLOC_PERM));
        std::memcpy(data, s.data(), s.size());
        // A last reference of 0 lets Detour choose the slot. addTile also links the tile to
        // neighbours already present, so the connections are made anew on each load.
        if (dtStatusFailed(mesh.navMesh->addTile(data, int(s.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return broken("tiles", "could not be added");
        }
    }
    out = std::move(mesh);
    return true;
}

// Writes the mesh as it stands, so it must be called before obstacles carve it; otherwise their
// holes would be saved in the mesh tiles. The order of the fields must match loadCache().
bool saveCache(const std::filesystem::path& file, std::uint64_t hash, const BakedMesh& mesh) {
    std::vector<unsigned char> payload;
    const dtTileCache& tc = *mesh.tileCache;
    const dtNavMesh& nm = *mesh.navMesh;
    put(payload, *tc.getParams());
    put(payload, *nm.getParams());
    std::uint32_t layerCount = 0;
    // Unused slots have a null header. They are counted out first because the reader needs the
    // number before the entries.
    for (int i = 0; i < tc.getTileCount(); ++i)
        if (tc.getTile(i)->header) ++layerCount;
    put(payload, layerCount);
    for (int i = 0; i < tc.getTileCount(); ++i) {
        const dtCompressedTile* t = tc.getTile(i);
        if (!t->header) continue;
        put(payload, std::uint32_t(t->dataSize));
        payload.insert(payload.end(), t->data, t->data + t->dataSize);
    }
    std::uint32_t tileCount = 0;
    for (int i = 0; i < nm.getMaxTiles(); ++i)
        if (nm.getTile(i)->header) ++tileCount;
    put(payload, tileCount);
    for (int i = 0; i < nm.getMaxTiles(); ++i) {
        const dtMeshTile* t = nm.getTile(i);
        if (!t->header) continue;
        put(payload, std::uint32_t(t->dataSize));
        payload.insert(payload.end(), t->data, t->data + t->dataSize);
    }
    CacheHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kVersion;
    h.hash = hash;
    h.payloadSize = payload.size();
    h.checksum = payloadChecksum(payload);

    const std::string name = file.string();
    std::error_code ec;
    // An error here is not checked, since the write below then fails and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // A temp file of this process's own: several processes (parallel tests, two games) may bake
    // the same cache at once, and a shared temp name would let their writes interleave.
    std::filesystem::path tmp = file;
    tmp += ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    {
        // The stream closes at the end of this block, so the file is closed before it is renamed.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(&h), sizeof h);
        f.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
        if (!f) {
            logWarn("nav cache '", name, "': could not write '", tmp.string(), "'");
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // The temp file is in the target's folder, so on POSIX systems this swaps it in as one step,
    // and other processes see the old file or the new one, never half of one.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        logWarn("nav cache '", name, "': could not replace the file (", ec.message(), ")");
        // Comes after the log line because it overwrites `ec`.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace eng::nav

// --- Public helpers living with the bake -----------------------------------------------------------

namespace eng {

// Everything that affects the bake must be hashed here. A setting left out could change without
// the old cache file being rejected.
std::uint64_t NavWorld::bakeHash(const NavGeometry& g, const NavBakeSettings& s) {
    nav::Fnv64 h;
    h.value(nav::kVersion);
    h.value(std::uint64_t(g.vertices.size()));
    for (const Vec3& v : g.vertices) {
        // +0 and -0 are the same point.
        const float c[3] = {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f};
        h.bytes(c, sizeof c);
    }
    h.value(std::uint64_t(g.indices.size()));
    // The count is hashed above even when it is zero, which keeps vertex and index data from
    // running into each other.
    if (!g.indices.empty()) h.bytes(g.indices.data(), g.indices.size() * sizeof(std::uint32_t));
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlopeDeg, s.cellSize, s.cellHeight,
                    s.edgeMaxLength, s.edgeMaxError, s.regionMinSize, s.regionMergeSize})
        h.value(f);
    h.value(std::int32_t(s.tileSize));
    h.value(std::int32_t(s.maxObstacles));
    return h.h;
}

// Adds three new vertices without looking for duplicates. The order of a, b, c is kept, and it
// decides which side counts as up.
void NavGeometry::addTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavGeometry::addBox(const Vec3& centre, const Vec3& size, const Vec3& rotationRadians) {
    const Quat q = quatFromEuler(rotationRadians * kRad2Deg);
    const Vec3 h = size * 0.5f;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index choose the positive side in x, y and z: corner 5 is +x, -y,
        // +z.
        const Vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        vertices.push_back(centre + q * local);
    }
    // Faces as corner quads; each is wound so its normal points out of the box (Recast reads
    // upward-facing triangles as floor).
    static constexpr int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : faces) {
        std::uint32_t a = base + std::uint32_t(f[0]), b = base + std::uint32_t(f[1]), c = base + std::uint32_t(f[2]),
                      d = base + std::uint32_t(f[3]);
        const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // From the box centre to the middle of the face, taken as the midpoint of its diagonal.
        const Vec3 out = (vertices[a] + vertices[c]) * 0.5f - centre;
        // Recast's up test uses the same cross product, so match its winding to the outside.
        if (glm::dot(n, out) < 0.0f) std::swap(b, d);
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
}

}  // namespace eng
