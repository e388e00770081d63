#pragma once
/// Navigation world: a tiled navigation mesh baked from static geometry, path queries, run-time
/// obstacles (carving or steering-only) and a crowd of walking agents.
///
/// Self-contained: it knows nothing of scene objects. Agents and obstacles are addressed by ids;
/// the engine's components keep an id each and copy positions in and out once per frame.
///
/// Frame order: the engine calls update(dt) once per frame in its navigation phase. It first
/// applies the obstacle changes made since the last call (tiles are re-carved, agents whose path
/// crossed a changed tile re-plan), then moves all agents.
///
/// Not thread-safe: use one world from one thread (queries share search scratch space).
/// Mesh heights are voxel-accurate: points on the mesh can sit up to one cell height (0.2 m by
/// default) above the real floor, so snap visuals to physics ground where that matters.
/// Steering obstacles occupy crowd slots, so they count toward maxAgents.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/slot_map.h"

namespace eng {

/// Walkable static geometry: a world-space triangle soup.
struct NavGeometry {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  ///< three per triangle

    /// Appends the 12 triangles of a box (full size, centre, rotation in Euler radians X, Y, Z).
    void addBox(const Vec3& centre, const Vec3& size, const Vec3& rotationRadians = Vec3(0));
    /// Appends one triangle.
    void addTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
};

/// Bake settings. Distances in metres, the slope in degrees.
struct NavBakeSettings {
    float agentRadius = 0.6f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.9f;
    float agentMaxSlopeDeg = 45.0f;
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    int tileSize = 48;  ///< cells per tile side
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    float regionMinSize = 8.0f;     ///< cells (side of a square)
    float regionMergeSize = 20.0f;  ///< cells (side of a square)
    int maxObstacles = 256;         ///< carving obstacles that can exist at once
};

enum class NavBakeResult : std::uint8_t {
    Built,            ///< baked from the geometry (and written to the cache file if one was given)
    LoadedFromCache,  ///< a matching cache file was loaded
    Failed,           ///< no mesh: empty geometry or bad settings (logged)
};

enum class NavPathStatus : std::uint8_t {
    None,      ///< agent: no destination
    Pending,   ///< agent: the full path is still being searched
    Complete,  ///< the path reaches the requested end
    Partial,   ///< the end cannot be reached; the path leads to the closest reachable point
    Invalid,   ///< start or end is not near the mesh, or the search failed
};

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  ///< straightened path, start and end included
};

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;              ///< m/s
    float acceleration = 8.0f;       ///< m/s², also used as braking deceleration
    float angularSpeedDeg = 360.0f;  ///< how fast the facing turns toward the movement
    float stoppingDistance = 0.0f;   ///< the agent halts this far (along the path) from its goal
    bool autoBraking = true;         ///< slow down before the goal instead of stopping hard
};

enum class NavObstacleMode : std::uint8_t {
    Carve,  ///< cut out of the mesh: paths go around (applied in update())
    Steer,  ///< left in the mesh: agents steer around it locally, as a circle
};

/// Ids are keys into the world's slot maps: once an agent or obstacle is removed its id reads as
/// absent (calls on it do nothing, reads give defaults), also after its slot holds another one.
/// A default id is "none".
struct NavAgentId {
    SlotKey key;
    explicit operator bool() const { return key.generation != 0; }
    bool operator==(const NavAgentId&) const = default;
};
struct NavObstacleId {
    SlotKey key;
    explicit operator bool() const { return key.generation != 0; }
    bool operator==(const NavObstacleId&) const = default;
};

/// Work the navigation did since the world was made; tests and benchmarks read it to check that
/// nothing is redone when nothing changed.
struct NavWorkCounts {
    /// Carving passes that rebuilt tiles of the mesh.
    int tileRebuilds = 0;
    /// Agents (steering obstacles included) put back on the mesh because the polygon they stood
    /// on was rebuilt: each is a nearest-polygon search.
    int relocations = 0;
    /// Frames in which the crowd moved its agents. A frame in which every agent is held (halted
    /// agents, steering obstacles) and none waits for a path leaves the crowd alone.
    int crowdUpdates = 0;
};

/// Small seeded random source (SplitMix64) for deterministic random queries.
class NavRandom {
public:
    explicit NavRandom(std::uint64_t seed = 0) : state_(seed) {}
    std::uint64_t nextU64();
    /// Uniform in [0, 1).
    float next01();

private:
    std::uint64_t state_;
};

class NavWorld {
public:
    explicit NavWorld(int maxAgents = 128);
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // --- Bake -----------------------------------------------------------------------------

    /// Builds the mesh. With a cache file: if it holds the mesh for this very geometry and these
    /// settings it is loaded instead; a stale, broken or truncated file is logged, rebuilt and
    /// rewritten (atomically). Existing obstacles and agents are kept and moved to the new mesh.
    NavBakeResult bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                       const std::filesystem::path& cacheFile = {});
    bool hasMesh() const;
    const NavBakeSettings& settings() const;
    /// 64-bit hash of geometry and settings that keys the cache file.
    static std::uint64_t bakeHash(const NavGeometry& geometry, const NavBakeSettings& settings);
    /// Polygons in the mesh (all tiles); for tools and tests.
    int polygonCount() const;

    // --- Queries ----------------------------------------------------------------------------

    /// Half extents of the box searched around a point to find the mesh (default 2, 3, 2).
    void setQueryExtents(const Vec3& halfExtents);
    Vec3 queryExtents() const;

    NavPath findPath(const Vec3& start, const Vec3& end) const;
    /// Nearest point on the mesh within the search box (default: queryExtents()).
    std::optional<Vec3> nearestPoint(const Vec3& pos) const;
    std::optional<Vec3> nearestPoint(const Vec3& pos, const Vec3& halfExtents) const;
    /// A random mesh point connected to the mesh near `centre`, at most `radius` away from it
    /// (3D distance). Deterministic for a given generator state.
    std::optional<Vec3> randomPointInRadius(const Vec3& centre, float radius, NavRandom& rng) const;
    /// Same with any generator returning floats in [0, 1).
    std::optional<Vec3> randomPointInRadius(const Vec3& centre, float radius,
                                            const std::function<float()>& rand01) const;

    // --- Obstacles --------------------------------------------------------------------------

    /// Box: centre, half extents, rotation about Y in degrees.
    NavObstacleId addBoxObstacle(const Vec3& centre, const Vec3& halfExtents, float yRotationDeg,
                                 NavObstacleMode mode = NavObstacleMode::Carve);
    /// Upright cylinder: centre, radius, full height.
    NavObstacleId addCylinderObstacle(const Vec3& centre, float radius, float height,
                                      NavObstacleMode mode = NavObstacleMode::Carve);
    bool removeObstacle(NavObstacleId id);
    /// A disabled obstacle has no effect at all.
    void setObstacleEnabled(NavObstacleId id, bool enabled);
    bool isObstacleEnabled(NavObstacleId id) const;
    /// Moves an obstacle (centre and Y rotation in degrees); carving ones re-carve in update().
    void setObstaclePose(NavObstacleId id, const Vec3& centre, float yRotationDeg);
    bool hasObstacle(NavObstacleId id) const;
    /// True when carving changes wait for the next update().
    bool obstacleChangesPending() const;

    // --- Agents -----------------------------------------------------------------------------

    /// Adds an agent at the mesh point nearest `pos`; returns a null id if no mesh is near.
    NavAgentId addAgent(const Vec3& pos, const NavAgentParams& params, float yawDeg = 0.0f);
    bool removeAgent(NavAgentId id);
    bool hasAgent(NavAgentId id) const;
    void setAgentParams(NavAgentId id, const NavAgentParams& params);
    NavAgentParams agentParams(NavAgentId id) const;

    /// Starts moving toward `dest`. A destination within 1 cm of the current one does nothing.
    /// Re-planning keeps the agent's velocity. Returns false if `dest` is not near the mesh.
    bool setDestination(NavAgentId id, const Vec3& dest);
    std::optional<Vec3> destination(NavAgentId id) const;
    /// Drops the destination; the agent halts.
    void clearDestination(NavAgentId id);
    /// Halts in place, keeping the destination; resume() walks on.
    void stop(NavAgentId id);
    void resume(NavAgentId id);
    bool isStopped(NavAgentId id) const;
    /// Puts the agent at the mesh point nearest `pos`; clears its path and velocity.
    bool warp(NavAgentId id, const Vec3& pos);

    Vec3 position(NavAgentId id) const;
    /// Exactly zero when the agent is halted: speed 0, stopped, no path, or arrived.
    Vec3 velocity(NavAgentId id) const;
    /// Facing about Y in degrees (0 = +Z, 90 = +X).
    float yaw(NavAgentId id) const;
    /// Distance along the path to its end; 0 without a path.
    float remainingDistance(NavAgentId id) const;
    bool hasPath(NavAgentId id) const;
    bool pathPending(NavAgentId id) const;
    NavPathStatus pathStatus(NavAgentId id) const;
    /// True once the agent halted at (or within stopping distance of) the end of its path.
    bool hasArrived(NavAgentId id) const;
    int agentCount() const;

    // --- Frame ------------------------------------------------------------------------------

    /// Applies obstacle changes, re-plans affected agents, then moves the agents by dt seconds
    /// (dt <= 0 only applies the obstacle changes).
    void update(float dt);
    const NavWorkCounts& workCounts() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
