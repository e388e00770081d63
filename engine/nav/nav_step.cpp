// NavWorld: the agents' per-frame step, as stages called in order (see NavWorld::Impl::step).
#include <algorithm>
#include <cmath>

#include "nav_internal.h"

namespace eng {

namespace {

using nav::Agent;
using nav::Obstacle;

constexpr float kArriveTolerance = 0.05f;  // metres past the stopping distance that count as there
constexpr float kMovingSpeed = 1e-3f;      // below this an agent does not turn

/// Distance from the agent along its corridor corners to the path end, or a negative value
/// if the end is beyond the corners the crowd keeps.
float cornerDistance(const dtCrowdAgent& c) {
    if (c.ncorners == 0) return 0.0f;
    float d = dtVdist(c.npos, &c.cornerVerts[0]);
    for (int i = 1; i < c.ncorners; ++i) d += dtVdist(&c.cornerVerts[(i - 1) * 3], &c.cornerVerts[i * 3]);
    return (c.cornerFlags[c.ncorners - 1] & DT_STRAIGHTPATH_END) ? d : -1.0f;
}

/// Speed the crowd should aim for this frame. The crowd itself slows every agent within two
/// radii of its goal; that is undone here and replaced by braking at the agent's own
/// deceleration toward the stopping point (or by no braking at all).
float steeringSpeed(const Agent& a, const dtCrowdAgent& c) {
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

}  // namespace

// One frame of the agents, after this frame's carving has been applied. Each stage works on every
// agent before the next begins, and each touches only its own agent's crowd state, so the order in
// which agents are visited within a stage does not change the result; the crowd moves its agents
// in its own slot order.
void NavWorld::Impl::step(float dt) {
    pinHalted();
    reseatOnRebuiltTiles();
    steer(dt);
    holdPins();
    detectArrival(dt);
    turn(dt);
}

// Pin halted agents. In: agents that are halted (stopped, no destination, arrived, failed or at
// speed 0) and steering obstacles' stand-in agents. Out: `pins`, each with its crowd slot and the
// position and polygon it stands on now. Changes nothing in the crowd; agents without a crowd slot
// are left out.
void NavWorld::Impl::pinHalted() {
    pins.clear();
    agents.forEach([&](SlotKey, Agent& a) {
        const dtCrowdAgent* c = ca(a);
        if (!c || !halted(a)) return;
        pins.push_back({a.idx, {c->npos[0], c->npos[1], c->npos[2]}, c->corridor.getFirstPoly()});
    });
    obstacles.forEach([&](SlotKey, const Obstacle& o) {
        if (o.phantom < 0) return;
        const dtCrowdAgent* c = crowd->getAgent(o.phantom);
        pins.push_back({o.phantom, {c->npos[0], c->npos[1], c->npos[2]}, c->corridor.getFirstPoly()});
    });
}

// Re-seat on rebuilt tiles. In: `pins` and the mesh as this frame's carving left it. A pin on a
// polygon that is no longer valid gets the nearest polygon, once: holdPins() would otherwise hand
// the crowd the old polygon back every frame and the crowd would search for it on every update.
// Each search counts as a relocation; a pin with no polygon near keeps none (the crowd marks it
// invalid). Walking agents on a rebuilt polygon are only counted: the crowd re-seats them itself.
void NavWorld::Impl::reseatOnRebuiltTiles() {
    for (Pin& p : pins) {
        if (!p.ref || mesh.navMesh->isValidPolyRef(p.ref)) continue;
        dtPolyRef ref = 0;
        float on[3];
        query->findNearestPoly(p.pos, crowd->getQueryHalfExtents(), &filter, &ref, on);
        ++counts.relocations;
        p.ref = ref;
        if (!ref) continue;
        dtCrowdAgent* c = crowd->getEditableAgent(p.idx);
        c->corridor.reset(ref, p.pos);
        c->boundary.reset();
    }
    for (int i = 0; i < crowd->getAgentCount(); ++i) {
        const dtCrowdAgent* c = crowd->getAgent(i);
        if (c->active && c->state == DT_CROWDAGENT_STATE_WALKING &&
            !mesh.navMesh->isValidPolyRef(c->corridor.getFirstPoly()))
            ++counts.relocations;
    }
}

// Steer. In: walking (not halted) agents. Gives each the speed it aims for this frame (its own
// braking, see steeringSpeed) and its avoidance flags, then runs the crowd's update by dt, which
// moves every crowd agent, pinned ones included (holdPins() undoes that). The crowd's parameters
// are only rewritten when they change.
void NavWorld::Impl::steer(float dt) {
    agents.forEach([&](SlotKey, Agent& a) {
        const dtCrowdAgent* c = ca(a);
        if (!c || halted(a)) return;
        const float want = steeringSpeed(a, *c);
        // Local avoidance keeps a radius from mesh edges, so near a goal close to a wall it
        // would stall short of it; the last stretch follows the corridor alone (collisions
        // with other agents are still resolved).
        const float remaining = cornerDistance(*c);
        const bool finalApproach = remaining >= 0.0f && remaining < 2.0f * a.params.radius + 0.5f;
        const unsigned char flags = finalApproach
                                        ? static_cast<unsigned char>(nav::kWalkFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE)
                                        : nav::kWalkFlags;
        if (want != a.appliedSpeed || flags != c->params.updateFlags) {
            dtCrowdAgentParams p = c->params;
            p.maxSpeed = want;
            p.updateFlags = flags;
            crowd->updateAgentParameters(a.idx, &p);
            a.appliedSpeed = want;
        }
    });
    if (allHeld()) return;  // holdPins() would undo all the crowd's update did
    benchFarStandIns();
    crowd->update(dt, nullptr);
    for (int idx : benched) crowd->getEditableAgent(idx)->active = true;
    ++counts.crowdUpdates;
}

// Bench far stand-ins. A steering obstacle's stand-in is pinned: what the crowd's update does to
// it is undone, and it matters only through the agents it can reach within the update: those whose
// neighbour search finds it (avoidance, collision resolution), and through them, in a chain, any
// stand-in that can push one of those. Every stand-in that no chain from a real agent (walking or
// halted) reaches is switched off for the update and back on after it, so its neighbour search
// and steering are not worked out for nothing. The reach is wider than the crowd's own: its
// neighbour search looks in a square of the querying agent's range, then keeps the ones within
// it, so a stand-in outside range * 1.5 plus both radii and a metre cannot be among them.
void NavWorld::Impl::benchFarStandIns() {
    benched.clear();
    reachFrom.clear();
    for (int i = 0; i < crowd->getAgentCount(); ++i) {
        const dtCrowdAgent* c = crowd->getAgent(i);
        if (!c->active) continue;
        benched.push_back(i);  // every active slot to begin with; real agents leave below
    }
    obstacles.forEach([&](SlotKey, const Obstacle& o) {
        if (o.phantom >= 0) crowd->getEditableAgent(o.phantom)->active = false;  // marks stand-ins
    });
    // Real agents start the chains; the slots still active now are exactly they.
    std::erase_if(benched, [&](int i) {
        if (!crowd->getAgent(i)->active) return false;
        reachFrom.push_back(i);
        return true;
    });
    for (size_t k = 0; k < reachFrom.size(); ++k) {
        const dtCrowdAgent* from = crowd->getAgent(reachFrom[k]);
        const float range = from->params.collisionQueryRange * 1.5f + from->params.radius + 1.0f;
        std::erase_if(benched, [&](int i) {
            dtCrowdAgent* s = crowd->getEditableAgent(i);
            const float reach = range + s->params.radius;
            if (dtVdist2DSqr(from->npos, s->npos) > reach * reach) return false;
            s->active = true;  // within reach: it takes part, and its own reach counts too
            reachFrom.push_back(i);
            return true;
        });
    }
}

// Whether every crowd agent is pinned this frame and none has a target: the crowd's update
// would then move nothing that holdPins() does not put back.
bool NavWorld::Impl::allHeld() const {
    size_t active = 0;
    for (int i = 0; i < crowd->getAgentCount(); ++i) {
        const dtCrowdAgent* c = crowd->getAgent(i);
        if (!c->active) continue;
        ++active;
        // A target still set (a path on its way, or kept by an agent held at speed 0) leaves
        // the crowd work to do with it.
        if (c->targetState != DT_CROWDAGENT_TARGET_NONE && c->targetState != DT_CROWDAGENT_TARGET_FAILED) return false;
    }
    return active == pins.size();
}

// Hold the pins. In: `pins` after the crowd's update. Halted agents and steering obstacles are put
// back exactly where they stood, with zero velocity, on their (re-seated) polygon: avoidance and
// collision resolution push only agents that are walking.
void NavWorld::Impl::holdPins() {
    for (const Pin& p : pins) {
        dtCrowdAgent* c = crowd->getEditableAgent(p.idx);
        dtVcopy(c->npos, p.pos);
        dtVset(c->vel, 0, 0, 0);
        dtVset(c->nvel, 0, 0, 0);
        dtVset(c->dvel, 0, 0, 0);
        if (p.ref) c->corridor.reset(p.ref, p.pos);
    }
}

// Detect arrival. In: walking agents after the crowd's move. One whose path search failed halts as
// failed; one whose stopping point lies within kArriveTolerance or within this frame's step (an
// agent without braking would otherwise step over it) halts as arrived, keeping whether its path
// was partial and what was left of it. Only the corners the crowd keeps are measured, so an end
// beyond them is never taken as reached.
void NavWorld::Impl::detectArrival(float dt) {
    agents.forEach([&](SlotKey, Agent& a) {
        const dtCrowdAgent* c = ca(a);
        if (!c || halted(a)) return;
        if (c->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            a.failed = true;
            haltInCrowd(a);
            return;
        }
        if (c->targetState != DT_CROWDAGENT_TARGET_VALID) return;
        const float remaining = cornerDistance(*c);
        const float reach = std::max(kArriveTolerance, dtVlen(c->vel) * dt);
        if (remaining >= 0.0f && remaining <= a.params.stoppingDistance + reach) {
            a.partialAtHalt = c->partial;
            a.remainingAtHalt = remaining;
            a.arrived = true;
            haltInCrowd(a);
        }
    });
}

// Turn. In: agents still walking after detectArrival(). The facing turns toward the horizontal
// velocity by at most the agent's angular speed times dt. Below kMovingSpeed, and for halted
// agents, the facing is kept.
void NavWorld::Impl::turn(float dt) {
    agents.forEach([&](SlotKey, Agent& a) {
        const dtCrowdAgent* c = ca(a);
        if (!c || halted(a)) return;
        const float sp = std::sqrt(c->vel[0] * c->vel[0] + c->vel[2] * c->vel[2]);
        if (!(sp > kMovingSpeed)) return;
        const float target = std::atan2(c->vel[0], c->vel[2]) * kRad2Deg;
        float diff = std::remainder(target - a.yawDeg, 360.0f);
        const float maxTurn = a.params.angularSpeedDeg * dt;
        diff = std::clamp(diff, -maxTurn, maxTurn);
        a.yawDeg = std::remainder(a.yawDeg + diff, 360.0f);
    });
}

}  // namespace eng
