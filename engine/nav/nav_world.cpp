// NavWorld: queries, obstacles and the agent crowd over the baked tile-cache mesh.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "nav_internal.h"

namespace eng {

std::uint64_t NavRandom::nextU64() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float NavRandom::next01() {
    // 24 random bits: every value is exactly representable and below 1.
    return static_cast<float>(nextU64() >> 40) * (1.0f / 16777216.0f);
}

namespace {

constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr float kSameDestination = 0.01f;  // metres
constexpr float kArriveTolerance = 0.05f;  // metres past the stopping distance that count as there
constexpr float kMovingSpeed = 1e-3f;      // below this an agent does not turn
constexpr unsigned char kWalkFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                                     DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

const float* fp(const Vec3& v) { return &v.x; }
Vec3 toVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

// Detour's random query takes a plain function pointer with no user data. The generator for the
// current call is reached through this thread-local slot, set only for the duration of that call,
// so concurrent queries on other threads and nested worlds never share generator state.
thread_local const std::function<float()>* tlsRandom = nullptr;
float randomTrampoline() {
    const float r = (*tlsRandom)();
    return std::clamp(r, 0.0f, 0.99999994f);
}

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
    bool arrived = false;   // halted at the end of the current path
    bool failed = false;    // destination could not be planned
    bool partialAtHalt = false;   // the path it halted at the end of did not reach the goal
    float remainingAtHalt = 0;    // what was left of the path then
    NavPathStatus stoppedStatus = NavPathStatus::None;  // path state when stop() was called
    float appliedSpeed = -1;  // maxSpeed last given to the crowd
};

/// The mesh's polygons as a compact graph for path searches: neighbours and the portal midpoints
/// between them are worked out once per mesh change instead of on every expansion. The search
/// follows Detour's own A* (node position = midpoint of the portal it was first reached through,
/// costs = distances between those points, heuristic scaled by 0.999, closed nodes may re-open,
/// the node nearest the goal ends a partial path).
class PolyGraph {
    static bool passes(const dtQueryFilter& f, const dtPoly& p) {
        return (p.flags & f.getIncludeFlags()) != 0 && (p.flags & f.getExcludeFlags()) == 0;
    }

public:
    void build(const dtNavMesh& nm, const dtQueryFilter& filter) {
        tileBase_.assign(static_cast<std::size_t>(nm.getMaxTiles()), -1);
        refs_.clear();
        firstEdge_.clear();
        edgeTo_.clear();
        edgeMid_.clear();
        for (int t = 0; t < nm.getMaxTiles(); ++t) {
            const dtMeshTile* tile = nm.getTile(t);
            if (!tile->header) continue;
            tileBase_[std::size_t(t)] = static_cast<int>(refs_.size());
            const dtPolyRef base = nm.getPolyRefBase(tile);
            for (int i = 0; i < tile->header->polyCount; ++i) refs_.push_back(base | dtPolyRef(i));
        }
        for (dtPolyRef ref : refs_) {
            firstEdge_.push_back(static_cast<int>(edgeTo_.size()));
            const dtMeshTile* tile;
            const dtPoly* poly;
            nm.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
            if (poly->getType() != DT_POLYTYPE_GROUND || !passes(filter, *poly)) continue;
            for (unsigned k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                const dtLink& link = tile->links[k];
                const int to = node(nm, link.ref);
                if (to < 0) continue;
                const dtMeshTile* ntile;
                const dtPoly* npoly;
                nm.getTileAndPolyByRefUnsafe(link.ref, &ntile, &npoly);
                if (npoly->getType() != DT_POLYTYPE_GROUND || !passes(filter, *npoly)) continue;
                const float* v0 = &tile->verts[poly->verts[link.edge] * 3];
                const float* v1 = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
                Vec3 a = toVec(v0), b = toVec(v1);
                if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
                    const Vec3 d = b - a;
                    b = a + d * (float(link.bmax) / 255.0f);
                    a = a + d * (float(link.bmin) / 255.0f);
                }
                edgeTo_.push_back(to);
                edgeMid_.push_back((a + b) * 0.5f);
            }
        }
        firstEdge_.push_back(static_cast<int>(edgeTo_.size()));
        const std::size_t n = refs_.size();
        g_.assign(n, 0);
        total_.assign(n, 0);
        pos_.assign(n, Vec3(0));
        parent_.assign(n, -1);
        stamp_.assign(n, 0);
        gen_ = 0;
    }

    /// Polygon corridor from start to end (or toward the node nearest the end); false if either
    /// polygon is unknown. `reached` tells whether the end polygon was reached.
    bool search(const dtNavMesh& nm, dtPolyRef startRef, dtPolyRef endRef, const Vec3& startPos,
                const Vec3& endPos, std::vector<dtPolyRef>& path, bool& reached) const {
        const int start = node(nm, startRef), goal = node(nm, endRef);
        if (start < 0 || goal < 0) return false;
        if (++gen_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0u);
            gen_ = 1;
        }
        constexpr float kHeuristicScale = 0.999f;
        heap_.clear();
        const auto push = [&](float f, int n) {
            heap_.push_back({f, n});
            std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
        };
        stamp_[std::size_t(start)] = gen_;
        g_[std::size_t(start)] = 0;
        pos_[std::size_t(start)] = startPos;
        parent_[std::size_t(start)] = -1;
        float bestH = glm::distance(startPos, endPos) * kHeuristicScale;
        total_[std::size_t(start)] = bestH;
        int best = start;
        push(bestH, start);
        reached = false;
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
            const auto [f, n] = heap_.back();
            heap_.pop_back();
            const std::size_t un = std::size_t(n);
            if (f != total_[un]) continue;  // superseded entry
            if (n == goal) {
                best = goal;
                reached = true;
                break;
            }
            for (int e = firstEdge_[un]; e < firstEdge_[un + 1]; ++e) {
                const int m = edgeTo_[std::size_t(e)];
                if (m == parent_[un]) continue;
                const std::size_t um = std::size_t(m);
                const bool seen = stamp_[um] == gen_;
                const Vec3 mpos = seen ? pos_[um] : edgeMid_[std::size_t(e)];
                float cost = g_[un] + glm::distance(pos_[un], mpos);
                float h = 0;
                if (m == goal) cost += glm::distance(mpos, endPos);
                else h = glm::distance(mpos, endPos) * kHeuristicScale;
                const float tot = cost + h;
                if (seen && tot >= total_[um]) continue;
                if (!seen) {
                    stamp_[um] = gen_;
                    pos_[um] = mpos;
                }
                g_[um] = cost;
                total_[um] = tot;
                parent_[um] = n;
                push(tot, m);
                if (h < bestH) {
                    bestH = h;
                    best = m;
                }
            }
        }
        path.clear();
        for (int n = best; n >= 0; n = parent_[std::size_t(n)]) path.push_back(refs_[std::size_t(n)]);
        std::reverse(path.begin(), path.end());
        return true;
    }

private:
    int node(const dtNavMesh& nm, dtPolyRef ref) const {
        if (!ref) return -1;
        unsigned salt, it, ip;
        nm.decodePolyId(ref, salt, it, ip);
        if (it >= tileBase_.size() || tileBase_[it] < 0) return -1;
        const std::size_t n = std::size_t(tileBase_[it]) + ip;
        return n < refs_.size() && refs_[n] == ref ? static_cast<int>(n) : -1;
    }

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

}  // namespace

struct NavWorld::Impl {
    int maxAgents;
    NavBakeSettings settings;
    Vec3 extents{2.0f, 3.0f, 2.0f};
    nav::TileCacheParts parts;
    nav::BakedMesh mesh;
    std::unique_ptr<dtNavMeshQuery, nav::QueryFree> query;
    std::unique_ptr<dtCrowd, nav::CrowdFree> crowd;
    dtQueryFilter filter;
    PolyGraph graph;
    mutable std::vector<dtPolyRef> pathScratch;

    std::map<std::uint32_t, Obstacle> obstacles;
    std::vector<dtObstacleRef> pendingRemovals;
    std::uint32_t nextObstacle = 1;
    bool carvingDirty = false;

    std::map<std::uint32_t, Agent> agents;
    std::uint32_t nextAgent = 1;
    NavWorkCounts counts;

    explicit Impl(int max) : maxAgents(max) {
        filter.setIncludeFlags(nav::kWalkFlag);
        filter.setExcludeFlags(0);
    }

    Agent* agent(NavAgentId id) {
        auto it = agents.find(id.value);
        return it == agents.end() ? nullptr : &it->second;
    }
    const Agent* agent(NavAgentId id) const {
        auto it = agents.find(id.value);
        return it == agents.end() ? nullptr : &it->second;
    }
    Obstacle* obstacle(NavObstacleId id) {
        auto it = obstacles.find(id.value);
        return it == obstacles.end() ? nullptr : &it->second;
    }
    const dtCrowdAgent* ca(const Agent& a) const { return crowd ? crowd->getAgent(a.idx) : nullptr; }
    dtCrowdAgent* eca(const Agent& a) { return crowd ? crowd->getEditableAgent(a.idx) : nullptr; }

    bool nearest(const Vec3& pos, const Vec3& ext, dtPolyRef& ref, Vec3& out) const {
        if (!query) return false;
        float p[3];
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(fp(pos), fp(ext), &filter, &ref, p)) || !ref)
            return false;
        out = toVec(p);
        return true;
    }

    // --- crowd setup ---

    dtCrowdAgentParams crowdParams(const Agent& a) const {
        dtCrowdAgentParams p{};
        p.radius = a.params.radius;
        p.height = a.params.height;
        p.maxAcceleration = a.params.acceleration;
        p.maxSpeed = a.params.speed;
        p.collisionQueryRange = a.params.radius * 8.0f;
        p.pathOptimizationRange = a.params.radius * 30.0f;
        p.separationWeight = 0.0f;
        p.updateFlags = kWalkFlags;
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    bool makeCrowd() {
        crowd.reset(dtAllocCrowd());
        if (!crowd || !crowd->init(maxAgents, 4.0f, mesh.navMesh.get())) {
            crowd.reset();
            logError("nav: could not create the crowd for ", maxAgents, " agents");
            return false;
        }
        *crowd->getEditableFilter(0) = filter;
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
    void addPhantom(Obstacle& o) {
        if (!crowd || o.phantom >= 0 || !o.enabled || o.mode != NavObstacleMode::Steer) return;
        dtCrowdAgentParams p{};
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
        const Vec3 bottom = o.centre - Vec3(0, p.height * 0.5f, 0);
        const Vec3 at = nearest(bottom, extents, ref, on) ? on : bottom;
        o.phantom = crowd->addAgent(fp(at), &p);
        if (o.phantom < 0) logWarn("nav: no crowd slot left for a steering obstacle; it is ignored");
    }
    void removePhantom(Obstacle& o) {
        if (crowd && o.phantom >= 0) crowd->removeAgent(o.phantom);
        o.phantom = -1;
    }

    bool placeAgent(Agent& a, const Vec3& pos) {
        dtPolyRef ref;
        Vec3 on;
        if (!crowd || !nearest(pos, extents, ref, on)) return false;
        const dtCrowdAgentParams p = crowdParams(a);
        a.idx = crowd->addAgent(fp(on), &p);
        a.appliedSpeed = a.params.speed;
        return a.idx >= 0;
    }

    // --- movement requests ---

    bool halted(const Agent& a) const {
        return a.stopped || !a.hasDest || a.arrived || a.failed || a.params.speed <= 0.0f;
    }

    bool requestMove(Agent& a) {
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

    void haltInCrowd(Agent& a) {
        if (!crowd) return;
        crowd->resetMoveTarget(a.idx);
        if (dtCrowdAgent* c = eca(a)) {
            dtVset(c->vel, 0, 0, 0);
            dtVset(c->nvel, 0, 0, 0);
            dtVset(c->dvel, 0, 0, 0);
        }
    }

    // --- obstacles ---

    static bool wantsCarve(const Obstacle& o) { return o.enabled && o.mode == NavObstacleMode::Carve; }

    dtStatus submitAdd(Obstacle& o) {
        // Carve the footprint grown by the agent radius the mesh was baked for, so agents keep
        // their bodies clear of it just as they do of walls.
        const float r = settings.agentRadius;
        if (o.shape == Obstacle::Shape::Cylinder) {
            const Vec3 base = o.centre - Vec3(0, o.height * 0.5f, 0);
            return mesh.tileCache->addObstacle(fp(base), o.radius + r, o.height, &o.ref);
        }
        const Vec3 h = o.halfExtents + Vec3(r, 0, r);
        return mesh.tileCache->addBoxObstacle(fp(o.centre), fp(h), o.yawDeg * kDeg2Rad, &o.ref);
    }

    void flushTileCache() {
        bool upToDate = false;
        for (int i = 0; i < 100000 && !upToDate; ++i)
            if (dtStatusFailed(mesh.tileCache->update(0.0f, mesh.navMesh.get(), &upToDate))) break;
    }

    template <class F>
    dtStatus withRoom(F&& f) {
        dtStatus s = f();
        if (dtStatusDetail(s, DT_BUFFER_TOO_SMALL)) {
            flushTileCache();  // the request queue is full: apply what is queued, then retry
            s = f();
        }
        return s;
    }

    /// Returns true if the mesh changed.
    bool applyCarving() {
        if (!carvingDirty || !mesh.tileCache) return false;
        carvingDirty = false;
        bool changed = false;
        for (dtObstacleRef ref : pendingRemovals) {
            withRoom([&] { return mesh.tileCache->removeObstacle(ref); });
            changed = true;
        }
        pendingRemovals.clear();
        for (auto& [id, o] : obstacles) {
            const bool want = wantsCarve(o);
            if (o.ref && (!want || o.dirty)) {
                const dtObstacleRef ref = o.ref;
                withRoom([&] { return mesh.tileCache->removeObstacle(ref); });
                o.ref = 0;
                changed = true;
            }
            if (want && !o.ref) {
                const dtStatus s = withRoom([&, &obstacle = o] { return submitAdd(obstacle); });
                if (dtStatusFailed(s)) {
                    logWarn("nav: obstacle ", id, " could not be carved (",
                            dtStatusDetail(s, DT_OUT_OF_MEMORY) ? "too many obstacles" : "bad shape",
                            "); it is ignored");
                    o.ref = 0;
                }
                changed = true;
            }
            o.dirty = false;
        }
        if (changed) {
            ++counts.tileRebuilds;
            flushTileCache();
            graph.build(*mesh.navMesh, filter);
        }
        return changed;
    }

    /// After tiles were rebuilt: agents whose corridor lost a polygon, or that were held short of
    /// their goal, plan again (their velocity is kept).
    void replanAfterCarving() {
        for (auto& [id, a] : agents) {
            if (!a.hasDest || a.stopped) continue;
            const dtCrowdAgent* c = ca(a);
            if (!c) continue;
            // Held short of the goal (or unable to plan): the change may have opened a way.
            bool replan = a.failed || c->partial || (a.arrived && a.partialAtHalt);
            if (!replan && a.arrived) continue;
            const dtPolyRef* path = c->corridor.getPath();
            for (int i = 0; i < c->corridor.getPathCount() && !replan; ++i)
                replan = !mesh.navMesh->isValidPolyRef(path[i]);
            if (!replan && c->targetRef && !mesh.navMesh->isValidPolyRef(c->targetRef)) replan = true;
            if (replan) requestMove(a);
        }
    }

    // --- per-frame agent logic ---

    /// Distance from the agent along its corridor corners to the path end, or a negative value
    /// if the end is beyond the corners the crowd keeps.
    static float cornerDistance(const dtCrowdAgent& c) {
        if (c.ncorners == 0) return 0.0f;
        float d = dtVdist(c.npos, &c.cornerVerts[0]);
        for (int i = 1; i < c.ncorners; ++i) d += dtVdist(&c.cornerVerts[(i - 1) * 3], &c.cornerVerts[i * 3]);
        return (c.cornerFlags[c.ncorners - 1] & DT_STRAIGHTPATH_END) ? d : -1.0f;
    }

    /// Speed the crowd should aim for this frame. The crowd itself slows every agent within two
    /// radii of its goal; that is undone here and replaced by braking at the agent's own
    /// deceleration toward the stopping point (or by no braking at all).
    float steeringSpeed(const Agent& a, const dtCrowdAgent& c) const {
        const float speed = a.params.speed;
        const float remaining = cornerDistance(c);
        if (remaining < 0.0f || c.ncorners == 0) return speed;
        float want = speed;
        if (a.params.autoBraking) {
            const float toStop = std::max(0.0f, remaining - a.params.stoppingDistance);
            want = std::min(speed, std::sqrt(2.0f * std::max(a.params.acceleration, 0.1f) * toStop) + 0.2f);
        }
        const float slow = a.params.radius * 2.0f;
        const float d2 = dtVdist2D(c.npos, &c.cornerVerts[(c.ncorners - 1) * 3]);
        const float crowdScale = d2 < slow ? std::max(d2 / slow, 0.02f) : 1.0f;
        return want / crowdScale;
    }

    struct Pin {
        int idx;
        float pos[3];
        dtPolyRef ref;
    };
    std::vector<Pin> pins;  // reused every frame

    void step(float dt) {
        pins.clear();
        for (auto& [id, a] : agents) {
            dtCrowdAgent* c = eca(a);
            if (!c) continue;
            if (halted(a)) {
                pins.push_back({a.idx, {c->npos[0], c->npos[1], c->npos[2]}, c->corridor.getFirstPoly()});
                continue;
            }
            const float want = steeringSpeed(a, *c);
            // Local avoidance keeps a radius from mesh edges, so near a goal close to a wall it
            // would stall short of it; the last stretch follows the corridor alone (collisions
            // with other agents are still resolved).
            const float remaining = cornerDistance(*c);
            const bool finalApproach = remaining >= 0.0f && remaining < 2.0f * a.params.radius + 0.5f;
            const unsigned char flags = finalApproach
                                            ? static_cast<unsigned char>(kWalkFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE)
                                            : kWalkFlags;
            if (want != a.appliedSpeed || flags != c->params.updateFlags) {
                dtCrowdAgentParams p = c->params;
                p.maxSpeed = want;
                p.updateFlags = flags;
                crowd->updateAgentParameters(a.idx, &p);
                a.appliedSpeed = want;
            }
        }
        for (auto& [id, o] : obstacles) {
            if (o.phantom < 0) continue;
            const dtCrowdAgent* c = crowd->getAgent(o.phantom);
            pins.push_back({o.phantom, {c->npos[0], c->npos[1], c->npos[2]}, c->corridor.getFirstPoly()});
        }

        // A pinned agent on a polygon of a rebuilt tile is put on the new polygons here, once:
        // the pin below would otherwise hand the crowd the old polygon back every frame, and the
        // crowd would search the nearest polygon for it on every update.
        for (Pin& p : pins) {
            if (!p.ref || mesh.navMesh->isValidPolyRef(p.ref)) continue;
            dtPolyRef ref = 0;
            float on[3];
            query->findNearestPoly(p.pos, crowd->getQueryHalfExtents(), &filter, &ref, on);
            ++counts.relocations;
            p.ref = ref;
            if (!ref) continue;  // off the mesh now: the crowd marks it invalid
            dtCrowdAgent* c = crowd->getEditableAgent(p.idx);
            c->corridor.reset(ref, p.pos);
            c->boundary.reset();
        }
        // Counted too: the searches the crowd makes itself, for walking agents on a rebuilt polygon.
        for (int i = 0; i < crowd->getAgentCount(); ++i) {
            const dtCrowdAgent* c = crowd->getAgent(i);
            if (c->active && c->state == DT_CROWDAGENT_STATE_WALKING &&
                !mesh.navMesh->isValidPolyRef(c->corridor.getFirstPoly()))
                ++counts.relocations;
        }
        crowd->update(dt, nullptr);

        // Halted agents and steering obstacles stay exactly where they were: avoidance and
        // collision resolution push only agents that are walking.
        for (const Pin& p : pins) {
            dtCrowdAgent* c = crowd->getEditableAgent(p.idx);
            dtVcopy(c->npos, p.pos);
            dtVset(c->vel, 0, 0, 0);
            dtVset(c->nvel, 0, 0, 0);
            dtVset(c->dvel, 0, 0, 0);
            if (p.ref) c->corridor.reset(p.ref, p.pos);
        }

        for (auto& [id, a] : agents) {
            dtCrowdAgent* c = eca(a);
            if (!c || halted(a)) continue;
            if (c->targetState == DT_CROWDAGENT_TARGET_FAILED) {
                a.failed = true;
                haltInCrowd(a);
                continue;
            }
            if (c->targetState == DT_CROWDAGENT_TARGET_VALID) {
                // Arrived when the stopping point is within tolerance or within this frame's
                // step (an agent without braking would otherwise step over it).
                const float remaining = cornerDistance(*c);
                const float reach = std::max(kArriveTolerance, dtVlen(c->vel) * dt);
                if (remaining >= 0.0f && remaining <= a.params.stoppingDistance + reach) {
                    a.partialAtHalt = c->partial;
                    a.remainingAtHalt = remaining;
                    a.arrived = true;
                    haltInCrowd(a);
                    continue;
                }
            }
            // Facing turns toward the movement at the agent's angular speed.
            const float sp = std::sqrt(c->vel[0] * c->vel[0] + c->vel[2] * c->vel[2]);
            if (sp > kMovingSpeed) {
                const float target = std::atan2(c->vel[0], c->vel[2]) * kRad2Deg;
                float diff = std::remainder(target - a.yawDeg, 360.0f);
                const float maxTurn = a.params.angularSpeedDeg * dt;
                diff = std::clamp(diff, -maxTurn, maxTurn);
                a.yawDeg = std::remainder(a.yawDeg + diff, 360.0f);
            }
        }
    }

    float fullRemaining(const Agent& a) const {
        const dtCrowdAgent* c = ca(a);
        if (!c || !a.hasDest || a.failed) return 0.0f;
        if (a.arrived || a.stopped) return a.remainingAtHalt;
        const int n = c->corridor.getPathCount();
        if (n == 0) return 0.0f;
        std::vector<float> pts(kMaxCorners * 3);
        int count = 0;
        query->findStraightPath(c->npos, c->corridor.getTarget(), c->corridor.getPath(), n, pts.data(),
                                nullptr, nullptr, &count, kMaxCorners);
        float d = 0.0f;
        for (int i = 1; i < count; ++i) d += dtVdist(&pts[(i - 1) * 3], &pts[i * 3]);
        return d;
    }
};

// --- Construction and bake -------------------------------------------------------------------------

NavWorld::NavWorld(int maxAgents) : impl_(std::make_unique<Impl>(std::max(1, maxAgents))) {}
NavWorld::~NavWorld() {
    // The crowd and query refer to the mesh; free them first.
    impl_->crowd.reset();
    impl_->query.reset();
}

NavBakeResult NavWorld::bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                             const std::filesystem::path& cacheFile) {
    Impl& m = *impl_;
    // Remember the agents' places: the crowd is rebuilt on the new mesh.
    std::map<std::uint32_t, Vec3> placed;
    for (auto& [id, a] : m.agents)
        if (const dtCrowdAgent* c = m.ca(a)) placed[id] = toVec(c->npos);
    m.crowd.reset();
    m.query.reset();
    m.mesh = {};
    for (auto& [id, o] : m.obstacles) {
        o.ref = 0;
        o.phantom = -1;
        o.dirty = true;
    }
    m.pendingRemovals.clear();

    const std::uint64_t hash = bakeHash(geometry, settings);
    NavBakeResult result = NavBakeResult::Failed;
    nav::BakedMesh built;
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
    if (!m.query || dtStatusFailed(m.query->init(m.mesh.navMesh.get(), 2048)) || !m.makeCrowd()) {
        logError("nav: could not create the mesh query");
        m.query.reset();
        m.mesh = {};
        return NavBakeResult::Failed;
    }
    m.graph.build(*m.mesh.navMesh, m.filter);
    for (auto& [id, o] : m.obstacles) m.addPhantom(o);
    m.carvingDirty = !m.obstacles.empty();
    for (auto& [id, a] : m.agents) {
        auto it = placed.find(id);
        if (!m.placeAgent(a, it != placed.end() ? it->second : Vec3(0))) {
            logWarn("nav: agent ", id, " has no mesh near it after the re-bake");
            continue;
        }
        if (a.hasDest && !a.stopped && !a.arrived) m.requestMove(a);
    }
    return result;
}

bool NavWorld::hasMesh() const { return impl_->query != nullptr; }
const NavBakeSettings& NavWorld::settings() const { return impl_->settings; }

int NavWorld::polygonCount() const {
    const dtNavMesh* nm = impl_->mesh.navMesh.get();
    if (!nm || !impl_->query) return 0;
    int n = 0;
    for (int i = 0; i < nm->getMaxTiles(); ++i)
        if (const dtMeshTile* t = nm->getTile(i); t->header) n += t->header->polyCount;
    return n;
}

// --- Queries -------------------------------------------------------------------------------------

void NavWorld::setQueryExtents(const Vec3& halfExtents) { impl_->extents = glm::max(halfExtents, Vec3(0.01f)); }
Vec3 NavWorld::queryExtents() const { return impl_->extents; }

NavPath NavWorld::findPath(const Vec3& start, const Vec3& end) const {
    const Impl& m = *impl_;
    NavPath out;
    dtPolyRef sRef, eRef;
    Vec3 s, e;
    if (!m.nearest(start, m.extents, sRef, s) || !m.nearest(end, m.extents, eRef, e)) return out;
    bool reached = false;
    std::vector<dtPolyRef>& corridor = m.pathScratch;
    if (!m.graph.search(*m.mesh.navMesh, sRef, eRef, s, e, corridor, reached) || corridor.empty()) return out;
    if (corridor.size() > std::size_t(kMaxPathPolys)) {
        corridor.resize(std::size_t(kMaxPathPolys));
        reached = false;
    }
    const dtPolyRef* polys = corridor.data();
    const int n = static_cast<int>(corridor.size());
    Vec3 endOnPath = e;
    if (polys[n - 1] != eRef) {
        float c[3];
        m.query->closestPointOnPoly(polys[n - 1], fp(e), c, nullptr);
        endOnPath = toVec(c);
    }
    float pts[kMaxCorners * 3];
    int count = 0;
    if (dtStatusFailed(m.query->findStraightPath(fp(s), fp(endOnPath), polys, n, pts, nullptr, nullptr,
                                                 &count, kMaxCorners)))
        return out;
    out.corners.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.corners.push_back(toVec(&pts[i * 3]));
    out.status = reached && polys[n - 1] == eRef ? NavPathStatus::Complete : NavPathStatus::Partial;
    return out;
}

std::optional<Vec3> NavWorld::nearestPoint(const Vec3& pos) const { return nearestPoint(pos, impl_->extents); }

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
    if (!rand01 || !(radius >= 0.0f) || !m.nearest(centre, m.extents, startRef, start)) return std::nullopt;
    // Detour picks a polygon that touches the circle and a point anywhere in it, so the point
    // can fall outside; draw again until it lies inside.
    const std::function<float()>* saved = tlsRandom;
    tlsRandom = &rand01;
    std::optional<Vec3> result;
    for (int attempt = 0; attempt < 32 && !result; ++attempt) {
        dtPolyRef ref = 0;
        float p[3];
        if (dtStatusFailed(m.query->findRandomPointAroundCircle(startRef, fp(centre), radius, &m.filter,
                                                                randomTrampoline, &ref, p)))
            break;
        if (glm::distance(toVec(p), centre) <= radius) result = toVec(p);
    }
    tlsRandom = saved;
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
    const std::uint32_t id = m.nextObstacle++;
    Obstacle& stored = m.obstacles.emplace(id, o).first->second;
    m.addPhantom(stored);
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
    const std::uint32_t id = m.nextObstacle++;
    Obstacle& stored = m.obstacles.emplace(id, o).first->second;
    m.addPhantom(stored);
    m.carvingDirty = m.carvingDirty || mode == NavObstacleMode::Carve;
    return NavObstacleId{id};
}

bool NavWorld::removeObstacle(NavObstacleId id) {
    Impl& m = *impl_;
    Obstacle* o = m.obstacle(id);
    if (!o) return false;
    m.removePhantom(*o);
    if (o->ref) {
        m.pendingRemovals.push_back(o->ref);
        m.carvingDirty = true;
    }
    m.obstacles.erase(id.value);
    return true;
}

void NavWorld::setObstacleEnabled(NavObstacleId id, bool enabled) {
    Impl& m = *impl_;
    Obstacle* o = m.obstacle(id);
    if (!o || o->enabled == enabled) return;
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
    auto it = impl_->obstacles.find(id.value);
    return it != impl_->obstacles.end() && it->second.enabled;
}

void NavWorld::setObstaclePose(NavObstacleId id, const Vec3& centre, float yRotationDeg) {
    Impl& m = *impl_;
    Obstacle* o = m.obstacle(id);
    // The same pose again (its object was written without moving): nothing to re-carve.
    if (!o || (o->centre == centre && o->yawDeg == yRotationDeg)) return;
    o->centre = centre;
    o->yawDeg = yRotationDeg;
    if (o->mode == NavObstacleMode::Carve) {
        o->dirty = true;
        m.carvingDirty = true;
    } else {
        m.removePhantom(*o);
        m.addPhantom(*o);
    }
}

bool NavWorld::hasObstacle(NavObstacleId id) const { return impl_->obstacles.contains(id.value); }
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
    if (!m.placeAgent(a, pos)) {
        logWarn("nav: no mesh near (", pos.x, ", ", pos.y, ", ", pos.z, ") to place an agent");
        return {};
    }
    const std::uint32_t id = m.nextAgent++;
    m.agents.emplace(id, a);
    return NavAgentId{id};
}

bool NavWorld::removeAgent(NavAgentId id) {
    Impl& m = *impl_;
    Agent* a = m.agent(id);
    if (!a) return false;
    if (m.crowd && a->idx >= 0) m.crowd->removeAgent(a->idx);
    m.agents.erase(id.value);
    return true;
}

bool NavWorld::hasAgent(NavAgentId id) const { return impl_->agents.contains(id.value); }

void NavWorld::setAgentParams(NavAgentId id, const NavAgentParams& params) {
    Impl& m = *impl_;
    Agent* a = m.agent(id);
    if (!a) return;
    const bool wasStill = a->params.speed <= 0.0f;
    a->params = params;
    a->params.speed = std::max(params.speed, 0.0f);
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

bool NavWorld::hasPath(NavAgentId id) const {
    const Agent* a = impl_->agent(id);
    const dtCrowdAgent* c = a ? impl_->ca(*a) : nullptr;
    if (!c || !a->hasDest || a->arrived || a->failed) return false;
    if (a->stopped) return a->stoppedStatus == NavPathStatus::Complete || a->stoppedStatus == NavPathStatus::Partial;
    return c->targetState == DT_CROWDAGENT_TARGET_VALID ||
           c->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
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
    Impl& m = *impl_;
    if (!m.crowd) return;
    if (m.applyCarving()) m.replanAfterCarving();
    if (dt > 0.0f) m.step(dt);
}

}  // namespace eng
