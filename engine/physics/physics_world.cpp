#include "engine/physics_world.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "engine/log.h"
#include "flat_bvh.h"

namespace eng {
namespace {

constexpr uint32_t kNone = 0xffffffffu;
constexpr int kObjBody = 1;  // btRigidBody of a body; userIndex = body slot
constexpr int kObjOwn = 2;   // a collider's own object; userIndex = collider slot
// A solid contact counts as touching up to this separation (Bullet keeps points a little
// beyond zero distance); trigger overlaps need real penetration.
constexpr float kTouchDistance = 0.01f;

btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(glm::normalize(q)), toBt(p)); }

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

enum class Motion : uint8_t { Static, Kinematic, Dynamic };

uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                  const btCollisionObjectWrapper* w1, int, int i1);

/// What the narrowphase last saw of an object: its pose, and the step it looked.
struct RestCheck {
    btTransform pose = btTransform::getIdentity();
    uint64_t step = 0;  // 0: never looked
    bool moved = true;
};

}  // namespace

struct ColliderRec {
    uint32_t gen = 0;
    bool alive = false;
    ShapeType shape = ShapeType::Box;
    bool convexHull = false;
    Vec3 half{0.0f};       // box
    float radius = 0.0f;   // sphere, capsule
    float halfCyl = 0.0f;  // capsule: half of the straight part
    bool trigger = false;
    bool enabled = true;
    bool character = false;
    int layer = 0;
    uint64_t userData = 0;
    PhysicsMaterial material;
    btTransform local = btTransform::getIdentity();
    uint32_t body = kNone;
    std::unique_ptr<btCollisionShape> shapePtr;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<int> meshIndices;
    std::vector<btScalar> meshVertices;
    std::unique_ptr<btCollisionObject> own;  // standalone, trigger on a body, character
    bool inWorld = false;
    RestCheck rest;  // of `own`
};

struct BodyRec {
    uint32_t gen = 0;
    bool alive = false;
    BodyType type = BodyType::Dynamic;
    float mass = 1.0f;
    bool useGravity = true;
    uint64_t userData = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<uint32_t> colliders;  // every attached collider
    std::vector<uint32_t> solids;     // enabled solid colliders, in shape child order
    std::vector<uint32_t> joints;
    bool hasTriggers = false;
    RestCheck rest;  // of `rb`
};

struct JointRec {
    uint32_t gen = 0;
    bool alive = false;
    std::unique_ptr<btHingeConstraint> hinge;
    uint32_t a = kNone, b = kNone;
    bool motor = false;
    float motorVelocity = 0.0f;  // radians per second
    float motorMaxForce = 0.0f;
};

struct CharacterRec {
    uint32_t gen = 0;
    bool alive = false;
    float radius = 0.5f;
    float height = 2.0f;
    Vec3 center{0.0f};
    float stepOffset = 0.3f;
    float slopeCos = 0.707f;
    float skin = 0.01f;
    Vec3 position{0.0f};
    uint32_t collider = kNone;
    uint32_t flags = 0;
    Vec3 velocity{0.0f};
    std::vector<CharacterHit> hits;
};

struct PairState {
    uint64_t key = 0;  // pairKey of the two collider slots
    uint32_t seq = 0;  // order seen within the step (repeats fold in this order)
    ColliderId a, b;
    bool trigger = false;
    float depth = 0.0f;
    Vec3 point{0.0f}, normal{0.0f};
};

using physics_detail::Aabb;
using physics_detail::BvhRay;
using physics_detail::FlatBvh;

/// A static collider as the ray walk sees it: everything a miss needs, in one record.
struct StaticPrim {
    btTransform xf;          // world pose
    btVector3 ext;           // box: half extents; sphere: (r, 0, 0); capsule: (r, half cylinder, 0)
    const btCollisionObject* obj = nullptr;
    uint32_t collider = 0;
    uint32_t layerBit = 0;
    ShapeType shape = ShapeType::Box;
    bool trigger = false;
    bool generic = false;    // meshes and hulls go through the library's ray test
};

struct PhysicsWorld::Impl : btOverlapFilterCallback {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<ColliderRec> colliders;
    std::vector<BodyRec> bodies;
    std::vector<JointRec> joints;
    std::vector<CharacterRec> characters;
    std::vector<uint32_t> freeColliders, freeBodies, freeJoints, freeCharacters;

    uint32_t layerMatrix[kPhysicsLayerCount];
    std::unordered_set<uint64_t> ignoredPairs;
    std::vector<btCollisionObject*> dirty;  // pose written, broadphase not yet told

    // Touching pairs of the last step and of this one, sorted by key. Plain vectors that
    // keep their storage: building events allocates nothing once the world has warmed up.
    std::vector<PairState> prevPairs, curPairs;
    std::vector<TriggerEvent> triggerEvents;
    std::vector<CollisionEvent> collisionEvents;
    float lastDt = 0.02f;
    uint64_t stepCount = 0;
    int pairsWorkedOut = 0;  // in the last step

    Impl() {
        std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xffffffffu);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Static geometry never moves by itself: only objects that are awake (or that we
        // mark dirty) get their bounds refreshed each step.
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(this);
        dispatcher.setNearCallback(nearCallback);
        gContactAddedCallback = contactAdded;
    }

    ~Impl() override {
        for (auto& j : joints)
            if (j.alive) world.removeConstraint(j.hinge.get());
        for (auto& c : colliders)
            if (c.alive && c.own && c.inWorld) world.removeCollisionObject(c.own.get());
        for (auto& b : bodies)
            if (b.alive) world.removeRigidBody(b.rb.get());
    }

    // --- ids -----------------------------------------------------------------------------
    template <class R>
    static uint32_t allocSlot(std::vector<R>& v, std::vector<uint32_t>& freeList) {
        uint32_t i;
        if (!freeList.empty()) {
            i = freeList.back();
            freeList.pop_back();
        } else {
            i = uint32_t(v.size());
            v.emplace_back();
        }
        uint32_t gen = v[i].gen + 1;
        if (gen == 0) gen = 1;
        v[i] = R{};
        v[i].gen = gen;
        v[i].alive = true;
        return i;
    }
    template <class R>
    static void freeSlot(std::vector<R>& v, std::vector<uint32_t>& freeList, uint32_t i) {
        const uint32_t gen = v[i].gen;
        v[i] = R{};
        v[i].gen = gen;
        freeList.push_back(i);
    }
    template <class R, class Id>
    R* lookup(std::vector<R>& v, Id id, const char* what, const char* fn) {
        if (id.index < v.size() && v[id.index].alive && v[id.index].gen == id.generation) return &v[id.index];
        logWarn("PhysicsWorld::", fn, ": invalid or stale ", what, " id (slot ", id.index, ", generation ",
                id.generation, ")");
        return nullptr;
    }
    template <class R, class Id>
    bool valid(const std::vector<R>& v, Id id) const {
        return id.index < v.size() && v[id.index].alive && v[id.index].gen == id.generation;
    }
    BodyRec* body(BodyId id, const char* fn) { return lookup(bodies, id, "body", fn); }
    ColliderRec* collider(ColliderId id, const char* fn) { return lookup(colliders, id, "collider", fn); }
    ColliderId colliderId(uint32_t slot) const { return ColliderId{slot, colliders[slot].gen}; }
    BodyId bodyId(uint32_t slot) const { return BodyId{slot, bodies[slot].gen}; }

    // --- object classification (used by the broadphase filter) --------------------------
    Motion bodyMotion(const BodyRec& b) const {
        return b.type == BodyType::Dynamic ? Motion::Dynamic
               : b.type == BodyType::Kinematic ? Motion::Kinematic
                                               : Motion::Static;
    }
    Motion motionOf(const btCollisionObject* o) const {
        if (o->getUserIndex2() == kObjBody) return bodyMotion(bodies[o->getUserIndex()]);
        const ColliderRec& c = colliders[o->getUserIndex()];
        if (c.character) return Motion::Kinematic;
        return c.body == kNone ? Motion::Static : bodyMotion(bodies[c.body]);
    }
    /// Colliders an object stands for: a body's solids, or the object's own collider
    /// (written to `single`).
    const uint32_t* objColliders(const btCollisionObject* o, size_t& n, uint32_t& single) const {
        if (o->getUserIndex2() == kObjBody) {
            const BodyRec& b = bodies[o->getUserIndex()];
            n = b.solids.size();
            return b.solids.data();
        }
        n = 1;
        single = uint32_t(o->getUserIndex());
        return &single;
    }
    /// True when every contact on the object belongs to the same collider.
    bool singleCollider(const btCollisionObject* o) const {
        return o->getUserIndex2() == kObjOwn || !bodies[o->getUserIndex()].compound;
    }
    bool isTriggerObj(const btCollisionObject* o) const {
        return o->getUserIndex2() == kObjOwn && colliders[o->getUserIndex()].trigger;
    }
    bool isCharacterObj(const btCollisionObject* o) const {
        return o->getUserIndex2() == kObjOwn && colliders[o->getUserIndex()].character;
    }
    /// Collider of a contact/hit on object `o`; `index` is the compound child, if any.
    uint32_t colliderOf(const btCollisionObject* o, int index) const {
        if (o->getUserIndex2() == kObjOwn) return uint32_t(o->getUserIndex());
        const BodyRec& b = bodies[o->getUserIndex()];
        if (b.solids.empty()) return kNone;
        if (!b.compound) return b.solids[0];
        return index >= 0 && size_t(index) < b.solids.size() ? b.solids[size_t(index)] : kNone;
    }
    bool collidersInteract(uint32_t a, uint32_t b) const {
        const ColliderRec& ca = colliders[a];
        const ColliderRec& cb = colliders[b];
        if (ca.body != kNone && ca.body == cb.body) return false;
        if (!(layerMatrix[ca.layer] & (1u << cb.layer))) return false;
        return ignoredPairs.empty() || !ignoredPairs.count(pairKey(a, b));
    }
    bool objectsInteract(const btCollisionObject* a, const btCollisionObject* b) const {
        if (a == b) return false;
        const Motion ma = motionOf(a), mb = motionOf(b);
        if (ma == Motion::Static && mb == Motion::Static) return false;
        const bool ta = isTriggerObj(a), tb = isTriggerObj(b);
        if (ta && tb) return false;
        // The character resolves solids itself with sweeps; it only needs trigger pairs.
        if ((isCharacterObj(a) && !tb) || (isCharacterObj(b) && !ta)) return false;
        if (!ta && !tb && ma != Motion::Dynamic && mb != Motion::Dynamic) return false;
        size_t na, nb;
        uint32_t sa, sb;
        const uint32_t* la = objColliders(a, na, sa);
        const uint32_t* lb = objColliders(b, nb, sb);
        for (size_t i = 0; i < na; ++i)
            for (size_t j = 0; j < nb; ++j)
                if (collidersInteract(la[i], lb[j])) return true;
        return false;
    }
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->getUserPointer() != this || b->getUserPointer() != this) return false;
        return objectsInteract(a, b);
    }
    // --- narrowphase ----------------------------------------------------------------------
    /// Whether the object's pose differs from the one the narrowphase saw in the step before
    /// this one (also when it was not looked at then).
    bool movedSinceLastStep(const btCollisionObject* o) {
        RestCheck& r = o->getUserIndex2() == kObjBody ? bodies[o->getUserIndex()].rest : colliders[o->getUserIndex()].rest;
        if (r.step != stepCount) {
            r.moved = r.step == 0 || r.step + 1 != stepCount || !(r.pose == o->getWorldTransform());
            r.pose = o->getWorldTransform();
            r.step = stepCount;
        }
        return r.moved;
    }
    /// A pair with no dynamic body whose sides both kept their pose since the last step touches
    /// exactly as it did then (a trigger resting on a shelf, a kinematic door in its frame): its
    /// contacts are kept as they are instead of being worked out again. Anything that changes
    /// a shape, layer or ignore rule re-creates the pair, so it is worked out afresh.
    bool resting(const btBroadphasePair& pair, const btCollisionObject* a, const btCollisionObject* b) {
        if (motionOf(a) == Motion::Dynamic || motionOf(b) == Motion::Dynamic) return false;
        const bool movedA = movedSinceLastStep(a);
        const bool movedB = movedSinceLastStep(b);
        return pair.m_algorithm && !movedA && !movedB;
    }
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        auto* w = static_cast<Impl*>(a->getUserPointer());
        if (w && w == b->getUserPointer()) {
            if (w->resting(pair, a, b)) return;
            ++w->pairsWorkedOut;
        }
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }

    const PhysicsMaterial& materialOf(const btCollisionObject* o, int index) const {
        static const PhysicsMaterial kDefault;
        const uint32_t c = colliderOf(o, index);
        return c == kNone ? kDefault : colliders[c].material;
    }

    // --- world membership ----------------------------------------------------------------
    void markDirty(btCollisionObject* o) {
        dirty.push_back(o);
        if (motionOf(o) == Motion::Static)
            staticTreeDirty = true;
        else
            movablesMoved = true;
    }
    /// Something joined, left or changed shape: the ray tree of its kind is rebuilt lazily.
    void sceneChanged(Motion m) {
        if (m == Motion::Static)
            staticTreeDirty = true;
        else
            movableTreeDirty = true;
    }
    Motion ownMotion(const ColliderRec& c) const {
        return c.character ? Motion::Kinematic : c.body == kNone ? Motion::Static : bodyMotion(bodies[c.body]);
    }
    void flush() {
        for (btCollisionObject* o : dirty) world.updateSingleAabb(o);
        dirty.clear();
    }
    void purgePairs(uint32_t slot) {
        std::erase_if(prevPairs, [slot](const PairState& p) { return p.a.index == slot || p.b.index == slot; });
    }
    btTransform bodyTransform(const BodyRec& b) const { return b.rb->getWorldTransform(); }

    void addOwn(ColliderRec& c) {
        if (c.inWorld) return;
        btCollisionObject* o = c.own.get();
        if (c.body != kNone) o->setWorldTransform(bodyTransform(bodies[c.body]) * c.local);
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        const Motion m = ownMotion(c);
        flags |= m == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
        if (c.trigger || c.character) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        o->forceActivationState(m == Motion::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        world.addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        c.inWorld = true;
        sceneChanged(m);
    }
    void removeOwn(ColliderRec& c) {
        if (!c.inWorld) return;
        flush();
        world.removeCollisionObject(c.own.get());
        c.inWorld = false;
        sceneChanged(ownMotion(c));
    }

    /// Rebuilds a body's shape from its enabled solid colliders (remove + re-add, so the
    /// broadphase pairs and cached algorithms are fresh).
    void rebuildBody(uint32_t slot) {
        flush();
        BodyRec& b = bodies[slot];
        btRigidBody* rb = b.rb.get();
        const btVector3 v = rb->getLinearVelocity(), w = rb->getAngularVelocity();
        const int state = rb->getActivationState();
        world.removeRigidBody(rb);
        b.solids.clear();
        b.hasTriggers = false;
        for (uint32_t c : b.colliders) {
            const ColliderRec& cr = colliders[c];
            if (cr.trigger) b.hasTriggers = true;
            if (!cr.trigger && cr.enabled) b.solids.push_back(c);
        }
        b.compound.reset();
        btCollisionShape* shape = b.empty.get();
        if (b.solids.size() == 1 && colliders[b.solids[0]].local == btTransform::getIdentity()) {
            shape = colliders[b.solids[0]].shapePtr.get();
        } else if (!b.solids.empty()) {
            b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
            for (uint32_t c : b.solids) b.compound->addChildShape(colliders[c].local, colliders[c].shapePtr.get());
            shape = b.compound.get();
        }
        rb->setCollisionShape(shape);
        if (!b.solids.empty()) {
            rb->setFriction(colliders[b.solids[0]].material.friction);
            rb->setRestitution(colliders[b.solids[0]].material.bounciness);
        }
        applyBodyType(b);
        world.addRigidBody(rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        sceneChanged(bodyMotion(b));
        if (b.type == BodyType::Dynamic) {
            rb->setLinearVelocity(v);
            rb->setAngularVelocity(w);
            rb->forceActivationState(state == ISLAND_SLEEPING ? ISLAND_SLEEPING : ACTIVE_TAG);
        }
    }
    void applyBodyType(BodyRec& b) {
        btRigidBody* rb = b.rb.get();
        int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (b.type == BodyType::Dynamic) {
            btVector3 inertia(0, 0, 0);
            if (!b.solids.empty()) rb->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
            rb->setMassProps(b.mass, inertia);
            rb->setCollisionFlags(flags);
            if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
        } else {
            rb->setMassProps(0, btVector3(0, 0, 0));
            if (b.type == BodyType::Kinematic) {
                rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                rb->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                rb->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            }
        }
        rb->updateInertiaTensor();
        int rbFlags = rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        if (!b.useGravity) rbFlags |= BT_DISABLE_WORLD_GRAVITY;
        rb->setFlags(rbFlags);
        rb->setGravity(b.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    }
    void syncBodyTriggers(BodyRec& b) {
        if (!b.hasTriggers) return;
        const btTransform t = bodyTransform(b);
        for (uint32_t c : b.colliders) {
            ColliderRec& cr = colliders[c];
            if (cr.trigger && cr.inWorld) {
                cr.own->setWorldTransform(t * cr.local);
                markDirty(cr.own.get());
            }
        }
    }
    void refreshProxy(btCollisionObject* o) {
        if (o->getBroadphaseHandle()) world.refreshBroadphaseProxy(o);
    }
    /// Re-filters every pair of a collider after a layer or ignore change.
    void refilter(uint32_t slot) {
        flush();
        ColliderRec& c = colliders[slot];
        if (c.own) {
            refreshProxy(c.own.get());
        } else if (c.body != kNone) {
            refreshProxy(bodies[c.body].rb.get());
        }
    }

    // --- events ----------------------------------------------------------------------------
    /// Folds another contact point of the same pair into s: the deepest point wins, with
    /// the normal kept pointing from s.b towards s.a.
    static void deepen(PairState& s, uint32_t c0, float d, const Vec3& point, const Vec3& normalOnB) {
        if (d >= s.depth) return;
        s.depth = d;
        s.point = point;
        s.normal = s.a.index == c0 ? normalOnB : -normalOnB;
    }
    void buildEvents() {
        curPairs.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int np = m->getNumContacts();
            if (np == 0) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            if (o0->getUserPointer() != this || o1->getUserPointer() != this) continue;
            const bool trig = isTriggerObj(o0) || isTriggerObj(o1);
            const float touch = trig ? 0.0f : kTouchDistance;
            // Objects that stand for one collider give the same pair for every point.
            const bool fixed0 = singleCollider(o0), fixed1 = singleCollider(o1);
            uint32_t pc0 = kNone, pc1 = kNone;
            bool pairOk = false;
            for (int j = 0; j < np; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                const float d = pt.getDistance();
                if (d > touch) continue;
                const uint32_t c0 = fixed0 && pc0 != kNone ? pc0 : colliderOf(o0, pt.m_index0);
                const uint32_t c1 = fixed1 && pc1 != kNone ? pc1 : colliderOf(o1, pt.m_index1);
                if (c0 != pc0 || c1 != pc1) {
                    pc0 = c0;
                    pc1 = c1;
                    pairOk = c0 != kNone && c1 != kNone && collidersInteract(c0, c1);
                }
                if (!pairOk) continue;
                const uint64_t key = pairKey(c0, c1);
                // points of one manifold nearly always belong to the same pair
                if (!curPairs.empty() && curPairs.back().key == key) {
                    deepen(curPairs.back(), c0, d, toVec(pt.getPositionWorldOnB()), toVec(pt.m_normalWorldOnB));
                    continue;
                }
                PairState& s = curPairs.emplace_back();
                s.key = key;
                s.seq = uint32_t(curPairs.size());
                s.a = colliderId(c0);
                s.b = colliderId(c1);
                s.trigger = trig;
                s.depth = d;
                s.point = toVec(pt.getPositionWorldOnB());
                s.normal = toVec(pt.m_normalWorldOnB);
            }
        }
        // Sort by pair, then fold repeats (compound bodies) in the order they were seen.
        std::sort(curPairs.begin(), curPairs.end(), [](const PairState& x, const PairState& y) {
            return x.key < y.key || (x.key == y.key && x.seq < y.seq);
        });
        size_t out = 0;
        for (size_t i = 0; i < curPairs.size(); ++i) {
            if (out > 0 && curPairs[out - 1].key == curPairs[i].key) {
                const PairState& r = curPairs[i];
                deepen(curPairs[out - 1], r.a.index, r.depth, r.point, r.normal);
            } else {
                curPairs[out++] = curPairs[i];
            }
        }
        curPairs.resize(out);

        triggerEvents.clear();
        collisionEvents.clear();
        auto emit = [&](const PairState& s, ContactPhase phase) {
            if (s.trigger) {
                const bool aIsTrigger = colliders[s.a.index].trigger;
                triggerEvents.push_back({phase, aIsTrigger ? s.a : s.b, aIsTrigger ? s.b : s.a});
            } else {
                collisionEvents.push_back({phase, s.a, s.b, s.point, s.normal});
            }
        };
        // Both lists are sorted: one merge walk pairs each current contact with last step's.
        size_t p = 0;
        for (PairState& s : curPairs) {
            while (p < prevPairs.size() && prevPairs[p].key < s.key) ++p;
            const bool had = p < prevPairs.size() && prevPairs[p].key == s.key;
            if (had && prevPairs[p].trigger == s.trigger) {
                // keep the pair's orientation stable between steps
                if (prevPairs[p].a != s.a) {
                    std::swap(s.a, s.b);
                    s.normal = -s.normal;
                }
                emit(s, ContactPhase::Stay);
            } else {
                emit(s, ContactPhase::Enter);
            }
        }
        size_t c = 0;
        for (const PairState& s : prevPairs) {
            while (c < curPairs.size() && curPairs[c].key < s.key) ++c;
            if (c == curPairs.size() || curPairs[c].key != s.key) emit(s, ContactPhase::Leave);
        }
        std::swap(prevPairs, curPairs);
    }

    // --- scene queries ---------------------------------------------------------------------
    struct RayQuery {
        btVector3 from, dir;
        float maxDist;
        float limit = 0;  // nearest hit so far (or maxDist): the walk prunes beyond it
        uint32_t mask;
        bool ignoreTriggers;
        bool all;
        std::optional<RaycastHit> best;
        std::vector<RaycastHit>* hits = nullptr;
    };

    static bool rayBox(const btVector3& o, const btVector3& d, const Vec3& h, float& t, btVector3& n) {
        float tmin = -1e30f, tmax = 1e30f;
        int axis = -1;
        float sign = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < 1e-12f) {
                if (o[i] < -h[i] || o[i] > h[i]) return false;
                continue;
            }
            const float inv = 1.0f / d[i];
            float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
            float s = -1;
            if (t1 > t2) {
                std::swap(t1, t2);
                s = 1;
            }
            if (t1 > tmin) {
                tmin = t1;
                axis = i;
                sign = s;
            }
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return false;
        }
        if (axis < 0 || tmin < 0) return false;
        t = tmin;
        n = btVector3(0, 0, 0);
        n[axis] = sign;
        return true;
    }
    static bool raySphere(const btVector3& o, const btVector3& d, float r, float& t) {
        const float b = o.dot(d);
        const float c = o.length2() - r * r;
        const float disc = b * b - c;
        if (disc < 0) return false;
        t = -b - std::sqrt(disc);
        return t >= 0;
    }
    static bool rayCapsule(const btVector3& o, const btVector3& d, float r, float hc, float& t, btVector3& n) {
        bool hit = false;
        t = 1e30f;
        const float a = d.x() * d.x() + d.z() * d.z();
        if (a > 1e-12f) {
            const float b = o.x() * d.x() + o.z() * d.z();
            const float c = o.x() * o.x() + o.z() * o.z() - r * r;
            const float disc = b * b - a * c;
            if (disc >= 0) {
                const float tc = (-b - std::sqrt(disc)) / a;
                const float y = o.y() + tc * d.y();
                if (tc >= 0 && std::fabs(y) <= hc) {
                    t = tc;
                    n = btVector3(o.x() + tc * d.x(), 0, o.z() + tc * d.z()) / r;
                    hit = true;
                }
            }
        }
        for (float cy : {hc, -hc}) {
            float ts;
            const btVector3 oc = o - btVector3(0, cy, 0);
            if (raySphere(oc, d, r, ts) && ts < t) {
                t = ts;
                n = (oc + d * ts) / r;
                hit = true;
            }
        }
        return hit;
    }
    static float segmentDistance2(const btVector3& p, float hc) {
        const float y = std::clamp(float(p.y()), -hc, hc);
        return (p - btVector3(0, y, 0)).length2();
    }
    static btVector3 shapeExtents(const ColliderRec& c) {
        switch (c.shape) {
            case ShapeType::Box: return toBt(c.half);
            case ShapeType::Sphere: return btVector3(c.radius, 0, 0);
            case ShapeType::Capsule: return btVector3(c.radius, c.halfCyl, 0);
            case ShapeType::Mesh: break;
        }
        return btVector3(0, 0, 0);
    }

    void reportHit(RayQuery& q, uint32_t slot, float dist, const btVector3& n) {
        const ColliderRec& c = colliders[slot];
        RaycastHit h;
        h.collider = colliderId(slot);
        h.body = c.body == kNone ? BodyId{} : bodyId(c.body);
        h.point = toVec(q.from + q.dir * dist);
        h.normal = toVec(n.normalized());
        h.distance = dist;
        h.userData = c.userData;
        if (q.all) {
            q.hits->push_back(h);
        } else if (!q.best || dist < q.best->distance) {
            q.best = h;
            q.limit = dist;
        }
    }
    /// Exact ray test against a box, sphere or capsule; colliders containing the origin are
    /// skipped.
    void rayPrimitive(RayQuery& q, uint32_t slot, ShapeType shape, const btVector3& ext, const btTransform& t) {
        const btVector3 o = t.invXform(q.from);
        switch (shape) {
            case ShapeType::Box:
                if (std::fabs(o.x()) <= ext.x() && std::fabs(o.y()) <= ext.y() && std::fabs(o.z()) <= ext.z()) return;
                break;
            case ShapeType::Sphere:
                if (o.length2() <= ext.x() * ext.x()) return;
                break;
            case ShapeType::Capsule:
                if (segmentDistance2(o, ext.y()) <= ext.x() * ext.x()) return;
                break;
            case ShapeType::Mesh: return;
        }
        const btVector3 d = t.getBasis().transpose() * q.dir;
        float dist = 0;
        btVector3 n(0, 1, 0);
        bool hit = false;
        if (shape == ShapeType::Box) {
            hit = rayBox(o, d, Vec3(ext.x(), ext.y(), ext.z()), dist, n);
        } else if (shape == ShapeType::Sphere) {
            hit = raySphere(o, d, ext.x(), dist);
            if (hit) n = (o + d * dist) / ext.x();
        } else {
            hit = rayCapsule(o, d, ext.x(), ext.y(), dist, n);
        }
        if (!hit || dist > q.maxDist) return;
        reportHit(q, slot, dist, t.getBasis() * n);
    }
    /// Meshes and hulls: the library's exact ray test against the one shape.
    void rayGeneric(RayQuery& q, uint32_t slot, const btCollisionObject* obj, const btTransform& t) {
        const ColliderRec& c = colliders[slot];
        const btVector3 to = q.from + q.dir * q.maxDist;
        btCollisionWorld::ClosestRayResultCallback cb(q.from, to);
        btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), q.from),
                                        btTransform(btMatrix3x3::getIdentity(), to), const_cast<btCollisionObject*>(obj),
                                        c.shapePtr.get(), t, cb);
        if (!cb.hasHit()) return;
        const float dist = cb.m_closestHitFraction * q.maxDist;
        if (dist > q.maxDist) return;
        reportHit(q, slot, dist, cb.m_hitNormalWorld);
    }
    void rayCollider(RayQuery& q, uint32_t slot, const btCollisionObject* obj, const btTransform& t) {
        const ColliderRec& c = colliders[slot];
        if (!(q.mask & (1u << c.layer))) return;
        if (c.trigger && q.ignoreTriggers) return;
        if (c.shape == ShapeType::Mesh)
            rayGeneric(q, slot, obj, t);
        else
            rayPrimitive(q, slot, c.shape, shapeExtents(c), t);
    }
    void rayStatic(RayQuery& q, const StaticPrim& p) {
        if (!(q.mask & p.layerBit)) return;
        if (p.trigger && q.ignoreTriggers) return;
        if (p.generic)
            rayGeneric(q, p.collider, p.obj, p.xf);
        else
            rayPrimitive(q, p.collider, p.shape, p.ext, p.xf);
    }
    void rayObject(RayQuery& q, const btCollisionObject* obj) {
        if (obj->getUserIndex2() == kObjOwn) {
            rayCollider(q, uint32_t(obj->getUserIndex()), obj, obj->getWorldTransform());
            return;
        }
        const BodyRec& b = bodies[obj->getUserIndex()];
        const btTransform& bt = obj->getWorldTransform();
        for (uint32_t c : b.solids) rayCollider(q, c, obj, bt * colliders[c].local);
    }

    // Ray casts walk two flat trees of our own rather than the broadphase: one over static
    // colliders (rebuilt only when statics change, which is rare), one over everything
    // that moves (refitted from the broadphase bounds after steps and pose writes, rebuilt
    // when objects come or go). The broadphase's own tree is scattered over the heap and
    // its leaves lead through several objects before reaching the shape; here a miss
    // touches only the node array and the compact StaticPrim records.
    FlatBvh staticTree, movableTree;
    std::vector<StaticPrim> staticPrims;
    std::vector<const btCollisionObject*> movableObjs;
    std::vector<Aabb> rayBoxes;  // scratch for builds and refits
    bool staticTreeDirty = true;
    bool movableTreeDirty = true;
    bool movablesMoved = false;
    int movableRefits = 0;

    static Aabb toAabb(const btVector3& mn, const btVector3& mx, float pad) {
        return Aabb{{float(mn.x()) - pad, float(mn.y()) - pad, float(mn.z()) - pad},
                    {float(mx.x()) + pad, float(mx.y()) + pad, float(mx.z()) + pad}};
    }
    static Aabb primBounds(const StaticPrim& p, const btCollisionShape* shape) {
        constexpr float kPad = 1e-4f;
        const btMatrix3x3& r = p.xf.getBasis();
        const btVector3& o = p.xf.getOrigin();
        btVector3 e;
        switch (p.generic ? ShapeType::Mesh : p.shape) {
            case ShapeType::Box:
                e = btVector3(r[0].absolute().dot(p.ext), r[1].absolute().dot(p.ext), r[2].absolute().dot(p.ext));
                break;
            case ShapeType::Sphere: e = btVector3(p.ext.x(), p.ext.x(), p.ext.x()); break;
            case ShapeType::Capsule: {
                const btVector3 axis = r.getColumn(1).absolute() * p.ext.y();
                e = axis + btVector3(p.ext.x(), p.ext.x(), p.ext.x());
                break;
            }
            case ShapeType::Mesh: {
                btVector3 mn, mx;
                shape->getAabb(p.xf, mn, mx);
                return toAabb(mn, mx, kPad);
            }
        }
        return toAabb(o - e, o + e, kPad);
    }
    void addStaticPrim(uint32_t slot, const btCollisionObject* obj, const btTransform& xf) {
        const ColliderRec& c = colliders[slot];
        StaticPrim p;
        p.xf = xf;
        p.ext = shapeExtents(c);
        p.obj = obj;
        p.collider = slot;
        p.layerBit = 1u << c.layer;
        p.shape = c.shape;
        p.trigger = c.trigger;
        p.generic = c.shape == ShapeType::Mesh;
        staticPrims.push_back(p);
        rayBoxes.push_back(primBounds(p, c.shapePtr.get()));
    }
    void rebuildStaticTree() {
        staticPrims.clear();
        rayBoxes.clear();
        const btCollisionObjectArray& objs = world.getCollisionObjectArray();
        for (int i = 0; i < objs.size(); ++i) {
            const btCollisionObject* o = objs[i];
            if (o->getUserPointer() != this || motionOf(o) != Motion::Static) continue;
            if (o->getUserIndex2() == kObjOwn) {
                addStaticPrim(uint32_t(o->getUserIndex()), o, o->getWorldTransform());
            } else {
                for (uint32_t c : bodies[o->getUserIndex()].solids)
                    addStaticPrim(c, o, o->getWorldTransform() * colliders[c].local);
            }
        }
        staticTree.build(rayBoxes);
        staticTreeDirty = false;
    }
    void gatherMovableBoxes() {
        rayBoxes.clear();
        for (const btCollisionObject* o : movableObjs) {
            const btBroadphaseProxy* p = o->getBroadphaseHandle();
            rayBoxes.push_back(toAabb(p->m_aabbMin, p->m_aabbMax, 0.0f));
        }
    }
    void rebuildMovableTree() {
        movableObjs.clear();
        const btCollisionObjectArray& objs = world.getCollisionObjectArray();
        for (int i = 0; i < objs.size(); ++i) {
            const btCollisionObject* o = objs[i];
            if (o->getUserPointer() != this || motionOf(o) == Motion::Static || !o->getBroadphaseHandle()) continue;
            if (o->getUserIndex2() == kObjBody && bodies[o->getUserIndex()].solids.empty()) continue;
            movableObjs.push_back(o);
        }
        gatherMovableBoxes();
        movableTree.build(rayBoxes);
        movableTreeDirty = false;
        movablesMoved = false;
        movableRefits = 0;
    }
    void updateRayTrees() {
        if (staticTreeDirty) rebuildStaticTree();
        // Refitting keeps the shape of the tree while bodies wander; rebuild now and then so
        // it stays tight.
        if (movablesMoved && ++movableRefits > 60) movableTreeDirty = true;
        if (movableTreeDirty) {
            rebuildMovableTree();
        } else if (movablesMoved) {
            gatherMovableBoxes();
            movableTree.refit(rayBoxes);
            movablesMoved = false;
        }
    }

    void runRay(RayQuery& q) {
        flush();
        updateRayTrees();
        q.limit = q.maxDist;
        const float o[3] = {q.from.x(), q.from.y(), q.from.z()}, d[3] = {q.dir.x(), q.dir.y(), q.dir.z()};
        const BvhRay r = BvhRay::make(o, d);
        auto limit = [&q] { return q.limit; };
        staticTree.ray(r, limit, [&](uint32_t i) { rayStatic(q, staticPrims[i]); });
        movableTree.ray(r, limit, [&](uint32_t i) { rayObject(q, movableObjs[i]); });
    }
    bool makeRay(RayQuery& q, const Vec3& origin, const Vec3& direction, float maxDistance, int32_t mask,
                 QueryTriggers triggers, const char* fn) {
        const float len = glm::length(direction);
        if (!finite(origin) || !std::isfinite(len) || len < 1e-9f || !(maxDistance >= 0) ||
            !std::isfinite(maxDistance)) {
            logWarn("PhysicsWorld::", fn, ": bad ray (zero/non-finite direction or distance), no hit");
            return false;
        }
        q.from = toBt(origin);
        q.dir = toBt(direction / len);
        q.maxDist = maxDistance;
        q.mask = uint32_t(mask);
        q.ignoreTriggers = triggers == QueryTriggers::Ignore;
        q.all = false;
        return true;
    }

    // --- character -----------------------------------------------------------------------
    struct SweepHit {
        bool hit = false;
        float dist = 0;
        btVector3 point, normal;
        uint32_t collider = kNone;
    };

    bool blocksCharacter(uint32_t charCollider, const btCollisionObject* o) const {
        if (o->getUserPointer() != this || o == colliders[charCollider].own.get()) return false;
        if (isTriggerObj(o)) return false;
        size_t n;
        uint32_t single;
        const uint32_t* l = objColliders(o, n, single);
        for (size_t i = 0; i < n; ++i)
            if (collidersInteract(charCollider, l[i])) return true;
        return false;
    }

    struct SweepCb : btCollisionWorld::ConvexResultCallback {
        Impl* impl;
        uint32_t self;
        btVector3 dir;
        SweepHit best;
        uint32_t forced = kNone;  // the collider being tested, when the shape is one collider
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->blocksCharacter(self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (n.dot(dir) > -1e-4f) return m_closestHitFraction;  // grazing or moving away
            const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const uint32_t c = forced != kNone ? forced : impl->colliderOf(r.m_hitCollisionObject, index);
            if (c == kNone || !impl->collidersInteract(self, c)) return m_closestHitFraction;
            if (r.m_hitFraction < m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                best.hit = true;
                best.point = r.m_hitPointLocal;
                best.normal = n.normalized();
                best.collider = c;
            }
            return r.m_hitFraction;
        }
    };

    /// Sweeps the character capsule from `from` along dir for len + extra.
    SweepHit sweep(const CharacterRec& ch, const btVector3& from, const btVector3& dir, float len, float extra) {
        auto* shape = static_cast<btConvexShape*>(colliders[ch.collider].shapePtr.get());
        const float total = len + extra;
        SweepCb cb;
        cb.impl = this;
        cb.self = ch.collider;
        cb.dir = dir;
        if (total <= 1e-7f) return cb.best;
        const btTransform a(btMatrix3x3::getIdentity(), from);
        const btTransform b(btMatrix3x3::getIdentity(), from + dir * total);
        // The same candidates the library's sweep would find, through our trees: the
        // capsule's bounds grow every node box, and nodes beyond the nearest hit so far are
        // skipped. A little slack covers the sweep's contact tolerance.
        updateRayTrees();
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 slack(2e-3f, 2e-3f, 2e-3f);
        lo -= slack;
        hi += slack;
        const float o[3] = {from.x(), from.y(), from.z()}, d[3] = {dir.x(), dir.y(), dir.z()};
        const float l[3] = {lo.x(), lo.y(), lo.z()}, h[3] = {hi.x(), hi.y(), hi.z()};
        const BvhRay r = BvhRay::make(o, d, l, h);
        // a hit at zero cannot be beaten (later results must be strictly nearer): stop there
        auto limit = [&] { return cb.m_closestHitFraction > 0 ? cb.m_closestHitFraction * total : -1.0f; };
        staticTree.ray(r, limit, [&](uint32_t i) {
            const StaticPrim& p = staticPrims[i];
            if (!blocksCharacter(ch.collider, p.obj)) return;
            cb.forced = p.collider;
            btCollisionWorld::objectQuerySingle(shape, a, b, const_cast<btCollisionObject*>(p.obj),
                                                colliders[p.collider].shapePtr.get(), p.xf, cb, 0.0f);
        });
        cb.forced = kNone;
        movableTree.ray(r, limit, [&](uint32_t i) {
            const btCollisionObject* o = movableObjs[i];
            if (!blocksCharacter(ch.collider, o)) return;
            btCollisionWorld::objectQuerySingle(shape, a, b, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                                o->getWorldTransform(), cb, 0.0f);
        });
        if (cb.best.hit) cb.best.dist = cb.m_closestHitFraction * total;
        return cb.best;
    }

    struct PenetrationCb : btCollisionWorld::ContactResultCallback {
        Impl* impl;
        uint32_t self;
        const btCollisionObject* selfObj;
        float deepest = 0;
        btVector3 push{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->blocksCharacter(self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            const float d = cp.getDistance();
            if (d >= deepest) return 0;
            const bool selfIs0 = w0->getCollisionObject() == selfObj;
            const btCollisionObject* other = selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
            const uint32_t c = impl->colliderOf(other, selfIs0 ? i1 : i0);
            if (c == kNone || !impl->collidersInteract(self, c)) return 0;
            deepest = d;
            push = selfIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            return 0;
        }
    };

    btVector3 capsuleCentre(const CharacterRec& ch) const { return toBt(ch.position + ch.center); }
    void placeCharacter(CharacterRec& ch) {
        ColliderRec& c = colliders[ch.collider];
        c.own->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), capsuleCentre(ch)));
        markDirty(c.own.get());
    }
    std::unique_ptr<btCapsuleShape> makeCapsule(float radius, float height) const {
        return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
    }
    void reshapeCharacter(CharacterRec& ch) {
        flush();
        ColliderRec& c = colliders[ch.collider];
        auto shape = makeCapsule(ch.radius, ch.height);
        c.radius = ch.radius;
        c.halfCyl = shape->getHalfHeight();
        c.own->setCollisionShape(shape.get());
        if (c.own->getBroadphaseHandle())
            world.getPairCache()->cleanProxyFromPairs(c.own->getBroadphaseHandle(), &dispatcher);
        c.shapePtr = std::move(shape);
        markDirty(c.own.get());
    }

    /// Pushes the capsule out of solids it overlaps, deepest contact first.
    void recoverFromPenetration(CharacterRec& ch) {
        btCollisionObject* obj = colliders[ch.collider].own.get();
        for (int iter = 0; iter < 4; ++iter) {
            obj->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), capsuleCentre(ch)));
            PenetrationCb cb;
            cb.impl = this;
            cb.self = ch.collider;
            cb.selfObj = obj;
            cb.deepest = -1e-4f;
            world.contactTest(obj, cb);
            if (cb.deepest >= -1e-4f) break;
            ch.position += toVec(cb.push * (-cb.deepest + 1e-3f));
        }
    }

    void recordHit(CharacterRec& ch, const SweepHit& h, const btVector3& dir, float len) {
        ch.hits.push_back({colliderId(h.collider), toVec(h.point), toVec(h.normal), toVec(dir), len});
    }

    /// Surface normal under a contact: edges give rounded contact normals, so a steep one
    /// is checked with a short ray just past the edge, away from the capsule.
    btVector3 groundNormal(const CharacterRec& ch, const SweepHit& h) {
        if (h.normal.y() >= ch.slopeCos) return h.normal;
        btVector3 flat(h.normal.x(), 0, h.normal.z());
        if (flat.length2() < 1e-8f) return h.normal;
        flat.normalize();
        const btVector3 probe = h.point - flat * 0.01f + btVector3(0, 0.1f, 0);
        RayQuery q;
        q.from = probe;
        q.dir = btVector3(0, -1, 0);
        q.maxDist = 0.2f;
        q.mask = layerMatrix[colliders[ch.collider].layer];
        q.ignoreTriggers = true;
        q.all = false;
        runRay(q);
        if (q.best && q.best->collider.index != ch.collider) return toBt(q.best->normal);
        return h.normal;
    }

    /// Slides the capsule centre `c` along `motion`; returns false when it ended on a
    /// steep surface after a step-up (the caller retries without stepping).
    bool tryMove(CharacterRec& ch, btVector3& c, const btVector3& horiz, float vertical, float stepUp) {
        const btVector3 up(0, 1, 0);
        const float halfH = std::max(ch.height * 0.5f, ch.radius);
        const float startFoot = c.y() - halfH;
        const float startY = c.y();
        const float skin = ch.skin;

        // Up: the step lift plus any upward motion.
        const float upWanted = std::max(vertical, 0.0f);
        float movedUp = 0;
        if (stepUp + upWanted > 0) {
            const float len = stepUp + upWanted;
            const SweepHit h = sweep(ch, c, up, len, skin);
            movedUp = h.hit ? std::clamp(h.dist - skin, 0.0f, len) : len;
            c += up * movedUp;
            if (h.hit && upWanted > 0) {
                recordHit(ch, h, up, len);
                ch.flags |= kCharacterAbove;
            }
        }

        // Sides: collide and slide.
        btVector3 rem = horiz;
        btVector3 prevN(0, 0, 0);
        for (int iter = 0; iter < 4; ++iter) {
            const float len = rem.length();
            if (len < 1e-6f) break;
            const btVector3 dir = rem / len;
            const SweepHit h = sweep(ch, c, dir, len, skin);
            if (!h.hit) {
                c += rem;
                break;
            }
            const float move = std::clamp(h.dist - skin, 0.0f, len);
            c += dir * move;
            recordHit(ch, h, dir, len);
            btVector3 n = h.normal;
            const bool walkable = n.y() >= ch.slopeCos && h.point.y() - startFoot <= ch.stepOffset + 1e-3f;
            if (!walkable) {
                btVector3 flat(n.x(), 0, n.z());
                if (flat.length2() > 1e-8f) n = flat.normalized();
                ch.flags |= n.y() < -0.5f ? kCharacterAbove : kCharacterSides;
            }
            rem = dir * (len - move);
            rem -= n * rem.dot(n);
            if (iter > 0 && rem.dot(prevN) < 0) {
                btVector3 crease = prevN.cross(n);
                rem = crease.length2() > 1e-8f ? crease.normalized() * rem.dot(crease.normalized()) : btVector3(0, 0, 0);
            }
            prevN = n;
        }

        // Down: undo the step lift plus any downward motion; settle on ground.
        const float stepPart = std::max(0.0f, movedUp - upWanted);
        float remaining = stepPart + std::max(-vertical, 0.0f);
        btVector3 dir = -up;
        for (int iter = 0; iter < 4; ++iter) {
            const SweepHit h = sweep(ch, c, dir, remaining, skin);
            if (!h.hit) {
                c += dir * remaining;
                break;
            }
            const float move = std::clamp(h.dist - skin, 0.0f, remaining);
            c += dir * move;
            recordHit(ch, h, dir, remaining);
            const float lowerCentre = c.y() - (halfH - ch.radius);
            if (h.point.y() <= lowerCentre + 1e-3f) ch.flags |= kCharacterBelow;
            // An edge counts as ground only within the step offset of where the move began.
            const bool edgeInReach = h.point.y() - startFoot <= ch.stepOffset + 1e-3f;
            const btVector3 gn = h.normal.y() >= ch.slopeCos || edgeInReach ? groundNormal(ch, h) : h.normal;
            if (gn.y() >= ch.slopeCos) break;
            if (stepUp > 0 && c.y() > startY + 1e-3f) return false;
            // Too steep: slide down along it.
            btVector3 r = dir * (remaining - move);
            r -= h.normal * r.dot(h.normal);
            remaining = r.length();
            if (remaining < 1e-6f) break;
            dir = r / remaining;
        }
        return true;
    }

    uint32_t moveCharacter(CharacterRec& ch, const Vec3& displacement, float dt) {
        flush();
        ch.hits.clear();
        ch.flags = 0;
        const Vec3 start = ch.position;
        recoverFromPenetration(ch);
        const btVector3 c0 = capsuleCentre(ch);
        const btVector3 horiz(displacement.x, 0, displacement.z);
        const bool hasHoriz = horiz.length2() > 1e-12f;
        btVector3 c = c0;
        if (!tryMove(ch, c, horiz, displacement.y, hasHoriz ? ch.stepOffset : 0.0f)) {
            c = c0;
            ch.hits.clear();
            ch.flags = 0;
            tryMove(ch, c, horiz, displacement.y, 0.0f);
        }
        ch.position = toVec(c) - ch.center;
        ch.velocity = dt > 0 ? (ch.position - start) / dt : Vec3(0.0f);
        placeCharacter(ch);
        return ch.flags;
    }
};

namespace {
bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                  const btCollisionObjectWrapper* w1, int, int i1) {
    const btCollisionObject* o0 = w0->getCollisionObject();
    const btCollisionObject* o1 = w1->getCollisionObject();
    auto* impl = static_cast<const PhysicsWorld::Impl*>(o0->getUserPointer());
    if (!impl || impl != o1->getUserPointer()) return false;
    const PhysicsMaterial& a = impl->materialOf(o0, i0);
    const PhysicsMaterial& b = impl->materialOf(o1, i1);
    cp.m_combinedFriction = 0.5f * (a.friction + b.friction);
    cp.m_combinedRestitution = 0.5f * (a.bounciness + b.bounciness);
    return true;
}
}  // namespace

// =========================================================================================

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) {
        logWarn("PhysicsWorld::step: dt must be positive and finite (got ", dt, "), step skipped");
        return;
    }
    Impl& w = *impl_;
    w.flush();
    w.lastDt = dt;
    ++w.stepCount;
    w.pairsWorkedOut = 0;
    for (auto& j : w.joints)
        if (j.alive && j.motor) j.hinge->setMaxMotorImpulse(j.motorMaxForce * dt);
    w.world.stepSimulation(dt, 0, dt);
    w.movablesMoved = true;
    // Only the simulation moves bodies in a step, and only dynamic ones: kinematic bodies carry
    // their triggers along when their pose is written.
    for (auto& b : w.bodies)
        if (b.alive && b.hasTriggers && b.type == BodyType::Dynamic && b.rb->isActive()) w.syncBodyTriggers(b);
    w.buildEvents();
}

Vec3 PhysicsWorld::gravity() const { return toVec(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(const Vec3& g) {
    if (!finite(g)) {
        logWarn("PhysicsWorld::setGravity: non-finite gravity ignored");
        return;
    }
    impl_->world.setGravity(toBt(g));
    for (auto& b : impl_->bodies)
        if (b.alive && b.type == BodyType::Dynamic && b.useGravity) b.rb->activate(true);
}

std::span<const TriggerEvent> PhysicsWorld::triggerEvents() const { return impl_->triggerEvents; }
std::span<const CollisionEvent> PhysicsWorld::collisionEvents() const { return impl_->collisionEvents; }
int PhysicsWorld::pairsWorkedOut() const { return impl_->pairsWorkedOut; }

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kPhysicsLayerCount || b < 0 || b >= kPhysicsLayerCount) {
        logWarn("PhysicsWorld::setLayerCollision: layers must be 0..31 (got ", a, ", ", b, ")");
        return;
    }
    Impl& w = *impl_;
    const bool was = w.layerMatrix[a] & (1u << b);
    if (was == collide) return;
    if (collide) {
        w.layerMatrix[a] |= 1u << b;
        w.layerMatrix[b] |= 1u << a;
    } else {
        w.layerMatrix[a] &= ~(1u << b);
        w.layerMatrix[b] &= ~(1u << a);
    }
    w.flush();
    for (auto& c : w.colliders)
        if (c.alive && c.inWorld && c.own) w.refreshProxy(c.own.get());
    for (auto& bd : w.bodies)
        if (bd.alive) w.refreshProxy(bd.rb.get());
}
bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a >= kPhysicsLayerCount || b < 0 || b >= kPhysicsLayerCount) return false;
    return impl_->layerMatrix[a] & (1u << b);
}

void PhysicsWorld::setIgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
    Impl& w = *impl_;
    if (!w.collider(a, "setIgnoreCollision") || !w.collider(b, "setIgnoreCollision")) return;
    const uint64_t key = pairKey(a.index, b.index);
    if (ignore) {
        if (!w.ignoredPairs.insert(key).second) return;
    } else if (w.ignoredPairs.erase(key) == 0) {
        return;  // never ignored: nothing to undo
    }
    w.refilter(a.index);
    w.refilter(b.index);
}
bool PhysicsWorld::isIgnoringCollision(ColliderId a, ColliderId b) const {
    return impl_->valid(impl_->colliders, a) && impl_->valid(impl_->colliders, b) &&
           impl_->ignoredPairs.count(pairKey(a.index, b.index));
}

// --- bodies ------------------------------------------------------------------------------

BodyId PhysicsWorld::createBody(const BodyDef& def) {
    Impl& w = *impl_;
    if (!finite(def.position) || !finite(def.rotation) || glm::length(def.rotation) < 1e-6f) {
        logError("PhysicsWorld::createBody: non-finite position or rotation, body not created");
        return {};
    }
    float mass = def.mass;
    if (def.type == BodyType::Dynamic && !(mass > 0 && std::isfinite(mass))) {
        logWarn("PhysicsWorld::createBody: dynamic body needs a positive mass (got ", mass, "), using 1");
        mass = 1.0f;
    }
    const uint32_t slot = Impl::allocSlot(w.bodies, w.freeBodies);
    BodyRec& b = w.bodies[slot];
    b.type = def.type;
    b.mass = mass;
    b.useGravity = def.useGravity;
    b.userData = def.userData;
    b.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.empty.get());
    info.m_startWorldTransform = toBt(def.position, def.rotation);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setDamping(std::clamp(def.linearDrag, 0.0f, 1.0f), std::clamp(def.angularDrag, 0.0f, 1.0f));
    b.rb->setUserPointer(&w);
    b.rb->setUserIndex(int(slot));
    b.rb->setUserIndex2(kObjBody);
    w.applyBodyType(b);
    w.world.addRigidBody(b.rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    w.sceneChanged(w.bodyMotion(b));
    return w.bodyId(slot);
}

void PhysicsWorld::destroyBody(BodyId id) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id, "destroyBody");
    if (!b) return;
    w.flush();
    for (uint32_t j : std::vector<uint32_t>(b->joints)) destroyJoint(JointId{j, w.joints[j].gen});
    for (uint32_t c : b->colliders) {
        ColliderRec& cr = w.colliders[c];
        w.removeOwn(cr);
        w.purgePairs(c);
        for (auto it = w.ignoredPairs.begin(); it != w.ignoredPairs.end();)
            it = (uint32_t(*it >> 32) == c || uint32_t(*it) == c) ? w.ignoredPairs.erase(it) : std::next(it);
    }
    b = &w.bodies[id.index];
    w.world.removeRigidBody(b->rb.get());
    w.sceneChanged(w.bodyMotion(*b));
    for (uint32_t c : b->colliders) Impl::freeSlot(w.colliders, w.freeColliders, c);
    Impl::freeSlot(w.bodies, w.freeBodies, id.index);
}

bool PhysicsWorld::isValid(BodyId id) const { return impl_->valid(impl_->bodies, id); }

BodyType PhysicsWorld::bodyType(BodyId id) const {
    const BodyRec* b = impl_->body(id, "bodyType");
    return b ? b->type : BodyType::Static;
}
Vec3 PhysicsWorld::position(BodyId id) const {
    const BodyRec* b = impl_->body(id, "position");
    return b ? toVec(b->rb->getWorldTransform().getOrigin()) : Vec3(0.0f);
}
Quat PhysicsWorld::rotation(BodyId id) const {
    const BodyRec* b = impl_->body(id, "rotation");
    return b ? toQuat(b->rb->getWorldTransform().getRotation()) : identityQuat();
}
void PhysicsWorld::setPose(BodyId id, const Vec3& position, const Quat& rotation) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id, "setPose");
    if (!b) return;
    if (!finite(position) || !finite(rotation) || glm::length(rotation) < 1e-6f) {
        logWarn("PhysicsWorld::setPose: non-finite pose ignored");
        return;
    }
    const btTransform t = toBt(position, rotation);
    b->rb->setWorldTransform(t);
    if (b->type != BodyType::Kinematic) b->rb->setInterpolationWorldTransform(t);
    if (b->type == BodyType::Dynamic) b->rb->activate(true);
    w.markDirty(b->rb.get());
    w.syncBodyTriggers(*b);
}
Vec3 PhysicsWorld::velocity(BodyId id) const {
    const BodyRec* b = impl_->body(id, "velocity");
    return b ? toVec(b->rb->getLinearVelocity()) : Vec3(0.0f);
}
void PhysicsWorld::setVelocity(BodyId id, const Vec3& v) {
    BodyRec* b = impl_->body(id, "setVelocity");
    if (!b || !finite(v)) return;
    if (b->type != BodyType::Dynamic) {
        logWarn("PhysicsWorld::setVelocity: only dynamic bodies have a settable velocity");
        return;
    }
    b->rb->setLinearVelocity(toBt(v));
    b->rb->activate(true);
}
Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    const BodyRec* b = impl_->body(id, "angularVelocity");
    return b ? toVec(b->rb->getAngularVelocity()) : Vec3(0.0f);
}
void PhysicsWorld::setAngularVelocity(BodyId id, const Vec3& v) {
    BodyRec* b = impl_->body(id, "setAngularVelocity");
    if (!b || !finite(v) || b->type != BodyType::Dynamic) return;
    b->rb->setAngularVelocity(toBt(v));
    b->rb->activate(true);
}
void PhysicsWorld::addForce(BodyId id, const Vec3& f) {
    BodyRec* b = impl_->body(id, "addForce");
    if (!b || !finite(f) || b->type != BodyType::Dynamic) return;
    b->rb->applyCentralForce(toBt(f));
    b->rb->activate(true);
}
void PhysicsWorld::addForceAtPoint(BodyId id, const Vec3& f, const Vec3& p) {
    BodyRec* b = impl_->body(id, "addForceAtPoint");
    if (!b || !finite(f) || !finite(p) || b->type != BodyType::Dynamic) return;
    b->rb->applyForce(toBt(f), toBt(p) - b->rb->getCenterOfMassPosition());
    b->rb->activate(true);
}
void PhysicsWorld::addImpulse(BodyId id, const Vec3& i) {
    BodyRec* b = impl_->body(id, "addImpulse");
    if (!b || !finite(i) || b->type != BodyType::Dynamic) return;
    b->rb->applyCentralImpulse(toBt(i));
    b->rb->activate(true);
}
void PhysicsWorld::addTorque(BodyId id, const Vec3& t) {
    BodyRec* b = impl_->body(id, "addTorque");
    if (!b || !finite(t) || b->type != BodyType::Dynamic) return;
    b->rb->applyTorque(toBt(t));
    b->rb->activate(true);
}
bool PhysicsWorld::isSleeping(BodyId id) const {
    const BodyRec* b = impl_->body(id, "isSleeping");
    return b && b->type == BodyType::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::wakeUp(BodyId id) {
    BodyRec* b = impl_->body(id, "wakeUp");
    if (b && b->type == BodyType::Dynamic) b->rb->activate(true);
}
void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id, "setKinematic");
    if (!b) return;
    if (b->type == BodyType::Static) {
        logWarn("PhysicsWorld::setKinematic: static bodies cannot change type");
        return;
    }
    const BodyType type = kinematic ? BodyType::Kinematic : BodyType::Dynamic;
    if (b->type == type) return;
    w.flush();
    btRigidBody* rb = b->rb.get();
    w.world.removeRigidBody(rb);
    b->type = type;
    w.applyBodyType(*b);
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    if (!kinematic) {
        rb->forceActivationState(ACTIVE_TAG);
        rb->setDeactivationTime(0);
    }
    w.world.addRigidBody(rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    w.sceneChanged(w.bodyMotion(*b));
    for (uint32_t c : b->colliders) {
        ColliderRec& cr = w.colliders[c];
        if (cr.inWorld && cr.own) {
            w.removeOwn(cr);
            w.addOwn(cr);
        }
    }
}
void PhysicsWorld::setMass(BodyId id, float mass) {
    BodyRec* b = impl_->body(id, "setMass");
    if (!b) return;
    if (!(mass > 0) || !std::isfinite(mass)) {
        logWarn("PhysicsWorld::setMass: mass must be positive (got ", mass, ")");
        return;
    }
    b->mass = mass;
    if (b->type == BodyType::Dynamic) impl_->applyBodyType(*b);
}
void PhysicsWorld::setUseGravity(BodyId id, bool use) {
    BodyRec* b = impl_->body(id, "setUseGravity");
    if (!b) return;
    b->useGravity = use;
    impl_->applyBodyType(*b);
    if (b->type == BodyType::Dynamic) b->rb->activate(true);
}
uint64_t PhysicsWorld::bodyUserData(BodyId id) const {
    const BodyRec* b = impl_->body(id, "bodyUserData");
    return b ? b->userData : 0;
}

// --- colliders ---------------------------------------------------------------------------

ColliderId PhysicsWorld::createCollider(const ColliderDef& def, BodyId bodyId) {
    Impl& w = *impl_;
    BodyRec* b = nullptr;
    if (!bodyId.isNull()) {
        b = w.body(bodyId, "createCollider");
        if (!b) return {};
    }
    int layer = def.layer;
    if (layer < 0 || layer >= kPhysicsLayerCount) {
        logWarn("PhysicsWorld::createCollider: layer ", layer, " outside 0..31, using 0");
        layer = 0;
    }
    if (!finite(def.localPosition) || !finite(def.localRotation) || !finite(def.scale) ||
        glm::length(def.localRotation) < 1e-6f) {
        logError("PhysicsWorld::createCollider: non-finite pose or scale, collider not created");
        return {};
    }
    const Vec3 s = glm::abs(def.scale);
    auto positive = [](float v) { return v > 0 && std::isfinite(v); };

    ColliderRec rec;
    rec.shape = def.shape;
    switch (def.shape) {
        case ShapeType::Box: {
            rec.half = def.halfExtents * s;
            if (!positive(rec.half.x) || !positive(rec.half.y) || !positive(rec.half.z)) {
                logError("PhysicsWorld::createCollider: box half extents must be positive");
                return {};
            }
            rec.shapePtr = std::make_unique<btBoxShape>(toBt(rec.half));
            break;
        }
        case ShapeType::Sphere: {
            rec.radius = def.radius * std::max({s.x, s.y, s.z});
            if (!positive(rec.radius)) {
                logError("PhysicsWorld::createCollider: sphere radius must be positive");
                return {};
            }
            rec.shapePtr = std::make_unique<btSphereShape>(rec.radius);
            break;
        }
        case ShapeType::Capsule: {
            rec.radius = def.radius * std::max(s.x, s.z);
            const float h = def.height * s.y;
            if (!positive(rec.radius) || !(h >= 0)) {
                logError("PhysicsWorld::createCollider: capsule radius must be positive");
                return {};
            }
            auto cap = w.makeCapsule(rec.radius, h);
            rec.halfCyl = cap->getHalfHeight();
            rec.shapePtr = std::move(cap);
            break;
        }
        case ShapeType::Mesh: {
            const size_t nv = def.vertices.size();
            if (nv < 3 || def.indices.size() < 3 || def.indices.size() % 3 != 0) {
                logError("PhysicsWorld::createCollider: mesh needs >= 3 vertices and a multiple of 3 indices");
                return {};
            }
            for (uint32_t i : def.indices)
                if (i >= nv) {
                    logError("PhysicsWorld::createCollider: mesh index ", i, " out of range (", nv, " vertices)");
                    return {};
                }
            bool convex = def.convex;
            if (!convex && b && b->type != BodyType::Static) {
                logWarn("PhysicsWorld::createCollider: moving bodies cannot use a concave mesh, using its convex hull");
                convex = true;
            }
            if (convex && def.isTrigger) {
                // fine: convex hull triggers work like any convex trigger
            }
            rec.convexHull = convex;
            if (convex) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vec3& v : def.vertices) hull->addPoint(toBt(v * s), false);
                hull->recalcLocalAabb();
                hull->optimizeConvexHull();
                rec.shapePtr = std::move(hull);
            } else {
                rec.meshVertices.reserve(nv * 3);
                for (const Vec3& v : def.vertices) {
                    rec.meshVertices.push_back(v.x * s.x);
                    rec.meshVertices.push_back(v.y * s.y);
                    rec.meshVertices.push_back(v.z * s.z);
                }
                rec.meshIndices.assign(def.indices.begin(), def.indices.end());
                rec.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    int(rec.meshIndices.size() / 3), rec.meshIndices.data(), int(3 * sizeof(int)), int(nv),
                    rec.meshVertices.data(), int(3 * sizeof(btScalar)));
                rec.shapePtr = std::make_unique<btBvhTriangleMeshShape>(rec.meshArray.get(), true);
            }
            break;
        }
    }
    rec.trigger = def.isTrigger;
    rec.enabled = def.enabled;
    rec.layer = layer;
    rec.userData = def.userData;
    rec.material = def.material;
    rec.local = toBt(def.localPosition, def.localRotation);

    const uint32_t slot = Impl::allocSlot(w.colliders, w.freeColliders);
    rec.gen = w.colliders[slot].gen;
    rec.alive = true;
    w.colliders[slot] = std::move(rec);
    ColliderRec& c = w.colliders[slot];
    if (b) {
        c.body = bodyId.index;
        b->colliders.push_back(slot);
    }
    const bool ownObject = !b || c.trigger;
    if (ownObject) {
        c.own = std::make_unique<btCollisionObject>();
        c.own->setCollisionShape(c.shapePtr.get());
        c.own->setWorldTransform(c.local);
        c.own->setFriction(c.material.friction);
        c.own->setRestitution(c.material.bounciness);
        c.own->setUserPointer(&w);
        c.own->setUserIndex(int(slot));
        c.own->setUserIndex2(kObjOwn);
        if (c.enabled) w.addOwn(c);
        if (b) b->hasTriggers = true;
    } else {
        w.rebuildBody(bodyId.index);
    }
    return w.colliderId(slot);
}

void PhysicsWorld::destroyCollider(ColliderId id) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id, "destroyCollider");
    if (!c) return;
    if (c->character) {
        logWarn("PhysicsWorld::destroyCollider: a character's capsule goes with destroyCharacter");
        return;
    }
    w.removeOwn(*c);
    w.purgePairs(id.index);
    for (auto it = w.ignoredPairs.begin(); it != w.ignoredPairs.end();)
        it = (uint32_t(*it >> 32) == id.index || uint32_t(*it) == id.index) ? w.ignoredPairs.erase(it) : std::next(it);
    const uint32_t body = c->body;
    const bool solid = !c->trigger;
    if (body != kNone) {
        auto& list = w.bodies[body].colliders;
        list.erase(std::remove(list.begin(), list.end(), id.index), list.end());
    }
    // The body shape still points at this collider's shape: rebuild before freeing it.
    std::unique_ptr<btCollisionShape> keepAlive = std::move(c->shapePtr);
    auto keepMesh = std::move(c->meshArray);
    auto keepIdx = std::move(c->meshIndices);
    auto keepVerts = std::move(c->meshVertices);
    if (body != kNone && solid) w.rebuildBody(body);
    if (body != kNone && !solid) {
        bool any = false;
        for (uint32_t o : w.bodies[body].colliders) any |= w.colliders[o].trigger;
        w.bodies[body].hasTriggers = any;
    }
    Impl::freeSlot(w.colliders, w.freeColliders, id.index);
}

bool PhysicsWorld::isValid(ColliderId id) const { return impl_->valid(impl_->colliders, id); }

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id, "setColliderEnabled");
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    if (!enabled) w.purgePairs(id.index);
    if (c->own) {
        if (enabled)
            w.addOwn(*c);
        else
            w.removeOwn(*c);
    } else if (c->body != kNone) {
        w.rebuildBody(c->body);
    }
}
bool PhysicsWorld::isColliderEnabled(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id, "isColliderEnabled");
    return c && c->enabled;
}

void PhysicsWorld::setColliderTrigger(ColliderId id, bool trigger) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id, "setColliderTrigger");
    if (!c || c->trigger == trigger) return;
    if (c->character) {
        logWarn("PhysicsWorld::setColliderTrigger: a character capsule cannot be a trigger");
        return;
    }
    if (c->shape == ShapeType::Mesh && !c->convexHull && trigger && c->body != kNone) {
        logWarn("PhysicsWorld::setColliderTrigger: concave mesh stays solid");
        return;
    }
    w.purgePairs(id.index);
    const uint32_t body = c->body;
    if (body == kNone) {
        c->trigger = trigger;
        if (c->inWorld) {
            w.removeOwn(*c);
            w.addOwn(*c);
        }
        return;
    }
    // On a body, triggers live in their own object and solids in the body's shape.
    w.removeOwn(*c);
    c->trigger = trigger;
    if (trigger) {
        if (!c->own) {
            c->own = std::make_unique<btCollisionObject>();
            c->own->setCollisionShape(c->shapePtr.get());
            c->own->setUserPointer(&w);
            c->own->setUserIndex(int(id.index));
            c->own->setUserIndex2(kObjOwn);
        }
        w.rebuildBody(body);
        if (w.colliders[id.index].enabled) w.addOwn(w.colliders[id.index]);
    } else {
        w.colliders[id.index].own.reset();
        w.rebuildBody(body);
    }
}

void PhysicsWorld::setColliderLayer(ColliderId id, int layer) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id, "setColliderLayer");
    if (!c) return;
    if (layer < 0 || layer >= kPhysicsLayerCount) {
        logWarn("PhysicsWorld::setColliderLayer: layer ", layer, " outside 0..31, ignored");
        return;
    }
    if (c->layer == layer) return;
    c->layer = layer;
    if (c->inWorld || c->body != kNone) w.refilter(id.index);
    w.sceneChanged(w.ownMotion(*c));
}
int PhysicsWorld::colliderLayer(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id, "colliderLayer");
    return c ? c->layer : 0;
}
void PhysicsWorld::setColliderMaterial(ColliderId id, const PhysicsMaterial& m) {
    ColliderRec* c = impl_->collider(id, "setColliderMaterial");
    if (!c) return;
    c->material = m;
    if (c->own) {
        c->own->setFriction(m.friction);
        c->own->setRestitution(m.bounciness);
    }
}
void PhysicsWorld::setColliderPose(ColliderId id, const Vec3& position, const Quat& rotation) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id, "setColliderPose");
    if (!c) return;
    if (c->character) {
        logWarn("PhysicsWorld::setColliderPose: move characters with setCharacterPosition");
        return;
    }
    if (!finite(position) || !finite(rotation) || glm::length(rotation) < 1e-6f) {
        logWarn("PhysicsWorld::setColliderPose: non-finite pose ignored");
        return;
    }
    c->local = toBt(position, rotation);
    if (c->body == kNone) {
        c->own->setWorldTransform(c->local);
        if (c->inWorld) w.markDirty(c->own.get());
    } else if (c->trigger) {
        if (c->inWorld) w.syncBodyTriggers(w.bodies[c->body]);
    } else if (c->enabled) {
        w.rebuildBody(c->body);
    }
}
std::vector<ColliderId> PhysicsWorld::bodyColliders(BodyId id) const {
    std::vector<ColliderId> out;
    const BodyRec* b = impl_->body(id, "bodyColliders");
    if (b)
        for (uint32_t c : b->colliders) out.push_back(impl_->colliderId(c));
    return out;
}
BodyId PhysicsWorld::colliderBody(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id, "colliderBody");
    return c && c->body != kNone ? impl_->bodyId(c->body) : BodyId{};
}
uint64_t PhysicsWorld::colliderUserData(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id, "colliderUserData");
    return c ? c->userData : 0;
}
bool PhysicsWorld::isTrigger(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id, "isTrigger");
    return c && c->trigger;
}

// --- joints ------------------------------------------------------------------------------

JointId PhysicsWorld::createHinge(const HingeDef& def) {
    Impl& w = *impl_;
    BodyRec* a = w.body(def.bodyA, "createHinge");
    if (!a) return {};
    BodyRec* b = nullptr;
    if (!def.bodyB.isNull()) {
        b = w.body(def.bodyB, "createHinge");
        if (!b) return {};
        if (def.bodyA == def.bodyB) {
            logError("PhysicsWorld::createHinge: a body cannot be hinged to itself");
            return {};
        }
    }
    const float axisLen = glm::length(def.axis);
    if (!finite(def.anchor) || !std::isfinite(axisLen) || axisLen < 1e-6f) {
        logError("PhysicsWorld::createHinge: bad anchor or zero axis, hinge not created");
        return {};
    }
    w.flush();
    const btVector3 anchor = toBt(def.anchor);
    const btVector3 axis = toBt(def.axis / axisLen);
    const btTransform& ta = a->rb->getWorldTransform();
    const btVector3 pivotA = ta.invXform(anchor);
    const btVector3 axisA = ta.getBasis().transpose() * axis;
    const uint32_t slot = Impl::allocSlot(w.joints, w.freeJoints);
    JointRec& j = w.joints[slot];
    if (b) {
        const btTransform& tb = b->rb->getWorldTransform();
        j.hinge = std::make_unique<btHingeConstraint>(*a->rb, *b->rb, pivotA, tb.invXform(anchor), axisA,
                                                      tb.getBasis().transpose() * axis, false);
        j.b = def.bodyB.index;
        b->joints.push_back(slot);
        b->rb->activate(true);
    } else {
        j.hinge = std::make_unique<btHingeConstraint>(*a->rb, pivotA, axisA, false);
    }
    j.a = def.bodyA.index;
    a->joints.push_back(slot);
    a->rb->activate(true);
    w.world.addConstraint(j.hinge.get(), !def.collideConnected);
    const JointId id{slot, j.gen};
    setHingeLimits(id, def.useLimits, def.lowerDegrees, def.upperDegrees);
    setHingeMotor(id, def.useMotor, def.motorTargetVelocity, def.motorMaxForce);
    return id;
}

void PhysicsWorld::destroyJoint(JointId id) {
    Impl& w = *impl_;
    JointRec* j = w.lookup(w.joints, id, "joint", "destroyJoint");
    if (!j) return;
    w.world.removeConstraint(j->hinge.get());
    for (uint32_t b : {j->a, j->b}) {
        if (b == kNone) continue;
        auto& list = w.bodies[b].joints;
        list.erase(std::remove(list.begin(), list.end(), id.index), list.end());
        if (w.bodies[b].type == BodyType::Dynamic) w.bodies[b].rb->activate(true);
    }
    Impl::freeSlot(w.joints, w.freeJoints, id.index);
}
bool PhysicsWorld::isValid(JointId id) const { return impl_->valid(impl_->joints, id); }

float PhysicsWorld::hingeAngle(JointId id) const {
    JointRec* j = impl_->lookup(impl_->joints, id, "joint", "hingeAngle");
    return j ? j->hinge->getHingeAngle() * kRad2Deg : 0.0f;
}
void PhysicsWorld::setHingeLimits(JointId id, bool use, float lower, float upper) {
    JointRec* j = impl_->lookup(impl_->joints, id, "joint", "setHingeLimits");
    if (!j) return;
    if (use && !(lower <= upper)) {
        logWarn("PhysicsWorld::setHingeLimits: lower limit above upper (", lower, " > ", upper, "), limits off");
        use = false;
    }
    if (use)
        j->hinge->setLimit(lower * kDeg2Rad, upper * kDeg2Rad, 0.9f, 0.3f, 0.0f);
    else
        j->hinge->setLimit(1.0f, -1.0f);  // lower > upper: free rotation
}
void PhysicsWorld::setHingeMotor(JointId id, bool use, float velocity, float maxForce) {
    JointRec* j = impl_->lookup(impl_->joints, id, "joint", "setHingeMotor");
    if (!j) return;
    j->motor = use;
    j->motorVelocity = velocity * kDeg2Rad;
    j->motorMaxForce = std::max(0.0f, maxForce);
    j->hinge->enableAngularMotor(use, j->motorVelocity, j->motorMaxForce * impl_->lastDt);
    for (uint32_t b : {j->a, j->b})
        if (b != kNone && impl_->bodies[b].type == BodyType::Dynamic) impl_->bodies[b].rb->activate(true);
}

// --- queries -----------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                int32_t layerMask, QueryTriggers triggers) {
    Impl::RayQuery q;
    if (!impl_->makeRay(q, origin, direction, maxDistance, layerMask, triggers, "raycast")) return std::nullopt;
    impl_->runRay(q);
    return q.best;
}
std::optional<RaycastHit> PhysicsWorld::linecast(const Vec3& from, const Vec3& to, int32_t layerMask,
                                                 QueryTriggers triggers) {
    const float len = glm::length(to - from);
    if (!(len > 1e-9f)) return std::nullopt;
    return raycast(from, (to - from) / len, len, layerMask, triggers);
}
std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int32_t layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    Impl::RayQuery q;
    if (!impl_->makeRay(q, origin, direction, maxDistance, layerMask, triggers, "raycastAll")) return hits;
    q.all = true;
    q.hits = &hits;
    impl_->runRay(q);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.collider.index < b.collider.index);
    });
    // one entry per collider: its nearest hit
    std::vector<RaycastHit> unique;
    unique.reserve(hits.size());
    for (const RaycastHit& h : hits) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const RaycastHit& u) { return u.collider == h.collider; });
        if (!seen) unique.push_back(h);
    }
    return unique;
}

std::vector<ColliderId> PhysicsWorld::overlapSphere(const Vec3& center, float radius, int32_t layerMask,
                                                    QueryTriggers triggers) {
    Impl& w = *impl_;
    std::vector<ColliderId> out;
    if (!finite(center) || !(radius >= 0) || !std::isfinite(radius)) {
        logWarn("PhysicsWorld::overlapSphere: bad centre or radius, nothing found");
        return out;
    }
    w.flush();
    const btVector3 c = toBt(center);
    btSphereShape probeShape(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&probeShape);
    probe.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), c));

    struct Cb : btBroadphaseAabbCallback {
        Impl* w;
        std::vector<btCollisionObject*> objs;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserPointer() == w) objs.push_back(o);
            return true;
        }
    } cb;
    cb.w = &w;
    const btVector3 r(radius, radius, radius);
    w.broadphase.aabbTest(c - r, c + r, cb);

    auto test = [&](uint32_t slot, btCollisionObject* obj, const btTransform& t) {
        const ColliderRec& col = w.colliders[slot];
        if (!(uint32_t(layerMask) & (1u << col.layer))) return;
        if (col.trigger && triggers == QueryTriggers::Ignore) return;
        if (std::find(out.begin(), out.end(), w.colliderId(slot)) != out.end()) return;
        const btVector3 l = t.invXform(c);
        bool hit = false;
        switch (col.shape) {
            case ShapeType::Box: {
                const btVector3 q(std::clamp(float(l.x()), -col.half.x, col.half.x),
                                  std::clamp(float(l.y()), -col.half.y, col.half.y),
                                  std::clamp(float(l.z()), -col.half.z, col.half.z));
                hit = (l - q).length2() <= radius * radius;
                break;
            }
            case ShapeType::Sphere: hit = l.length() <= radius + col.radius; break;
            case ShapeType::Capsule: {
                const float rr = radius + col.radius;
                hit = Impl::segmentDistance2(l, col.halfCyl) <= rr * rr;
                break;
            }
            case ShapeType::Mesh: {
                struct Any : btCollisionWorld::ContactResultCallback {
                    bool found = false;
                    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                             const btCollisionObjectWrapper*, int, int) override {
                        if (cp.getDistance() <= 0) found = true;
                        return 0;
                    }
                } any;
                btCollisionObject tmp;
                tmp.setCollisionShape(col.shapePtr.get());
                tmp.setWorldTransform(t);
                w.world.contactPairTest(&probe, &tmp, any);
                hit = any.found;
                break;
            }
        }
        (void)obj;
        if (hit) out.push_back(w.colliderId(slot));
    };
    for (btCollisionObject* o : cb.objs) {
        if (o->getUserIndex2() == kObjOwn) {
            test(uint32_t(o->getUserIndex()), o, o->getWorldTransform());
        } else {
            const BodyRec& b = w.bodies[o->getUserIndex()];
            for (uint32_t s : b.solids) test(s, o, o->getWorldTransform() * w.colliders[s].local);
        }
    }
    return out;
}

// --- character ---------------------------------------------------------------------------

CharacterId PhysicsWorld::createCharacter(const CharacterDef& def) {
    Impl& w = *impl_;
    if (!(def.radius > 0) || !std::isfinite(def.radius) || !(def.height > 0) || !finite(def.position) ||
        !finite(def.center)) {
        logError("PhysicsWorld::createCharacter: radius and height must be positive and the pose finite");
        return {};
    }
    int layer = def.layer;
    if (layer < 0 || layer >= kPhysicsLayerCount) {
        logWarn("PhysicsWorld::createCharacter: layer ", layer, " outside 0..31, using 0");
        layer = 0;
    }
    const uint32_t cslot = Impl::allocSlot(w.colliders, w.freeColliders);
    const uint32_t slot = Impl::allocSlot(w.characters, w.freeCharacters);
    CharacterRec& ch = w.characters[slot];
    ch.radius = def.radius;
    ch.height = std::max(def.height, 2 * def.radius);
    ch.center = def.center;
    ch.stepOffset = std::max(0.0f, def.stepOffset);
    ch.slopeCos = std::cos(std::clamp(def.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    ch.skin = std::max(1e-4f, def.skinWidth);
    ch.position = def.position;
    ch.collider = cslot;
    ColliderRec& c = w.colliders[cslot];
    c.shape = ShapeType::Capsule;
    c.character = true;
    c.layer = layer;
    c.userData = def.userData;
    c.own = std::make_unique<btCollisionObject>();
    c.own->setUserPointer(&w);
    c.own->setUserIndex(int(cslot));
    c.own->setUserIndex2(kObjOwn);
    auto shape = w.makeCapsule(ch.radius, ch.height);
    c.radius = ch.radius;
    c.halfCyl = shape->getHalfHeight();
    c.own->setCollisionShape(shape.get());
    c.shapePtr = std::move(shape);
    c.own->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), w.capsuleCentre(ch)));
    w.addOwn(c);
    return CharacterId{slot, ch.gen};
}

void PhysicsWorld::destroyCharacter(CharacterId id) {
    Impl& w = *impl_;
    CharacterRec* ch = w.lookup(w.characters, id, "character", "destroyCharacter");
    if (!ch) return;
    const uint32_t cslot = ch->collider;
    w.removeOwn(w.colliders[cslot]);
    w.purgePairs(cslot);
    for (auto it = w.ignoredPairs.begin(); it != w.ignoredPairs.end();)
        it = (uint32_t(*it >> 32) == cslot || uint32_t(*it) == cslot) ? w.ignoredPairs.erase(it) : std::next(it);
    Impl::freeSlot(w.colliders, w.freeColliders, cslot);
    Impl::freeSlot(w.characters, w.freeCharacters, id.index);
}
bool PhysicsWorld::isValid(CharacterId id) const { return impl_->valid(impl_->characters, id); }

uint32_t PhysicsWorld::moveCharacter(CharacterId id, const Vec3& displacement, float dt) {
    CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "moveCharacter");
    if (!ch) return 0;
    if (!finite(displacement)) {
        logWarn("PhysicsWorld::moveCharacter: non-finite displacement ignored");
        return 0;
    }
    return impl_->moveCharacter(*ch, displacement, dt);
}
bool PhysicsWorld::isGrounded(CharacterId id) const {
    const CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "isGrounded");
    return ch && (ch->flags & kCharacterBelow);
}
uint32_t PhysicsWorld::characterFlags(CharacterId id) const {
    const CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "characterFlags");
    return ch ? ch->flags : 0;
}
Vec3 PhysicsWorld::characterVelocity(CharacterId id) const {
    const CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "characterVelocity");
    return ch ? ch->velocity : Vec3(0.0f);
}
Vec3 PhysicsWorld::characterPosition(CharacterId id) const {
    const CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "characterPosition");
    return ch ? ch->position : Vec3(0.0f);
}
void PhysicsWorld::setCharacterPosition(CharacterId id, const Vec3& p) {
    CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "setCharacterPosition");
    if (!ch) return;
    if (!finite(p)) {
        logWarn("PhysicsWorld::setCharacterPosition: non-finite position ignored");
        return;
    }
    ch->position = p;
    ch->velocity = Vec3(0.0f);
    impl_->placeCharacter(*ch);
}
void PhysicsWorld::setCharacterHeight(CharacterId id, float height) {
    CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "setCharacterHeight");
    if (!ch) return;
    if (!(height > 0) || !std::isfinite(height)) {
        logWarn("PhysicsWorld::setCharacterHeight: height must be positive (got ", height, ")");
        return;
    }
    ch->height = std::max(height, 2 * ch->radius);
    impl_->reshapeCharacter(*ch);
}
float PhysicsWorld::characterHeight(CharacterId id) const {
    const CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "characterHeight");
    return ch ? ch->height : 0.0f;
}
void PhysicsWorld::setCharacterCenter(CharacterId id, const Vec3& center) {
    CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "setCharacterCenter");
    if (!ch || !finite(center)) return;
    ch->center = center;
    impl_->placeCharacter(*ch);
}
void PhysicsWorld::setCharacterRadius(CharacterId id, float radius) {
    CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "setCharacterRadius");
    if (!ch) return;
    if (!(radius > 0) || !std::isfinite(radius)) {
        logWarn("PhysicsWorld::setCharacterRadius: radius must be positive (got ", radius, ")");
        return;
    }
    ch->radius = radius;
    ch->height = std::max(ch->height, 2 * radius);
    impl_->reshapeCharacter(*ch);
}
bool PhysicsWorld::canStandUp(CharacterId id, float newHeight) {
    Impl& w = *impl_;
    CharacterRec* ch = w.lookup(w.characters, id, "character", "canStandUp");
    if (!ch) return false;
    if (!(newHeight > 0) || !std::isfinite(newHeight)) {
        logWarn("PhysicsWorld::canStandUp: height must be positive (got ", newHeight, ")");
        return false;
    }
    w.flush();
    newHeight = std::max(newHeight, 2 * ch->radius);
    const btVector3 c = w.capsuleCentre(*ch);
    const float bottom = c.y() - ch->height * 0.5f;
    auto shape = w.makeCapsule(ch->radius, newHeight);
    btCollisionObject probe;
    probe.setCollisionShape(shape.get());
    probe.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), btVector3(c.x(), bottom + newHeight * 0.5f + ch->skin, c.z())));
    Impl::PenetrationCb cb;
    cb.impl = &w;
    cb.self = ch->collider;
    cb.selfObj = &probe;
    cb.deepest = -1e-3f;
    w.world.contactTest(&probe, cb);
    return cb.deepest >= -1e-3f;
}
std::span<const CharacterHit> PhysicsWorld::characterHits(CharacterId id) const {
    const CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "characterHits");
    if (!ch) return {};
    return ch->hits;
}
ColliderId PhysicsWorld::characterCollider(CharacterId id) const {
    const CharacterRec* ch = impl_->lookup(impl_->characters, id, "character", "characterCollider");
    return ch ? impl_->colliderId(ch->collider) : ColliderId{};
}

}  // namespace eng
