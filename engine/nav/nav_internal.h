#pragma once
// Private to the navigation module: the library-facing state behind eng::NavWorld, shared by its
// files (nav_bake.cpp: bake and cache file; nav_graph.cpp: the polygon graph; nav_world.cpp:
// queries, obstacles, agents; nav_step.cpp: the agents' per-frame step).
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav_world.h"
#include "engine/slot_map.h"

namespace eng::nav {

struct TileCacheFree {
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
struct NavMeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryFree {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdFree {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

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
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

/// Gives every walkable polygon the walk flag so the default query filter accepts it.
class WalkFlagsProcess final : public dtTileCacheMeshProcess {
public:
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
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
bool buildMesh(const NavGeometry& geometry, const NavBakeSettings& settings, TileCacheParts& parts, BakedMesh& out);
/// Loads a cache file; false (logged, naming the file and what was wrong) if it is missing,
/// stale or broken.
bool loadCache(const std::filesystem::path& file, std::uint64_t hash, TileCacheParts& parts, BakedMesh& out);
/// Writes the mesh to a temporary file and renames it over `file`; false (logged) on error.
bool saveCache(const std::filesystem::path& file, std::uint64_t hash, const BakedMesh& mesh);

// --- The world's shared records ------------------------------------------------------------------

inline const float* fp(const Vec3& v) { return &v.x; }
inline Vec3 toVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

inline constexpr int kMaxCorners = 256;
inline constexpr unsigned char kWalkFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

struct Obstacle {
    enum class Shape : std::uint8_t { Box, Cylinder } shape = Shape::Box;
    NavObstacleMode mode = NavObstacleMode::Carve;
    Vec3 centre{0};
    Vec3 halfExtents{0};
    float yawDeg = 0;
    float radius = 0;
    float height = 0;
    bool enabled = true;
    // Carving state: the tile-cache obstacle now in effect (0 = none) and whether it must change.
    dtObstacleRef ref = 0;
    bool dirty = true;
    // Steering state: the pinned crowd agent that stands in for it (-1 = none).
    int phantom = -1;
};

struct Agent {
    int idx = -1;  // crowd slot
    NavAgentParams params;
    float yawDeg = 0;
    bool hasDest = false;
    Vec3 dest{0};
    bool stopped = false;
    bool arrived = false;                               // halted at the end of the current path
    bool failed = false;                                // destination could not be planned
    bool partialAtHalt = false;                         // the path it halted at the end of did not reach the goal
    float remainingAtHalt = 0;                          // what was left of the path then
    NavPathStatus stoppedStatus = NavPathStatus::None;  // path state when stop() was called
    float appliedSpeed = -1;                            // maxSpeed last given to the crowd
};

/// The mesh's polygons as a compact graph for path searches: neighbours and the portal midpoints
/// between them are worked out once per mesh change instead of on every expansion. The search
/// follows Detour's own A* (node position = midpoint of the portal it was first reached through,
/// costs = distances between those points, heuristic scaled by 0.999, closed nodes may re-open,
/// the node nearest the goal ends a partial path).
class PolyGraph {
public:
    /// Rebuilds the graph from every polygon of the mesh that passes the filter.
    void build(const dtNavMesh& nm, const dtQueryFilter& filter);

    /// Polygon corridor from start to end (or toward the node nearest the end); false if either
    /// polygon is unknown. `reached` tells whether the end polygon was reached.
    bool search(const dtNavMesh& nm, dtPolyRef startRef, dtPolyRef endRef, const Vec3& startPos, const Vec3& endPos,
                std::vector<dtPolyRef>& path, bool& reached) const;

private:
    int node(const dtNavMesh& nm, dtPolyRef ref) const;

    std::vector<int> tileBase_;
    std::vector<dtPolyRef> refs_;
    std::vector<int> firstEdge_, edgeTo_;
    std::vector<Vec3> edgeMid_;
    // Search scratch, reused between searches (searches are not thread-safe, like Detour's).
    mutable std::vector<float> g_, total_;
    mutable std::vector<Vec3> pos_;
    mutable std::vector<int> parent_;
    mutable std::vector<std::uint32_t> stamp_;
    mutable std::uint32_t gen_ = 0;
    mutable std::vector<std::pair<float, int>> heap_;
};

}  // namespace eng::nav

namespace eng {

/// The world's state. Agents and obstacles live in slot maps: their keys are the public ids, so
/// a removed one's id reads as absent from then on, also once its slot holds another.
struct NavWorld::Impl {
    int maxAgents;
    NavBakeSettings settings;
    Vec3 extents{2.0f, 3.0f, 2.0f};
    nav::TileCacheParts parts;
    nav::BakedMesh mesh;
    std::unique_ptr<dtNavMeshQuery, nav::QueryFree> query;
    std::unique_ptr<dtCrowd, nav::CrowdFree> crowd;
    dtQueryFilter filter;
    nav::PolyGraph graph;
    mutable std::vector<dtPolyRef> pathScratch;

    SlotMap<nav::Obstacle> obstacles;
    std::vector<dtObstacleRef> pendingRemovals;
    bool carvingDirty = false;

    SlotMap<nav::Agent> agents;
    NavWorkCounts counts;

    /// A crowd agent held where it stands through the crowd's update this frame (a halted agent
    /// or a steering obstacle), and the polygon it is put back on.
    struct Pin {
        int idx;
        float pos[3];
        dtPolyRef ref;
    };
    std::vector<Pin> pins;  // reused every frame
    bool allHeld() const;
    /// Steering obstacles' stand-ins that sit out this frame's crowd update (see benchFarStandIns).
    std::vector<int> benched;
    std::vector<int> reachFrom;  // scratch: crowd slots whose neighbourhood is being widened
    void benchFarStandIns();

    explicit Impl(int max);

    nav::Agent* agent(NavAgentId id) { return agents.get(id.key); }
    const nav::Agent* agent(NavAgentId id) const { return agents.get(id.key); }
    nav::Obstacle* obstacle(NavObstacleId id) { return obstacles.get(id.key); }
    const nav::Obstacle* obstacle(NavObstacleId id) const { return obstacles.get(id.key); }
    const dtCrowdAgent* ca(const nav::Agent& a) const { return crowd ? crowd->getAgent(a.idx) : nullptr; }
    dtCrowdAgent* eca(const nav::Agent& a) { return crowd ? crowd->getEditableAgent(a.idx) : nullptr; }

    bool nearest(const Vec3& pos, const Vec3& ext, dtPolyRef& ref, Vec3& out) const;

    // Crowd setup (nav_world.cpp).
    dtCrowdAgentParams crowdParams(const nav::Agent& a) const;
    bool makeCrowd();
    void addPhantom(nav::Obstacle& o);
    void removePhantom(nav::Obstacle& o);
    bool placeAgent(nav::Agent& a, const Vec3& pos);

    // Movement requests (nav_world.cpp).
    static bool halted(const nav::Agent& a) {
        return a.stopped || !a.hasDest || a.arrived || a.failed || a.params.speed <= 0.0f;
    }
    bool requestMove(nav::Agent& a);
    void haltInCrowd(nav::Agent& a);
    float fullRemaining(const nav::Agent& a) const;

    // Carving (nav_world.cpp).
    dtStatus submitAdd(nav::Obstacle& o);
    void flushTileCache();
    template <class F>
    dtStatus withRoom(F&& f);
    bool applyCarving();
    void replanAfterCarving();

    // The agents' step (nav_step.cpp), stage by stage in the order step() calls them.
    void step(float dt);
    void pinHalted();
    void reseatOnRebuiltTiles();
    void steer(float dt);
    void holdPins();
    void detectArrival(float dt);
    void turn(float dt);
};

}  // namespace eng
