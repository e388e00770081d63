#pragma once
/// Private to engine/physics: the records behind PhysicsWorld's ids and the state its files
/// share. Each part of the world lives in its own file over this state:
///   physics_world.cpp      the world: lifecycle, broadphase filter, resting pairs, step, bodies, joints
///   physics_colliders.cpp  shapes, colliders and the body shape rebuilt from them
///   physics_contacts.cpp   materials of contact points, and the trigger/collision event diff
///   physics_ray_index.cpp  ray maths, the flat ray trees and the scene queries
///   physics_character.cpp  the character capsule and its collide-and-slide mover
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/physics_world.h"
#include "engine/slot_map.h"
#include "flat_bvh.h"

namespace eng {
namespace physics_detail {

constexpr uint32_t kNone = 0xffffffffu;
constexpr int kObjBody = 1;  // btRigidBody of a body; userIndex = body slot
constexpr int kObjOwn = 2;   // a collider's own object; userIndex = collider slot
// A solid contact counts as touching up to this separation (Bullet keeps points a little
// beyond zero distance); trigger overlaps need real penetration.
constexpr float kTouchDistance = 0.01f;

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(glm::normalize(q)), toBt(p)); }

inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// A physics id is the slot-map key of its record, typed by what it names.
template <class Id>
SlotKey keyOf(Id id) {
    return SlotKey{id.index, id.generation};
}
template <class Id>
Id idOf(SlotKey key) {
    return Id{key.index, key.generation};
}

enum class Motion : uint8_t { Static, Kinematic, Dynamic };

inline uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

/// What the narrowphase last saw of an object: its pose, and the step it looked.
struct RestCheck {
    btTransform pose = btTransform::getIdentity();
    uint64_t step = 0;  // 0: never looked
    bool moved = true;
};

struct ColliderRec {
    ShapeType shape = ShapeType::Box;
    bool convexHull = false;
    Vec3 half{0.0f};       // box
    float radius = 0.0f;   // sphere, capsule
    float halfCyl = 0.0f;  // capsule: half of the straight part
    bool trigger = false;
    bool enabled = true;
    bool character = false;
    int layer = 0;
    uint32_t ignores = 0;  // ignore rules naming this collider (none: no rule lookup)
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
    BodyType type = BodyType::Dynamic;
    float mass = 1.0f;
    bool useGravity = true;
    uint64_t userData = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<uint32_t> colliders;  // slots of every attached collider
    std::vector<uint32_t> solids;     // enabled solid colliders, in shape child order
    std::vector<uint32_t> joints;
    bool hasTriggers = false;
    RestCheck rest;  // of `rb`
};

struct JointRec {
    std::unique_ptr<btHingeConstraint> hinge;
    uint32_t a = kNone, b = kNone;
    bool motor = false;
    float motorVelocity = 0.0f;  // radians per second
    float motorMaxForce = 0.0f;
};

struct CharacterRec {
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

/// A touching pair of colliders in one step.
struct PairState {
    uint64_t key = 0;  // pairKey of the two collider slots
    uint32_t seq = 0;  // order seen within the step (repeats fold in this order)
    ColliderId a, b;
    bool trigger = false;
    float depth = 0.0f;
    Vec3 point{0.0f}, normal{0.0f};
};

/// A static collider as the ray walk sees it: everything a miss needs, in one record.
struct StaticPrim {
    btTransform xf;  // world pose
    btVector3 ext;   // box: half extents; sphere: (r, 0, 0); capsule: (r, half cylinder, 0)
    const btCollisionObject* obj = nullptr;
    uint32_t collider = 0;
    uint32_t layerBit = 0;
    ShapeType shape = ShapeType::Box;
    bool trigger = false;
    bool generic = false;  // meshes and hulls go through the library's ray test
};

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

/// Squared distance from p to the segment (0, ±hc, 0): the inside test of a capsule.
inline float segmentDistance2(const btVector3& p, float hc) {
    const float y = std::clamp(float(p.y()), -hc, hc);
    return (p - btVector3(0, y, 0)).length2();
}

/// The library's world with two per-step passes narrowed to what can change. Objects that are
/// not dynamic never move in a step: their bounds are refreshed when their pose is written
/// (PhysicsWorld::Impl::flush), so only awake dynamic bodies' bounds are refreshed each step. A
/// kinematic body's velocity is worked out from its last two poses; one that stood still over the
/// last two steps of the same length would get the very figures it already has, so it is left be.
/// A sleeping body (zero velocities) is neither damped nor has its motion predicted; both happen
/// again once it wakes, before anything reads them.
class StepWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
    /// Forgets that a kinematic body stood still (its velocity must be worked out again).
    static void kinematicMoved(btRigidBody& b) { b.setUserIndex3(0); }
    /// The collision half of a step alone: bounds, pairs and contacts, no dynamics. Enough
    /// when only objects without contact response moved and every dynamic body sleeps.
    void detectCollisions(btScalar timeStep) {
        getDispatchInfo().m_timeStep = timeStep;
        getDispatchInfo().m_stepCount = 0;
        performDiscreteCollisionDetection();
    }

protected:
    void saveKinematicState(btScalar timeStep) override;
    void predictUnconstraintMotion(btScalar timeStep) override;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl : btOverlapFilterCallback {
    using ColliderRec = physics_detail::ColliderRec;
    using BodyRec = physics_detail::BodyRec;
    using JointRec = physics_detail::JointRec;
    using CharacterRec = physics_detail::CharacterRec;
    using Motion = physics_detail::Motion;
    static constexpr uint32_t kNone = physics_detail::kNone;
    static constexpr int kObjBody = physics_detail::kObjBody;
    static constexpr int kObjOwn = physics_detail::kObjOwn;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_detail::StepWorld world{&dispatcher, &broadphase, &solver, &config};

    // Records of every id. Bullet objects carry the bare slot index in their userIndex;
    // records refer to each other by slot too (a body's colliders, a joint's bodies).
    SlotMap<ColliderRec> colliders;
    SlotMap<BodyRec> bodies;
    SlotMap<JointRec> joints;
    SlotMap<CharacterRec> characters;

    uint32_t layerMatrix[kPhysicsLayerCount];
    std::unordered_set<uint64_t> ignoredPairs;
    std::vector<btCollisionObject*> dirty;  // pose written, broadphase not yet told

    // --- events (physics_contacts.cpp) ------------------------------------------------------
    // Touching pairs of the last step and of this one, sorted by key. Plain vectors that
    // keep their storage: building events allocates nothing once the world has warmed up.
    std::vector<physics_detail::PairState> prevPairs, curPairs;
    std::vector<physics_detail::PairState> sortedPairs;    // scratch of the sort
    std::vector<std::pair<uint64_t, uint32_t>> pairOrder;  // scratch: key and place of each pair
    std::vector<TriggerEvent> triggerEvents;
    std::vector<CollisionEvent> collisionEvents;
    float lastDt = 0.02f;
    uint64_t stepCount = 0;     // steps simulated (skipped ones do not count)
    int pairsWorkedOut = 0;     // in the last step
    bool eventsAllStay = true;  // the last event lists hold stays only

    // --- quiet steps --------------------------------------------------------------------------
    // Grows with everything that can change contacts between steps: a pose written, an object
    // joining, leaving or changing shape, a filter rule. With no change and every dynamic body
    // asleep, a step would find exactly what the last one found, so it is skipped. A step
    // with bodies awake counts as a change itself: they end it at poses the narrowphase has
    // not seen yet, so the step after it is simulated too.
    uint64_t changes = 0;
    uint64_t changesAtStep = ~uint64_t(0);
    // Poses written of objects that push nothing (triggers, character capsules): they change
    // which pairs touch but nothing a body feels, so with every body asleep a step only has
    // to work out contacts again, not run the dynamics.
    uint64_t looseMoves = 0;
    uint64_t looseMovesAtStep = ~uint64_t(0);
    bool lastStepSkipped = false;
    bool lastStepContactsOnly = false;
    /// Whether any dynamic body is awake (only those move in a step).
    bool anyDynamicAwake() const {
        bool awake = false;
        bodies.forEach([&awake](SlotKey, const BodyRec& b) {
            awake = awake || (b.type == BodyType::Dynamic && b.rb->isActive());
        });
        return awake;
    }

    // --- ray index (physics_ray_index.cpp) --------------------------------------------------
    // Ray casts walk two flat trees of our own rather than the broadphase: one over static
    // colliders (rebuilt only when statics change, which is rare), one over everything
    // that moves (refitted from the broadphase bounds after steps and pose writes, rebuilt
    // when objects come or go). The broadphase's own tree is scattered over the heap and
    // its leaves lead through several objects before reaching the shape; here a miss
    // touches only the node array and the compact StaticPrim records.
    physics_detail::FlatBvh staticTree, movableTree;
    std::vector<physics_detail::StaticPrim> staticPrims;
    std::vector<const btCollisionObject*> movableObjs;
    std::vector<physics_detail::Aabb> movableBoxes;  // movableObjs' boxes as the tree last saw them
    std::vector<uint32_t> movedItems;                // scratch: the ones whose box changed since
    std::vector<physics_detail::Aabb> rayBoxes;      // scratch for builds and refits
    bool staticTreeDirty = true;
    bool movableTreeDirty = true;
    bool movablesMoved = false;
    int movableRefits = 0;  // boxes refitted since the movable tree was built
    static constexpr int kRefitsPerLeaf = 4;

    Impl();
    ~Impl() override;

    // --- ids ---------------------------------------------------------------------------------
    /// The record an id names, or null with a warning naming the call for a stale or null id.
    template <class R, class Id>
    static R* lookup(SlotMap<R>& map, Id id, const char* what, const char* fn) {
        if (R* r = map.get(physics_detail::keyOf(id))) return r;
        logWarn("PhysicsWorld::", fn, ": invalid or stale ", what, " id (slot ", id.index, ", generation ",
                id.generation, ")");
        return nullptr;
    }
    BodyRec* body(BodyId id, const char* fn) { return lookup(bodies, id, "body", fn); }
    ColliderRec* collider(ColliderId id, const char* fn) { return lookup(colliders, id, "collider", fn); }
    JointRec* joint(JointId id, const char* fn) { return lookup(joints, id, "joint", fn); }
    CharacterRec* character(CharacterId id, const char* fn) { return lookup(characters, id, "character", fn); }
    /// Records by bare slot, for slots known to be live (a Bullet object's userIndex, a
    /// record's reference to another).
    ColliderRec& colliderAt(uint32_t slot) { return colliders.valueAt(slot); }
    const ColliderRec& colliderAt(uint32_t slot) const { return colliders.valueAt(slot); }
    BodyRec& bodyAt(uint32_t slot) { return bodies.valueAt(slot); }
    const BodyRec& bodyAt(uint32_t slot) const { return bodies.valueAt(slot); }
    ColliderId colliderId(uint32_t slot) const { return physics_detail::idOf<ColliderId>(colliders.keyAt(slot)); }
    BodyId bodyId(uint32_t slot) const { return physics_detail::idOf<BodyId>(bodies.keyAt(slot)); }

    // --- object classification (broadphase filter, events, queries, character) --------------
    Motion bodyMotion(const BodyRec& b) const {
        return b.type == BodyType::Dynamic     ? Motion::Dynamic
               : b.type == BodyType::Kinematic ? Motion::Kinematic
                                               : Motion::Static;
    }
    Motion ownMotion(const ColliderRec& c) const {
        return c.character ? Motion::Kinematic : c.body == kNone ? Motion::Static : bodyMotion(bodyAt(c.body));
    }
    Motion motionOf(const btCollisionObject* o) const {
        if (o->getUserIndex2() == kObjBody) return bodyMotion(bodyAt(uint32_t(o->getUserIndex())));
        return ownMotion(colliderAt(uint32_t(o->getUserIndex())));
    }
    /// Colliders an object stands for: a body's solids, or the object's own collider
    /// (written to `single`).
    const uint32_t* objColliders(const btCollisionObject* o, size_t& n, uint32_t& single) const {
        if (o->getUserIndex2() == kObjBody) {
            const BodyRec& b = bodyAt(uint32_t(o->getUserIndex()));
            n = b.solids.size();
            return b.solids.data();
        }
        n = 1;
        single = uint32_t(o->getUserIndex());
        return &single;
    }
    /// True when every contact on the object belongs to the same collider.
    bool singleCollider(const btCollisionObject* o) const {
        return o->getUserIndex2() == kObjOwn || !bodyAt(uint32_t(o->getUserIndex())).compound;
    }
    bool isTriggerObj(const btCollisionObject* o) const {
        return o->getUserIndex2() == kObjOwn && colliderAt(uint32_t(o->getUserIndex())).trigger;
    }
    bool isCharacterObj(const btCollisionObject* o) const {
        return o->getUserIndex2() == kObjOwn && colliderAt(uint32_t(o->getUserIndex())).character;
    }
    /// Collider of a contact/hit on object `o`; `index` is the compound child, if any.
    uint32_t colliderOf(const btCollisionObject* o, int index) const {
        if (o->getUserIndex2() == kObjOwn) return uint32_t(o->getUserIndex());
        const BodyRec& b = bodyAt(uint32_t(o->getUserIndex()));
        if (b.solids.empty()) return kNone;
        if (!b.compound) return b.solids[0];
        return index >= 0 && size_t(index) < b.solids.size() ? b.solids[size_t(index)] : kNone;
    }
    bool collidersInteract(uint32_t a, uint32_t b) const {
        const ColliderRec& ca = colliderAt(a);
        const ColliderRec& cb = colliderAt(b);
        if (ca.body != kNone && ca.body == cb.body) return false;
        if (!(layerMatrix[ca.layer] & (1u << cb.layer))) return false;
        return ca.ignores == 0 || cb.ignores == 0 || !ignoredPairs.count(physics_detail::pairKey(a, b));
    }
    /// Whether an object stops the character whose capsule is `charCollider`.
    bool blocksCharacter(uint32_t charCollider, const btCollisionObject* o) const {
        if (o->getUserPointer() != this || o == colliderAt(charCollider).own.get()) return false;
        if (isTriggerObj(o)) return false;
        size_t n;
        uint32_t single;
        const uint32_t* l = objColliders(o, n, single);
        for (size_t i = 0; i < n; ++i)
            if (collidersInteract(charCollider, l[i])) return true;
        return false;
    }

    // --- the world (physics_world.cpp) -------------------------------------------------------
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);

    /// A pose was written: the broadphase hears of it before the next step or query.
    void markDirty(btCollisionObject* o) {
        dirty.push_back(o);
        if (o->getUserIndex2() != kObjBody && !o->hasContactResponse())
            ++looseMoves;
        else
            ++changes;
        if (motionOf(o) == Motion::Static)
            staticTreeDirty = true;
        else
            movablesMoved = true;
    }
    /// Something joined, left or changed shape: the ray tree of its kind is rebuilt lazily.
    void sceneChanged(Motion m) {
        ++changes;
        if (m == Motion::Static)
            staticTreeDirty = true;
        else
            movableTreeDirty = true;
    }
    void flush() {
        for (btCollisionObject* o : dirty) world.updateSingleAabb(o);
        dirty.clear();
    }
    void addOwn(ColliderRec& c);
    void removeOwn(ColliderRec& c);
    void refreshProxy(btCollisionObject* o) {
        ++changes;
        if (o->getBroadphaseHandle()) world.refreshBroadphaseProxy(o);
    }
    /// Re-filters every pair of a collider after a layer or ignore change.
    void refilter(uint32_t slot);
    /// Drops the ignore rules naming a collider slot (it is going away).
    void forgetIgnored(uint32_t slot);
    void applyBodyType(BodyRec& b);
    void syncBodyTriggers(BodyRec& b);

    // --- colliders (physics_colliders.cpp) --------------------------------------------------
    /// Rebuilds a body's shape from its enabled solid colliders (remove + re-add, so the
    /// broadphase pairs and cached algorithms are fresh).
    void rebuildBody(uint32_t slot);
    static std::unique_ptr<btCapsuleShape> makeCapsule(float radius, float height);

    // --- events (physics_contacts.cpp) ------------------------------------------------------
    static bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1);
    const PhysicsMaterial& materialOf(const btCollisionObject* o, int index) const;
    /// Forgets the touching pairs of a collider slot: no leave event for them.
    void purgePairs(uint32_t slot);
    void buildEvents();
    /// The events of a skipped step: every pair touching in the last step stays.
    void repeatStays();

    // --- ray index (physics_ray_index.cpp) --------------------------------------------------
    /// Brings the ray trees up to date with what joined, left or moved.
    void updateRayTrees() {
        if (staticTreeDirty || movableTreeDirty || movablesMoved) refreshRayTrees();
    }
    void refreshRayTrees();
    void runRay(physics_detail::RayQuery& q);
    bool makeRay(physics_detail::RayQuery& q, const Vec3& origin, const Vec3& direction, float maxDistance,
                 int32_t mask, QueryTriggers triggers, const char* fn);
    void addStaticPrim(uint32_t slot, const btCollisionObject* obj, const btTransform& xf);
    void rebuildStaticTree();
    void gatherMovableBoxes();
    void rebuildMovableTree();

    // --- character (physics_character.cpp) --------------------------------------------------
    struct SweepHit {
        bool hit = false;
        float dist = 0;
        btVector3 point, normal;
        uint32_t collider = kNone;
    };
    struct SweepCb;
    struct PenetrationCb;
    SweepHit sweep(const CharacterRec& ch, const btVector3& from, const btVector3& dir, float len, float extra);
    btVector3 capsuleCentre(const CharacterRec& ch) const { return physics_detail::toBt(ch.position + ch.center); }
    void placeCharacter(CharacterRec& ch);
    void reshapeCharacter(CharacterRec& ch);
    void recoverFromPenetration(CharacterRec& ch);
    void recordHit(CharacterRec& ch, const SweepHit& h, const btVector3& dir, float len);
    btVector3 groundNormal(const CharacterRec& ch, const SweepHit& h);
    bool tryMove(CharacterRec& ch, btVector3& c, const btVector3& horiz, float vertical, float stepUp);
    uint32_t moveCharacter(CharacterRec& ch, const Vec3& displacement, float dt);
};

}  // namespace eng
