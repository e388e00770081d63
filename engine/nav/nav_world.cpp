// NavWorld: bake, queries, obstacles and agents over the baked tile-cache mesh. The polygon graph
// is in nav_graph.cpp, the agents' per-frame step in nav_step.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "nav_internal.h"

namespace eng {

// SplitMix64: the state moves on by an odd constant, so it passes through all 2^64 values before
// repeating, and the shift-and-multiply steps scramble a copy of it. The sequence depends only on
// the starting state, and zero is as good a start as any other.
std::uint64_t NavRandom::nextU64() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The shift by 40 keeps the top 24 of 64 bits. The largest result is 16777215 / 16777216, about
// 0.99999994, the same limit randomTrampoline() clamps to.
float NavRandom::next01() {
    // 24 random bits: every value is exactly representable and below 1.
    return static_cast<float>(nextU64() >> 40) * (1.0f / 16777216.0f);
}

namespace {

// Longest polygon corridor findPath() works with; a longer one is cut here and reported as
// Partial.
constexpr int kMaxPathPolys = 512;
// A new destination this close to the current one counts as the same, so setDestination() does not
// plan again.
constexpr float kSameDestination = 0.01f;  // metres

// Detour's random query takes a plain function pointer with no user data. The generator for the
// current call is reached through this thread-local slot, set only for the duration of that call,
// so concurrent queries on other threads and nested worlds never share generator state.
thread_local const std::function<float()>* tlsRandom = nullptr;
float randomTrampoline() {
    // Dereferenced unchecked: randomPointInRadius() fills the slot before it hands this function
    // to Detour.
    const float r = (*tlsRandom)();
    // A caller's generator may return exactly 1 or stray outside the range, while Detour expects
    // [0, 1). The upper limit is the largest float below 1.
    return std::clamp(r, 0.0f, 0.99999994f);
}

// The wanted state of an obstacle; applyCarving() compares it with o.ref, the actual state in the
// tile cache.
bool wantsCarve(const nav::Obstacle& o) { return o.enabled && o.mode == NavObstacleMode::Carve; }

}  // namespace

using nav::Agent;
using nav::fp;
using nav::kMaxCorners;
using nav::Obstacle;
using nav::toVec;

// One filter decides what is walkable for the queries, the crowd (makeCrowd() copies it) and the
// polygon graph, so the three agree. The crowd slots limited by max are shared by agents and
// steering obstacles.
NavWorld::Impl::Impl(int max) : maxAgents(max) {
    filter.setIncludeFlags(nav::kWalkFlag);
    filter.setExcludeFlags(0);
}

// Snaps a point to the mesh within a box of half-size ext. Detour reports success with a zero ref
// when the box holds no polygon, hence the second test. The out point is written only on success,
// so callers must check the result before using it.
bool NavWorld::Impl::nearest(const Vec3& pos, const Vec3& ext, dtPolyRef& ref, Vec3& out) const {
    if (!query) return false;
    float p[3];
    ref = 0;
    if (dtStatusFailed(query->findNearestPoly(fp(pos), fp(ext), &filter, &ref, p)) || !ref) return false;
    out = toVec(p);
    return true;
}

// --- Crowd setup ---------------------------------------------------------------------------------

dtCrowdAgentParams NavWorld::Impl::crowdParams(const Agent& a) const {
    // The ranges grow with the body: a radius of 0.5 gives 4 m for looking at neighbours and 15 m
    // for path optimization. The two zero type indices select the avoidance settings and the
    // filter that makeCrowd() stores in slot 0.
    dtCrowdAgentParams p{};
    p.radius = a.params.radius;
    p.height = a.params.height;
    p.maxAcceleration = a.params.acceleration;
    p.maxSpeed = a.params.speed;
    p.collisionQueryRange = a.params.radius * 8.0f;
    p.pathOptimizationRange = a.params.radius * 30.0f;
    p.separationWeight = 0.0f;
    p.updateFlags = nav::kWalkFlags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

// Needs the mesh in place, because the crowd keeps a pointer to it. Every slot index from an
// earlier crowd is void afterwards, so bake() seats obstacles and agents again. The 4.0 is the
// largest agent radius the crowd is sized for.
bool NavWorld::Impl::makeCrowd() {
    crowd.reset(dtAllocCrowd());
    if (!crowd || !crowd->init(maxAgents, 4.0f, mesh.navMesh.get())) {
        crowd.reset();
        logError("nav: could not create the crowd for ", maxAgents, " agents");
        return false;
    }
    *crowd->getEditableFilter(0) = filter;
    // Stored in slot 0, which crowdParams() selects through obstacleAvoidanceType.
    dtObstacleAvoidanceParams av{};
    av.velBias = 0.4f;
    av.weightDesVel = 2.0f;
    av.weightCurVel = 0.75f;
    av.weightSide = 0.75f;
    av.weightToi = 2.5f;
    av.horizTime = 2.5f;
    av.gridSize = 33;
    // Must be odd: with an even count this library version leaves one sample direction of
    // its pattern uninitialised, which made runs differ from one another.
    av.adaptiveDivs = 5;
    av.adaptiveRings = 2;
    av.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &av);
    return true;
}

// Steering obstacles are crowd agents that never move: the crowd's local avoidance steers
// other agents around them. Boxes are approximated by their enclosing circle.
void NavWorld::Impl::addPhantom(Obstacle& o) {
    // Does nothing for an obstacle that already has a slot, is disabled or carves, so callers may
    // pass any obstacle. To move one, its phantom has to be removed first.
    if (!crowd || o.phantom >= 0 || !o.enabled || o.mode != NavObstacleMode::Steer) return;
    dtCrowdAgentParams p{};
    // Half extents of 3 by 4 give a radius of 5. The circle covers the box at every yaw, so
    // turning the box does not change it.
    p.radius = o.shape == Obstacle::Shape::Cylinder
                   ? o.radius
                   : std::sqrt(o.halfExtents.x * o.halfExtents.x + o.halfExtents.z * o.halfExtents.z);
    p.height = o.shape == Obstacle::Shape::Cylinder ? o.height : o.halfExtents.y * 2.0f;
    p.collisionQueryRange = p.radius;
    p.pathOptimizationRange = p.radius;
    p.updateFlags = 0;
    // Stand it on the mesh below its centre so its height band overlaps walking agents.
    dtPolyRef ref;
    Vec3 on;
    // The obstacle is described by its middle, a crowd agent by its feet: a height of 2 centred at
    // y = 1 stands at y = 0. With no mesh nearby this unsnapped point is used.
    const Vec3 bottom = o.centre - Vec3(0, p.height * 0.5f, 0);
    const Vec3 at = nearest(bottom, extents, ref, on) ? on : bottom;
    o.phantom = crowd->addAgent(fp(at), &p);
    if (o.phantom < 0) logWarn("nav: no crowd slot left for a steering obstacle; it is ignored");
}

// The index is cleared even without a crowd, so that addPhantom() will seat the obstacle again
// later.
void NavWorld::Impl::removePhantom(Obstacle& o) {
    if (crowd && o.phantom >= 0) crowd->removeAgent(o.phantom);
    o.phantom = -1;
}

// Gives the agent a crowd slot at the mesh point nearest to pos. Fails if there is no crowd, no
// mesh within the query extents or no free slot.
bool NavWorld::Impl::placeAgent(Agent& a, const Vec3& pos) {
    dtPolyRef ref;
    Vec3 on;
    if (!crowd || !nearest(pos, extents, ref, on)) return false;
    const dtCrowdAgentParams p = crowdParams(a);
    a.idx = crowd->addAgent(fp(on), &p);
    a.appliedSpeed = a.params.speed;
    return a.idx >= 0;
}

// --- Movement requests ---------------------------------------------------------------------------

bool NavWorld::Impl::requestMove(Agent& a) {
    // Sends the agent's stored destination to the crowd. True means only that the destination has
    // mesh near it: the route is planned during later crowd updates, and pathStatus() tells how
    // that went. On failure the old target is dropped too, otherwise the agent would keep walking
    // to its previous destination.
    dtPolyRef ref;
    Vec3 on;
    a.arrived = false;
    a.failed = false;
    if (!crowd || !nearest(a.dest, extents, ref, on)) {
        a.failed = true;
        if (crowd) crowd->resetMoveTarget(a.idx);
        return false;
    }
    crowd->requestMoveTarget(a.idx, ref, fp(on));
    return true;
}

// Dropping the target alone would let the agent coast until its acceleration limit brought it to
// rest. With the velocities zeroed as well it stands still at once.
void NavWorld::Impl::haltInCrowd(Agent& a) {
    if (!crowd) return;
    crowd->resetMoveTarget(a.idx);
    if (dtCrowdAgent* c = eca(a)) {
        dtVset(c->vel, 0, 0, 0);
        dtVset(c->nvel, 0, 0, 0);
        dtVset(c->dvel, 0, 0, 0);
    }
}

// Length of the way left along the corridor, not the straight line to the destination. It is 0
// without a destination, after a failed request and while the corridor is empty. The corridor may
// end short of the destination, and then the distance to its end is what counts.
float NavWorld::Impl::fullRemaining(const Agent& a) const {
    const dtCrowdAgent* c = ca(a);
    if (!c || !a.hasDest || a.failed) return 0.0f;
    // A halted agent has no corridor left to measure, so the length noted when it halted is
    // returned.
    if (a.arrived || a.stopped) return a.remainingAtHalt;
    const int n = c->corridor.getPathCount();
    if (n == 0) return 0.0f;
    std::vector<float> pts(kMaxCorners * 3);
    int count = 0;
    query->findStraightPath(c->npos, c->corridor.getTarget(), c->corridor.getPath(), n, pts.data(), nullptr, nullptr,
                            &count, kMaxCorners);
    float d = 0.0f;
    // Corners (0,0,0), (3,0,0), (3,0,4) add up to 3 + 4 = 7, where the direct line would be 5.
    // With fewer than two corners the sum stays 0.
    for (int i = 1; i < count; ++i) d += dtVdist(&pts[(i - 1) * 3], &pts[i * 3]);
    return d;
}

// --- Carving ---------------------------------------------------------------------------------------

dtStatus NavWorld::Impl::submitAdd(Obstacle& o) {
    // Carve the footprint grown by the agent radius the mesh was baked for, so agents keep
    // their bodies clear of it just as they do of walls.
    const float r = settings.agentRadius;
    // The tile cache takes a cylinder by the middle of its base but a box by its centre, so only
    // the cylinder is shifted down: height 2 centred at y = 1 gets its base at y = 0.
    if (o.shape == Obstacle::Shape::Cylinder) {
        const Vec3 base = o.centre - Vec3(0, o.height * 0.5f, 0);
        return mesh.tileCache->addObstacle(fp(base), o.radius + r, o.height, &o.ref);
    }
    // Grown sideways only: half extents (1, 1, 0.5) with an agent radius of 0.4 become (1.4, 1,
    // 0.9).
    const Vec3 h = o.halfExtents + Vec3(r, 0, r);
    return mesh.tileCache->addBoxObstacle(fp(o.centre), fp(h), o.yawDeg * kDeg2Rad, &o.ref);
}

void NavWorld::Impl::flushTileCache() {
    // One update() call rebuilds at most one tile, so it is repeated until the cache reports that
    // nothing is left. A failed update ends the loop early, and the limit keeps it from running
    // forever.
    bool upToDate = false;
    for (int i = 0; i < 100000 && !upToDate; ++i)
        if (dtStatusFailed(mesh.tileCache->update(0.0f, mesh.navMesh.get(), &upToDate))) break;
}

template <class F>
dtStatus NavWorld::Impl::withRoom(F&& f) {
    // Runs a tile-cache request, and once more if the queue was full. A request refused for that
    // reason has queued nothing, so repeating it does not apply it twice. The status returned is
    // that of the last try, and callers still have to check it where failure matters.
    dtStatus s = f();
    if (dtStatusDetail(s, DT_BUFFER_TOO_SMALL)) {
        flushTileCache();  // the request queue is full: apply what is queued, then retry
        s = f();
    }
    return s;
}

/// Returns true if the mesh changed.
bool NavWorld::Impl::applyCarving() {
    // Brings the tile cache in line with the obstacles: first the entries of erased obstacles go,
    // then each remaining one is compared with its wanted state, and last the queued requests are
    // applied together. Many changes in one frame therefore cost one pass, and a frame without
    // changes returns here.
    if (!carvingDirty || !mesh.tileCache) return false;
    carvingDirty = false;
    bool changed = false;
    for (dtObstacleRef ref : pendingRemovals) {
        withRoom([&] { return mesh.tileCache->removeObstacle(ref); });
        changed = true;
    }
    pendingRemovals.clear();
    obstacles.forEach([&](SlotKey id, Obstacle& o) {
        const bool want = wantsCarve(o);
        // A moved obstacle passes through both blocks: its old footprint is removed, ref becomes
        // 0, and the new one is added below. A disabled one takes only this block, a new one only
        // the next, and an unchanged one neither.
        if (o.ref && (!want || o.dirty)) {
            const dtObstacleRef ref = o.ref;
            withRoom([&] { return mesh.tileCache->removeObstacle(ref); });
            o.ref = 0;
            changed = true;
        }
        if (want && !o.ref) {
            // An obstacle that is refused keeps ref 0, so a later carving pass tries it again
            // while it still wants to carve.
            const dtStatus s = withRoom([&] { return submitAdd(o); });
            if (dtStatusFailed(s)) {
                logWarn("nav: obstacle ", id.index, " could not be carved (",
                        dtStatusDetail(s, DT_OUT_OF_MEMORY) ? "too many obstacles" : "bad shape", "); it is ignored");
                o.ref = 0;
            }
            changed = true;
        }
        o.dirty = false;
    });
    if (changed) {
        // Counts passes, not single tiles. The graph is built from the mesh polygons, so it must
        // follow the flush; built earlier it would hold polygons the flush is about to replace.
        ++counts.tileRebuilds;
        flushTileCache();
        graph.build(*mesh.navMesh, filter);
    }
    return changed;
}

/// After tiles were rebuilt: agents whose corridor lost a polygon, or that were held short of
/// their goal, plan again (their velocity is kept).
void NavWorld::Impl::replanAfterCarving() {
    // Stopped agents are left out because resume() plans for them anyway.
    agents.forEach([&](SlotKey, Agent& a) {
        if (!a.hasDest || a.stopped) return;
        const dtCrowdAgent* c = ca(a);
        if (!c) return;
        // Held short of the goal (or unable to plan): the change may have opened a way.
        bool replan = a.failed || c->partial || (a.arrived && a.partialAtHalt);
        // An agent standing at its real goal must not be set walking again, even if its polygons
        // were replaced.
        if (!replan && a.arrived) return;
        const dtPolyRef* path = c->corridor.getPath();
        // A rebuilt tile gives its polygons new refs, so old ones turn invalid even where the
        // shape stayed the same. The scan ends at the first stale ref.
        for (int i = 0; i < c->corridor.getPathCount() && !replan; ++i) replan = !mesh.navMesh->isValidPolyRef(path[i]);
        // The target polygon need not be in the corridor, for instance when the corridor ends
        // short of it, so it is checked separately.
        if (!replan && c->targetRef && !mesh.navMesh->isValidPolyRef(c->targetRef)) replan = true;
        if (replan) requestMove(a);
    });
}

// --- Construction and bake -------------------------------------------------------------------------

NavWorld::NavWorld(int maxAgents) : impl_(std::make_unique<Impl>(std::max(1, maxAgents))) {}
NavWorld::~NavWorld() {
    // The crowd and query refer to the mesh; free them first.
    impl_->crowd.reset();
    impl_->query.reset();
}

// Replaces the mesh while agent and obstacle ids stay valid; only their crowd slots and tile-cache
// refs are made anew. The old mesh goes before the new one is tried, so a failed bake leaves the
// world without any mesh and hasMesh() returns false.
NavBakeResult NavWorld::bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                             const std::filesystem::path& cacheFile) {
    Impl& m = *impl_;
    // Remember the agents' places: the crowd is rebuilt on the new mesh.
    std::vector<std::optional<Vec3>> placed(m.agents.slotCount());
    m.agents.forEach([&](SlotKey id, const Agent& a) {
        // Has to be read before the crowd is freed below. Entries are indexed by slot; an agent
        // without a crowd agent leaves its entry empty.
        if (const dtCrowdAgent* c = m.ca(a)) placed[id.index] = toVec(c->npos);
    });
    m.crowd.reset();
    m.query.reset();
    m.mesh = {};
    // The refs and phantom slots belong to the tile cache and crowd just freed. The shapes and
    // poses are kept, and from them the obstacles are placed again.
    m.obstacles.forEach([](SlotKey, Obstacle& o) {
        o.ref = 0;
        o.phantom = -1;
        o.dirty = true;
    });
    // These refs point into the old tile cache and mean nothing to the new one.
    m.pendingRemovals.clear();

    const std::uint64_t hash = bakeHash(geometry, settings);
    NavBakeResult result = NavBakeResult::Failed;
    nav::BakedMesh built;
    // An empty path skips both loading and saving. Only a freshly built mesh is written out; one
    // that came from the cache is not.
    if (!cacheFile.empty() && nav::loadCache(cacheFile, hash, m.parts, built)) {
        result = NavBakeResult::LoadedFromCache;
    } else if (nav::buildMesh(geometry, settings, m.parts, built)) {
        result = NavBakeResult::Built;
        if (!cacheFile.empty()) nav::saveCache(cacheFile, hash, built);
    }
    if (result == NavBakeResult::Failed) return result;
    m.settings = settings;
    m.mesh = std::move(built);
    m.query.reset(dtAllocNavMeshQuery());
    // The mesh was moved into place first, because both the query and the crowd keep pointers to
    // it. If either cannot be made, everything is taken back and the world is as after a failed
    // bake.
    if (!m.query || dtStatusFailed(m.query->init(m.mesh.navMesh.get(), 2048)) || !m.makeCrowd()) {
        logError("nav: could not create the mesh query");
        m.query.reset();
        m.mesh = {};
        return NavBakeResult::Failed;
    }
    m.graph.build(*m.mesh.navMesh, m.filter);
    // Steering obstacles take their crowd slots before the agents do, out of the same limited
    // number.
    m.obstacles.forEach([&](SlotKey, Obstacle& o) { m.addPhantom(o); });
    // Carving waits for the next update(); until then paths run through carving obstacles. With
    // steering obstacles only, that pass finds nothing to change.
    m.carvingDirty = !m.obstacles.empty();
    m.agents.forEach([&](SlotKey id, Agent& a) {
        // An agent with no remembered place is tried at the origin.
        if (!m.placeAgent(a, placed[id.index].value_or(Vec3(0)))) {
            logWarn("nav: agent ", id.index, " has no mesh near it after the re-bake");
            return;
        }
        if (a.hasDest && !a.stopped && !a.arrived) m.requestMove(a);
    });
    return result;
}

bool NavWorld::hasMesh() const { return impl_->query != nullptr; }
const NavBakeSettings& NavWorld::settings() const { return impl_->settings; }

int NavWorld::polygonCount() const {
    const dtNavMesh* nm = impl_->mesh.navMesh.get();
    if (!nm || !impl_->query) return 0;
    int n = 0;
    // The mesh has a fixed number of tile slots, and unused ones have no header.
    for (int i = 0; i < nm->getMaxTiles(); ++i)
        if (const dtMeshTile* t = nm->getTile(i); t->header) n += t->header->polyCount;
    return n;
}

// --- Queries -------------------------------------------------------------------------------------

void NavWorld::setQueryExtents(const Vec3& halfExtents) { impl_->extents = glm::max(halfExtents, Vec3(0.01f)); }
Vec3 NavWorld::queryExtents() const { return impl_->extents; }

// Snaps both ends to the mesh, searches the polygon graph for a corridor and pulls a straight path
// through it. Any failing step returns an empty path with its default status. The corridor is kept
// in the world's scratch buffer, which each search overwrites.
NavPath NavWorld::findPath(const Vec3& start, const Vec3& end) const {
    const Impl& m = *impl_;
    NavPath out;
    dtPolyRef sRef, eRef;
    Vec3 s, e;
    if (!m.nearest(start, m.extents, sRef, s) || !m.nearest(end, m.extents, eRef, e)) return out;
    bool reached = false;
    std::vector<dtPolyRef>& corridor = m.pathScratch;
    if (!m.graph.search(*m.mesh.navMesh, sRef, eRef, s, e, corridor, reached) || corridor.empty()) return out;
    // Of 700 polygons the first 512 are kept, and the path is then Partial.
    if (corridor.size() > std::size_t(kMaxPathPolys)) {
        corridor.resize(std::size_t(kMaxPathPolys));
        reached = false;
    }
    const dtPolyRef* polys = corridor.data();
    const int n = static_cast<int>(corridor.size());
    Vec3 endOnPath = e;
    // The search stopped short of the end polygon. The path then ends at the point of the last
    // polygon closest to the goal, so that its end lies inside the corridor.
    if (polys[n - 1] != eRef) {
        float c[3];
        m.query->closestPointOnPoly(polys[n - 1], fp(e), c, nullptr);
        endOnPath = toVec(c);
    }
    float pts[kMaxCorners * 3];
    int count = 0;
    if (dtStatusFailed(
            m.query->findStraightPath(fp(s), fp(endOnPath), polys, n, pts, nullptr, nullptr, &count, kMaxCorners)))
        return out;
    out.corners.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.corners.push_back(toVec(&pts[i * 3]));
    out.status = reached && polys[n - 1] == eRef ? NavPathStatus::Complete : NavPathStatus::Partial;
    return out;
}

std::optional<Vec3> NavWorld::nearestPoint(const Vec3& pos) const { return nearestPoint(pos, impl_->extents); }

// The half extents describe a box, so the point found may be farther away than any one of them. A
// caller who means a radius has to check the distance as well.
std::optional<Vec3> NavWorld::nearestPoint(const Vec3& pos, const Vec3& halfExtents) const {
    dtPolyRef ref;
    Vec3 out;
    if (!impl_->nearest(pos, halfExtents, ref, out)) return std::nullopt;
    return out;
}

std::optional<Vec3> NavWorld::randomPointInRadius(const Vec3& centre, float radius, NavRandom& rng) const {
    const std::function<float()> f = [&rng] { return rng.next01(); };
    return randomPointInRadius(centre, radius, f);
}

std::optional<Vec3> NavWorld::randomPointInRadius(const Vec3& centre, float radius,
                                                  const std::function<float()>& rand01) const {
    const Impl& m = *impl_;
    dtPolyRef startRef;
    Vec3 start;
    // Written as a negated comparison so that a NaN radius is refused too; a radius of 0 is
    // allowed.
    if (!rand01 || !(radius >= 0.0f) || !m.nearest(centre, m.extents, startRef, start)) return std::nullopt;
    // Detour picks a polygon that touches the circle and a point anywhere in it, so the point
    // can fall outside; draw again until it lies inside.
    const std::function<float()>* saved = tlsRandom;
    // The previous value is put back afterwards instead of null, so a generator that itself calls
    // this function does not lose the outer call's slot.
    tlsRandom = &rand01;
    std::optional<Vec3> result;
    for (int attempt = 0; attempt < 32 && !result; ++attempt) {
        dtPolyRef ref = 0;
        float p[3];
        if (dtStatusFailed(m.query->findRandomPointAroundCircle(startRef, fp(centre), radius, &m.filter,
                                                                randomTrampoline, &ref, p)))
            break;
        // Measured from the requested centre, not from its snapped point. With a centre 1 m above
        // flat ground and a radius of 0.5 no draw can pass, nor can the fallback below, and the
        // result is empty.
        if (glm::distance(toVec(p), centre) <= radius) result = toVec(p);
    }
    tlsRandom = saved;
    // If no draw landed inside, the snapped centre serves, provided it lies within the radius
    // itself.
    if (!result && glm::distance(start, centre) <= radius) result = start;
    return result;
}

// --- Obstacles -----------------------------------------------------------------------------------

NavObstacleId NavWorld::addBoxObstacle(const Vec3& centre, const Vec3& halfExtents, float yRotationDeg,
                                       NavObstacleMode mode) {
    Impl& m = *impl_;
    Obstacle o;
    o.shape = Obstacle::Shape::Box;
    o.mode = mode;
    o.centre = centre;
    o.halfExtents = glm::abs(halfExtents);
    o.yawDeg = yRotationDeg;
    const SlotKey id = m.obstacles.insert(o);
    // Works on the stored obstacle, not the local copy, because the phantom index is written into
    // it.
    m.addPhantom(*m.obstacles.get(id));
    // Combined with the old value so that adding a steering obstacle does not cancel a carve still
    // waiting for update().
    m.carvingDirty = m.carvingDirty || mode == NavObstacleMode::Carve;
    return NavObstacleId{id};
}

NavObstacleId NavWorld::addCylinderObstacle(const Vec3& centre, float radius, float height, NavObstacleMode mode) {
    Impl& m = *impl_;
    Obstacle o;
    o.shape = Obstacle::Shape::Cylinder;
    o.mode = mode;
    o.centre = centre;
    o.radius = std::abs(radius);
    o.height = std::abs(height);
    const SlotKey id = m.obstacles.insert(o);
    m.addPhantom(*m.obstacles.get(id));
    m.carvingDirty = m.carvingDirty || mode == NavObstacleMode::Carve;
    return NavObstacleId{id};
}

// A steering obstacle disappears at once, a carved hole only at the next update(). Its ref is
// saved in pendingRemovals first, since erasing the record would lose the only handle to the hole.
// An obstacle not carved yet has ref 0 and needs no pass.
bool NavWorld::removeObstacle(NavObstacleId id) {
    Impl& m = *impl_;
    Obstacle* o = m.obstacle(id);
    if (!o) return false;
    m.removePhantom(*o);
    if (o->ref) {
        m.pendingRemovals.push_back(o->ref);
        m.carvingDirty = true;
    }
    m.obstacles.erase(id.key);
    return true;
}

void NavWorld::setObstacleEnabled(NavObstacleId id, bool enabled) {
    Impl& m = *impl_;
    Obstacle* o = m.obstacle(id);
    if (!o || o->enabled == enabled) return;
    // Set before addPhantom(), which refuses a disabled obstacle.
    o->enabled = enabled;
    if (o->mode == NavObstacleMode::Carve) {
        m.carvingDirty = true;
    } else if (enabled) {
        m.addPhantom(*o);
    } else {
        m.removePhantom(*o);
    }
}

bool NavWorld::isObstacleEnabled(NavObstacleId id) const {
    const Obstacle* o = impl_->obstacle(id);
    return o && o->enabled;
}

void NavWorld::setObstaclePose(NavObstacleId id, const Vec3& centre, float yRotationDeg) {
    Impl& m = *impl_;
    Obstacle* o = m.obstacle(id);
    // The same pose again (its object was written without moving): nothing to re-carve.
    if (!o || (o->centre == centre && o->yawDeg == yRotationDeg)) return;
    o->centre = centre;
    o->yawDeg = yRotationDeg;
    if (o->mode == NavObstacleMode::Carve) {
        // Marks the existing footprint as outdated; without it applyCarving() would see a wanted
        // obstacle with a ref and leave it in its old place.
        o->dirty = true;
        m.carvingDirty = true;
    } else {
        // Removed first, because addPhantom() ignores an obstacle that already has a slot.
        m.removePhantom(*o);
        m.addPhantom(*o);
    }
}

bool NavWorld::hasObstacle(NavObstacleId id) const { return impl_->obstacles.contains(id.key); }
bool NavWorld::obstacleChangesPending() const { return impl_->carvingDirty; }

// --- Agents --------------------------------------------------------------------------------------

NavAgentId NavWorld::addAgent(const Vec3& pos, const NavAgentParams& params, float yawDeg) {
    Impl& m = *impl_;
    Agent a;
    a.params = params;
    a.params.radius = std::max(params.radius, 0.01f);
    a.params.height = std::max(params.height, 0.01f);
    a.params.speed = std::max(params.speed, 0.0f);
    a.params.acceleration = std::max(params.acceleration, 0.0f);
    a.params.stoppingDistance = std::max(params.stoppingDistance, 0.0f);
    a.yawDeg = yawDeg;
    // The agent is stored only once it has a crowd slot, so a failed call leaves no record behind
    // and returns an empty id.
    if (!m.placeAgent(a, pos)) {
        logWarn("nav: no mesh near (", pos.x, ", ", pos.y, ", ", pos.z, ") to place an agent");
        return {};
    }
    return NavAgentId{m.agents.insert(a)};
}

bool NavWorld::removeAgent(NavAgentId id) {
    Impl& m = *impl_;
    Agent* a = m.agent(id);
    if (!a) return false;
    if (m.crowd && a->idx >= 0) m.crowd->removeAgent(a->idx);
    m.agents.erase(id.key);
    return true;
}

bool NavWorld::hasAgent(NavAgentId id) const { return impl_->agents.contains(id.key); }

void NavWorld::setAgentParams(NavAgentId id, const NavAgentParams& params) {
    Impl& m = *impl_;
    Agent* a = m.agent(id);
    if (!a) return;
    // Read before the parameters are overwritten below.
    const bool wasStill = a->params.speed <= 0.0f;
    a->params = params;
    a->params.speed = std::max(params.speed, 0.0f);
    // Without a crowd agent the values are just stored; placeAgent() uses them the next time the
    // agent is seated.
    if (m.ca(*a)) {
        const dtCrowdAgentParams p = m.crowdParams(*a);
        m.crowd->updateAgentParameters(a->idx, &p);
        a->appliedSpeed = p.maxSpeed;
        // Held at speed 0 the agent was pinned and its corridor cut back to where it stood:
        // with a speed again it plans its way to the same destination.
        if (wasStill && a->params.speed > 0.0f && a->hasDest && !a->arrived && !a->stopped && !a->failed)
            m.requestMove(*a);
    }
}

NavAgentParams NavWorld::agentParams(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    return a ? a->params : NavAgentParams{};
}

bool NavWorld::setDestination(NavAgentId id, const Vec3& dest) {
    Impl& m = *impl_;
    Agent* a = m.agent(id);
    if (!a || !m.crowd) return false;
    // Makes it cheap to set the same destination every frame, and an arrived agent stays arrived.
    // The stored point does not creep along: a target moving 4 mm per call is ignored at 4 and 8
    // mm and planned for at 12 mm.
    if (a->hasDest && glm::distance(a->dest, dest) <= kSameDestination) return !a->failed;
    a->hasDest = true;
    a->dest = dest;
    if (a->stopped) {
        // Planned when resumed; only check the destination is usable.
        dtPolyRef ref;
        Vec3 on;
        a->arrived = false;
        a->failed = !m.nearest(dest, m.extents, ref, on);
        a->stoppedStatus = a->failed ? NavPathStatus::Invalid : NavPathStatus::Pending;
        a->remainingAtHalt = 0;
        return !a->failed;
    }
    return m.requestMove(*a);
}

std::optional<Vec3> NavWorld::destination(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    if (!a || !a->hasDest) return std::nullopt;
    return a->dest;
}

// The stopped flag stays as it is, so a stopped agent needs resume() before it walks to a later
// destination.
void NavWorld::clearDestination(NavAgentId id) {
    Impl& m = *impl_;
    Agent* a = m.agent(id);
    if (!a) return;
    a->hasDest = false;
    a->arrived = false;
    a->failed = false;
    m.haltInCrowd(*a);
}

void NavWorld::stop(NavAgentId id) {
    Impl& m = *impl_;
    Agent* a = m.agent(id);
    if (!a || a->stopped) return;
    // Keep what the path looked like: while stopped the crowd holds no path for the agent.
    a->stoppedStatus = pathStatus(id);
    // Status and distance must both be taken before the flag is set and the corridor dropped,
    // since they read these. An arrived agent keeps the distance noted on arrival.
    if (!a->arrived) a->remainingAtHalt = m.fullRemaining(*a);
    a->stopped = true;
    m.haltInCrowd(*a);
}

void NavWorld::resume(NavAgentId id) {
    Impl& m = *impl_;
    Agent* a = m.agent(id);
    if (!a || !a->stopped) return;
    a->stopped = false;
    if (a->hasDest && !a->arrived) m.requestMove(*a);
}

bool NavWorld::isStopped(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    return a && a->stopped;
}

// The target point is checked first, so a warp to a place without mesh leaves the agent and its
// path untouched. A successful one drops the destination but keeps the stopped flag.
bool NavWorld::warp(NavAgentId id, const Vec3& pos) {
    Impl& m = *impl_;
    Agent* a = m.agent(id);
    if (!a || !m.crowd) return false;
    dtPolyRef ref;
    Vec3 on;
    if (!m.nearest(pos, m.extents, ref, on)) return false;
    // Re-adding resets the corridor, velocity and movement request in one go.
    m.crowd->removeAgent(a->idx);
    const dtCrowdAgentParams p = m.crowdParams(*a);
    a->idx = m.crowd->addAgent(fp(on), &p);
    a->appliedSpeed = p.maxSpeed;
    a->hasDest = false;
    a->arrived = false;
    a->failed = false;
    return a->idx >= 0;
}

Vec3 NavWorld::position(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    const dtCrowdAgent* c = a ? impl_->ca(*a) : nullptr;
    return c ? toVec(c->npos) : Vec3(0);
}

Vec3 NavWorld::velocity(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    const dtCrowdAgent* c = a ? impl_->ca(*a) : nullptr;
    // A halted agent reports exactly zero whatever the crowd holds for it;
    // NavModule::navigationStep() relies on this to leave its object alone.
    if (!c || impl_->halted(*a)) return Vec3(0);
    return toVec(c->vel);
}

float NavWorld::yaw(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    return a ? a->yawDeg : 0.0f;
}

float NavWorld::remainingDistance(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    return a ? impl_->fullRemaining(*a) : 0.0f;
}

// Can be true together with pathPending(): while the crowd waits for the full route, the agent
// already follows a first stretch of it.
bool NavWorld::hasPath(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    const dtCrowdAgent* c = a ? impl_->ca(*a) : nullptr;
    if (!c || !a->hasDest || a->arrived || a->failed) return false;
    if (a->stopped) return a->stoppedStatus == NavPathStatus::Complete || a->stoppedStatus == NavPathStatus::Partial;
    return c->targetState == DT_CROWDAGENT_TARGET_VALID || c->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           c->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavWorld::pathPending(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    const dtCrowdAgent* c = a ? impl_->ca(*a) : nullptr;
    if (!c || !a->hasDest || a->arrived || a->failed || a->stopped) return false;
    return c->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           c->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           c->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// The order of the tests matters: failure wins over arrival, arrival over being stopped, and only
// a moving agent is judged by the crowd's state. stop() calls this before it sets the stopped
// flag, to keep the live answer.
NavPathStatus NavWorld::pathStatus(NavAgentId id) const {
    const Impl& m = *impl_;
    const Agent* a = m.agent(id);
    const dtCrowdAgent* c = a ? m.ca(*a) : nullptr;
    if (!c || !a->hasDest) return NavPathStatus::None;
    if (a->failed) return NavPathStatus::Invalid;
    if (a->arrived) {
        return a->partialAtHalt ? NavPathStatus::Partial : NavPathStatus::Complete;
    }
    if (a->stopped) return a->stoppedStatus;
    switch (c->targetState) {
        case DT_CROWDAGENT_TARGET_VALID: return c->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        case DT_CROWDAGENT_TARGET_FAILED: return NavPathStatus::Invalid;
        default: return NavPathStatus::Pending;
    }
}

const NavWorkCounts& NavWorld::workCounts() const { return impl_->counts; }

bool NavWorld::hasArrived(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    return a && a->hasDest && a->arrived;
}

int NavWorld::agentCount() const { return static_cast<int>(impl_->agents.size()); }

// --- Frame ---------------------------------------------------------------------------------------

void NavWorld::update(float dt) {
    // Obstacles are carved and agents replanned before the step, so nobody walks on polygons that
    // are gone. A dt of 0 still applies obstacle changes without moving anyone.
    Impl& m = *impl_;
    if (!m.crowd) return;
    if (m.applyCarving()) m.replanAfterCarving();
    if (dt > 0.0f) m.step(dt);
}

}  // namespace eng
