// Physics benchmarks on the shared house world: one 0.02 s frame (bodies, walker capsule,
// trigger events) through PhysicsWorld against the same world in plain Bullet, and 1,000
// ray casts.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/physics_world.h"

using namespace eng;

namespace {

// Loads one world description from JSON, builds it once through PhysicsWorld and once directly in
// Bullet, and times frames and ray casts on both. house() parses the file on first use and hands
// the same House to both builders, so the two worlds start from equal shapes, poses and masses.
// EngineHouse and RawHouse each own a world plus a Walker, whose rule turns the current position
// into a displacement; frame() applies that move, steps the world and adds to an event count. The
// benchmarks build a house before their loop, and the count or the hits go to DoNotOptimize so the
// work has a visible result.
struct BoxSpec {
    Vec3 half;
    Vec3 pos;
    Quat rot = identityQuat();
};
// Either radius or half carries the size, as chosen by sphere; the other stays zero.
struct BodySpec {
    Vec3 pos;
    Quat rot;
    float mass;
    bool sphere;
    Vec3 half;
    float radius;
};
struct House {
    std::vector<BoxSpec> statics, triggers;
    std::vector<BodySpec> bodies;
    // These defaults are placeholders: house() overwrites the walker's values from the file.
    // walkerCylinder is the straight part alone, without the two round caps.
    Vec3 walkerStart{4, 1, 0};
    float walkerRadius = 0.4f, walkerCylinder = 1.0f, walkerDt = 0.02f;
};

Vec3 vec(const nlohmann::json& j) { return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()); }
// The file stores angles in radians while quatFromEuler takes degrees, hence the conversion.
Quat eulerRad(const nlohmann::json& j) { return quatFromEuler(vec(j) * kRad2Deg); }

const House& house() {
    // The function-local static runs the loader on the first call only. The constructors of both
    // houses make that call, so the later house() calls inside frame() just fetch a reference.
    static const House h = [] {
        House out;
        const char* path = FIVEDAYS_SOURCE_DIR "/../shared/bench/house-world.json";
        std::ifstream f(path);
        if (!f) {
            // Timing an empty house would print figures that mean nothing.
            std::fprintf(stderr, "physics bench: cannot open %s (is <source>/../shared the shared folder?)\n", path);
            std::exit(2);
        }
        const auto j = nlohmann::json::parse(f);
        // Sizes in the file are full edge lengths and are halved here for the half extents both
        // engines take: an edge of 4 becomes 2. A missing rot_rad means no rotation.
        for (const auto& s : j["static_boxes"])
            out.statics.push_back({vec(s["size"]) * 0.5f, vec(s["pos"]),
                                   s.contains("rot_rad") ? eulerRad(s["rot_rad"]) : identityQuat()});
        for (const auto& s : j["triggers"])
            out.triggers.push_back({vec(s["size"]) * 0.5f, vec(s["pos"]),
                                    s.contains("rot_rad") ? eulerRad(s["rot_rad"]) : identityQuat()});
        for (const auto& b : j["bodies"]) {
            BodySpec s{vec(b["pos"]),
                       b.contains("rot_rad") ? eulerRad(b["rot_rad"]) : identityQuat(),
                       b.value("mass", 1.0f),
                       b.contains("sphere_radius"),
                       Vec3(0.0f),
                       0.0f};
            // The presence of sphere_radius decides the shape, so a body without it must have a
            // box entry.
            if (s.sphere)
                s.radius = b["sphere_radius"].get<float>();
            else
                s.half = vec(b["box"]) * 0.5f;
            out.bodies.push_back(s);
        }
        const auto& w = j["walker"];
        out.walkerStart = vec(w["start"]);
        out.walkerRadius = w["capsule_radius"].get<float>();
        out.walkerCylinder = w["capsule_cylinder_height"].get<float>();
        out.walkerDt = w["step"].get<float>();
        return out;
    }();
    return h;
}

/// The walker's rule: chase a point on a 4.7 m circle at 3x the offset (capped at 4 m/s),
/// with gravity accumulating while airborne.
struct Walker {
    // t is the walker's own clock and vy its fall speed, both carried between frames. The rule
    // never learns about the ground, so the caller has to zero vy on landing or the fall speed
    // keeps growing.
    float t = 0;
    float vy = 0;
    Vec3 displacement(const Vec3& pos, float dt) {
        t += dt;
        const Vec3 target(4.7f * std::cos(0.6f * t), 0, 4.7f * std::sin(0.6f * t));
        Vec3 hv = 3.0f * (target - pos);
        // The target lies at y = 0, so the height difference is dropped before the speed is
        // measured; otherwise a walker upstairs would lose horizontal speed to it.
        hv.y = 0;
        const float speed = glm::length(hv);
        // Scaling the whole vector keeps its direction: an offset of 2 m asks for 6 m/s and is
        // scaled by 4/6, while an offset of 1 m stays at 3 m/s. The test also keeps a zero length
        // out of the division.
        if (speed > 4.0f) hv *= 4.0f / speed;
        // Speed is updated before it is used, so with dt = 0.02 the first airborne frame already
        // has vy = -0.196 and moves down 0.00392 m.
        vy -= 9.8f * dt;
        return Vec3(hv.x, vy, hv.z) * dt;
    }
};

// --- through PhysicsWorld ----------------------------------------------------------------

struct EngineHouse {
    PhysicsWorld world;
    CharacterId walker;
    Walker rule;
    size_t events = 0;

    EngineHouse() {
        const House& h = house();
        // No body is passed for walls and triggers, so the collider's local pose holds the world
        // pose from the file.
        for (const BoxSpec& s : h.statics) {
            ColliderDef d;
            d.halfExtents = s.half;
            d.localPosition = s.pos;
            d.localRotation = s.rot;
            world.createCollider(d);
        }
        for (const BoxSpec& s : h.triggers) {
            ColliderDef d;
            d.halfExtents = s.half;
            d.localPosition = s.pos;
            d.localRotation = s.rot;
            d.isTrigger = true;
            world.createCollider(d);
        }
        for (const BodySpec& b : h.bodies) {
            BodyDef bd;
            bd.position = b.pos;
            bd.rotation = b.rot;
            bd.mass = b.mass;
            const BodyId id = world.createBody(bd);
            ColliderDef d;
            d.shape = b.sphere ? ShapeType::Sphere : ShapeType::Box;
            d.radius = b.radius;
            d.halfExtents = b.half;
            // The collider's local pose is left at its default because the body already carries
            // the position and rotation.
            world.createCollider(d, id);
        }
        CharacterDef cd;
        cd.radius = h.walkerRadius;
        // This height includes both caps: a cylinder of 1.0 with radius 0.4 gives 1.8. RawHouse
        // passes the cylinder part alone, since btCapsuleShape adds the caps itself.
        cd.height = h.walkerCylinder + 2 * h.walkerRadius;
        cd.position = h.walkerStart;
        walker = world.createCharacter(cd);
    }
    void frame() {
        const float dt = house().walkerDt;
        // The displacement is computed from the position before the move. The grounded test has to
        // follow the move, so that a landing clears vy before the next frame adds gravity.
        world.moveCharacter(walker, rule.displacement(world.characterPosition(walker), dt), dt);
        if (world.isGrounded(walker)) rule.vy = 0;
        world.step(dt);
        // Read after the step, so the count covers the events that this frame leaves in the lists.
        events += world.triggerEvents().size() + world.collisionEvents().size();
    }
};

// --- the same world in plain Bullet ---------------------------------------------------------

struct RawHouse {
    // Declaration order matters: the dispatcher points to config, and the world points to the
    // dispatcher, broadphase and solver. Members are destroyed in reverse, so the world goes
    // before the parts it uses, and objects go before shapes.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::unique_ptr<btCapsuleShape> capsule;
    btCollisionObject* walkerObj = nullptr;
    btVector3 walkerPos;
    Walker rule;
    size_t events = 0;

    static btTransform xf(const Vec3& p, const Quat& q) {
        // btQuaternion takes w last, so the components are passed one by one.
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }
    // The same physical world as EngineHouse: the engine averages the two materials of a
    // contact (default friction 0.6 on both sides gives 0.6), Bullet multiplies them, so
    // every object here gets sqrt(0.6); bodies get the engine's default angular drag.
    static constexpr float kFriction = 0.7745967f;   // sqrt(0.6)
    static constexpr float kAngularDamping = 0.05f;  // BodyDef::angularDrag

    explicit RawHouse(bool tuned) {
        const House& h = house();
        world.setGravity(btVector3(0, -9.81f, 0));
        // By default Bullet recomputes the bounds of every object in each step; with false it does
        // so for active objects only, which spares the sleeping walls.
        if (tuned) world.setForceUpdateAllAabbs(false);
        for (const BoxSpec& s : h.statics) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(s.half.x, s.half.y, s.half.z)));
            // Mass 0 makes the body static. With no motion state, the pose comes from
            // m_startWorldTransform.
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
            info.m_startWorldTransform = xf(s.pos, s.rot);
            info.m_friction = kFriction;
            auto rb = std::make_unique<btRigidBody>(info);
            world.addRigidBody(rb.get());
            objects.push_back(std::move(rb));
        }
        for (const BoxSpec& s : h.triggers) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(s.half.x, s.half.y, s.half.z)));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(xf(s.pos, s.rot));
            // No contact response means overlaps are still detected but nothing is pushed. The
            // mask below leaves out the static group, so triggers form no pairs with the walls
            // they stand in.
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addCollisionObject(o.get(), btBroadphaseProxy::SensorTrigger,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            // A plain collision object starts active, so its bounds would be refreshed every
            // step; static rigid bodies are put to sleep by addRigidBody. Tuned: same here.
            if (tuned) o->forceActivationState(ISLAND_SLEEPING);
            objects.push_back(std::move(o));
        }
        for (const BodySpec& b : h.bodies) {
            if (b.sphere)
                shapes.push_back(std::make_unique<btSphereShape>(b.radius));
            else
                shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z)));
            btVector3 inertia;
            // The inertia has to be worked out from shape and mass; with a zero inertia Bullet
            // would treat the body as unable to rotate.
            shapes.back()->calculateLocalInertia(b.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shapes.back().get(), inertia);
            info.m_startWorldTransform = xf(b.pos, b.rot);
            info.m_friction = kFriction;
            info.m_angularDamping = kAngularDamping;
            auto rb = std::make_unique<btRigidBody>(info);
            world.addRigidBody(rb.get());
            objects.push_back(std::move(rb));
        }
        capsule = std::make_unique<btCapsuleShape>(h.walkerRadius, h.walkerCylinder);
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(capsule.get());
        walkerPos = btVector3(h.walkerStart.x, h.walkerStart.y, h.walkerStart.z);
        o->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), walkerPos));
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // The walker must stay active: Bullet skips a pair when both objects are inactive, and the
        // tuned triggers sleep. Staying active also keeps its bounds refreshed in the tuned world.
        o->setActivationState(DISABLE_DEACTIVATION);
        // With this mask the walker pairs only with triggers during the step. Walls and bodies are
        // handled by the sweeps in leg(), whose callback replaces the group test with its own.
        world.addCollisionObject(o.get(), btBroadphaseProxy::CharacterFilter, btBroadphaseProxy::SensorTrigger);
        // A borrowed pointer, taken before ownership moves into objects.
        walkerObj = o.get();
        objects.push_back(std::move(o));
    }
    ~RawHouse() {
        // Objects must leave the world while both still exist; the members are destroyed only
        // after this body has run.
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    struct NotMe : btCollisionWorld::ClosestConvexResultCallback {
        btCollisionObject* me;
        NotMe(btCollisionObject* m, const btVector3& a, const btVector3& b)
            : ClosestConvexResultCallback(a, b), me(m) {}
        // Replaces the base class's group and mask test: the sweep ignores the capsule itself and
        // anything without contact response, so triggers do not block the walker.
        bool needsCollision(btBroadphaseProxy* p) const override {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            return o != me && o->hasContactResponse();
        }
    };
    /// Sweep and stop short of the hit: one leg of a move.
    void leg(const btVector3& delta) {
        const btVector3 to = walkerPos + delta;
        NotMe cb(walkerObj, walkerPos, to);
        world.convexSweepTest(capsule.get(), btTransform(btMatrix3x3::getIdentity(), walkerPos),
                              btTransform(btMatrix3x3::getIdentity(), to), cb);
        // The margin is a hundredth of the leg, not a fixed distance: a 0.3 m leg hit at fraction
        // 0.5 moves 0.49 × 0.3 = 0.147 m. Clamping at zero keeps a hit right at the start from
        // moving the capsule backwards.
        walkerPos += delta * (cb.hasHit() ? std::max(0.0f, cb.m_closestHitFraction - 0.01f) : 1.0f);
    }
    void frame() {
        const float dt = house().walkerDt;
        const Vec3 d = rule.displacement(Vec3(walkerPos.x(), walkerPos.y(), walkerPos.z()), dt);
        // A comparable capsule move: step up, across, and down.
        leg(btVector3(0, 0.3f, 0));
        // Moving across while lifted lets the capsule clear low obstacles such as stair steps; the
        // last leg takes the lift back and adds the fall.
        leg(btVector3(d.x, 0, d.z));
        const float before = walkerPos.y();
        leg(btVector3(0, d.y - 0.3f, 0));
        // The down leg is at least 0.3 m long because vy is never positive, so any hit ends it at
        // least 0.003 m short of its target. That is well above the 0.0001 tolerance, which
        // absorbs rounding.
        if (walkerPos.y() > before + d.y - 0.3f + 1e-4f) rule.vy = 0;  // landed
        // The sweeps start from walkerPos, so the object itself is moved once, in time for the
        // step to find its trigger overlaps.
        walkerObj->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), walkerPos));
        // Zero substeps switches Bullet to a variable step: exactly one step of dt, without
        // interpolation or leftover time.
        world.stepSimulation(dt, 0, dt);
        // Touching pairs, as an event pass would read them.
        const int n = dispatcher.getNumManifolds();
        // A manifold can outlive its contacts while the bounds still overlap, so only those with
        // at least one contact point add 1.
        for (int i = 0; i < n; ++i) events += dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    }
};

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_HouseFrame(benchmark::State& state) {
    setLogQuiet(true);
    EngineHouse h;
    for (auto _ : state) h.frame();
    benchmark::DoNotOptimize(h.events);
}
BENCHMARK(BM_HouseFrame)->Unit(benchmark::kMicrosecond);

void BM_HouseFrameRawBullet(benchmark::State& state) {
    // The argument selects the tuned world: 0 keeps Bullet's defaults, 1 skips the refresh of
    // static bounds.
    RawHouse h(state.range(0) != 0);
    for (auto _ : state) h.frame();
    benchmark::DoNotOptimize(h.events);
    state.SetLabel(state.range(0) ? "static bounds not refreshed" : "Bullet defaults");
}
BENCHMARK(BM_HouseFrameRawBullet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// Both worlds stepped alternately in one loop: reported time is the engine frame; counters
/// give both means and their ratio. Arg 1 rebuilds the worlds every 50 frames so the
/// bodies are still falling and colliding (awake) rather than asleep.
void BM_HouseFrameVsRaw(benchmark::State& state) {
    setLogQuiet(true);
    const bool awake = state.range(0) != 0;
    const bool tuned = state.range(1) != 0;
    auto engine = std::make_unique<EngineHouse>();
    auto raw = std::make_unique<RawHouse>(tuned);
    double engineTime = 0, rawTime = 0;
    int64_t frames = 0, sinceReset = 0;
    for (auto _ : state) {
        // Replacing both houses also restarts their walkers, so the two stay at the same frame of
        // the same run. The rebuild happens before t0 and therefore enters neither sum.
        if (awake && sinceReset == 50) {
            engine = std::make_unique<EngineHouse>();
            raw = std::make_unique<RawHouse>(tuned);
            sinceReset = 0;
        }
        // One shared t1 ends the engine's span and starts Bullet's. Alternating the two within an
        // iteration spreads slow drifts of the machine over both.
        const auto t0 = Clock::now();
        engine->frame();
        const auto t1 = Clock::now();
        raw->frame();
        const auto t2 = Clock::now();
        engineTime += seconds(t1 - t0);
        rawTime += seconds(t2 - t1);
        // Only the engine's span is handed to the library, which needs UseManualTime in the
        // registration below.
        state.SetIterationTime(seconds(t1 - t0));
        ++frames;
        ++sinceReset;
    }
    // Seconds summed over all frames become microseconds per frame: 0.004 s over 100 frames gives
    // 40.
    state.counters["engine_us"] = engineTime / double(frames) * 1e6;
    state.counters["raw_us"] = rawTime / double(frames) * 1e6;
    state.counters["ratio"] = engineTime / rawTime;
    state.SetLabel(std::string(awake ? "awake" : "settled") + ", raw " + (tuned ? "tuned" : "defaults"));
}
// The first argument is awake, the second tuned.
BENCHMARK(BM_HouseFrameVsRaw)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

struct Ray {
    Vec3 origin, dir;
};
/// 1,000 rays from random points inside the house in random directions, 30 m long.
const std::vector<Ray>& rays() {
    static const std::vector<Ray> r = [] {
        // The fixed seed and the static list give both ray benchmarks the same rays.
        std::mt19937 rng(20240611u);
        std::uniform_real_distribution<float> x(-14.5f, 14.5f), y(0.1f, 6.2f), u(-1.0f, 1.0f);
        std::vector<Ray> out;
        while (out.size() < 1000) {
            Vec3 d(u(rng), u(rng), u(rng));
            const float l = glm::length(d);
            // Points outside the unit ball are drawn again, because a cube's corners would favour
            // diagonal directions; very short ones are dropped before the division. (0.9, 0.9, 0)
            // has length 1.27 and is rejected, while (0.3, 0.4, 0) becomes (0.6, 0.8, 0).
            if (l < 0.1f || l > 1.0f) continue;
            out.push_back({Vec3(x(rng), y(rng), x(rng)), d / l});
        }
        return out;
    }();
    return r;
}
constexpr float kRayLength = 30.0f;

void BM_Raycast1000(benchmark::State& state) {
    setLogQuiet(true);
    EngineHouse h;
    for (int i = 0; i < 100; ++i) h.frame();  // let bodies come to rest
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays()) hits += h.world.raycast(r.origin, r.dir, kRayLength).has_value();
    }
    benchmark::DoNotOptimize(hits);
    // hits grows over all iterations, so it is divided by all rays cast: 1,900 hits in 2
    // iterations give 0.95. The 1000 must match the size of the list in rays().
    state.counters["hit_fraction"] = double(hits) / double(state.iterations() * 1000);
}
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMicrosecond);

void BM_Raycast1000RawBullet(benchmark::State& state) {
    RawHouse h(true);
    // The same 100 frames as in the engine's benchmark, 2 s at a step of 0.02.
    for (int i = 0; i < 100; ++i) h.frame();
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays()) {
            const btVector3 a(r.origin.x, r.origin.y, r.origin.z);
            // Bullet takes two end points instead of a direction and a length.
            const btVector3 b = a + btVector3(r.dir.x, r.dir.y, r.dir.z) * kRayLength;
            // The callback keeps its default filter, so trigger boxes count as hits, while the
            // walker, whose mask admits only the trigger group, is passed over.
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            h.world.rayTest(a, b, cb);
            hits += cb.hasHit();
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_fraction"] = double(hits) / double(state.iterations() * 1000);
}
BENCHMARK(BM_Raycast1000RawBullet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
