// The ray index: exact ray tests against boxes, spheres and capsules, the two flat trees
// the casts walk (static colliders; everything that moves), and the scene queries.
#include <algorithm>
#include <cmath>

#include "physics_internal.h"

namespace eng {

using namespace physics_detail;

namespace {

// Slab test in the box's own frame: the ray is clipped against the two planes of each axis in
// turn, and the latest entry is where it meets the box. With o = (-5, 0, 0), d = (1, 0, 0) and h =
// (1, 1, 1), x gives entry 4 and exit 6, y and z are parallel and inside, so t = 4 and n = (-1, 0,
// 0). On a miss t and n are left as they were.
bool rayBox(const btVector3& o, const btVector3& d, const Vec3& h, float& t, btVector3& n) {
    float tmin = -1e30f, tmax = 1e30f;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray nearly parallel to this pair of planes would divide by almost zero. It never
        // crosses them, so it either misses outright or this axis puts no bound on t.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        float s = -1;
        // Travelling towards negative, the ray enters through the positive face, so the normal's
        // sign flips along with the swap.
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
    // No axis means a direction of practically zero length. A negative tmin means the entry lies
    // behind the origin, so a ray starting inside the box is no hit here.
    if (axis < 0 || tmin < 0) return false;
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}
// Solves t² + 2bt + c = 0, which holds only for a unit-length d. With o = (0, 0, -5), d = (0, 0,
// 1), r = 1: b = -5, c = 24, disc = 1, t = 4. Only the nearer root is used, so an origin inside
// the sphere gives a negative t and false; t has been written by then.
bool raySphere(const btVector3& o, const btVector3& d, float r, float& t) {
    const float b = o.dot(d);
    const float c = o.length2() - r * r;
    const float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}
// The capsule stands along local y, with its cap centres at ±hc. The side and both cap spheres are
// tried and the smallest t wins; the caller has already turned away origins inside.
bool rayCapsule(const btVector3& o, const btVector3& d, float r, float hc, float& t, btVector3& n) {
    bool hit = false;
    t = 1e30f;
    const float a = d.x() * d.x() + d.z() * d.z();
    // A ray along the axis can't cross the side wall, and dividing by a would blow up, so only the
    // caps are tried.
    if (a > 1e-12f) {
        const float b = o.x() * d.x() + o.z() * d.z();
        const float c = o.x() * o.x() + o.z() * o.z() - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float tc = (-b - std::sqrt(disc)) / a;
            const float y = o.y() + tc * d.y();
            // The quadratic describes an endless cylinder; a crossing above or below ±hc is off
            // the capsule's side and is left to the caps.
            if (tc >= 0 && std::fabs(y) <= hc) {
                t = tc;
                n = btVector3(o.x() + tc * d.x(), 0, o.z() + tc * d.z()) / r;
                hit = true;
            }
        }
    }
    // Whole spheres can be tested instead of half ones: the inner halves lie within the cylinder,
    // so for an outside origin a ray reaching them has already met the side at a smaller or equal
    // t.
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
// Packs the dimensions into one vector that the bounds and ray tests read by shape: half sizes for
// a box, the radius in x for a sphere, radius in x and half cylinder length in y for a capsule. A
// mesh gets zeros, since its path asks the collision shape instead.
btVector3 shapeExtents(const ColliderRec& c) {
    switch (c.shape) {
        case ShapeType::Box: return toBt(c.half);
        case ShapeType::Sphere: return btVector3(c.radius, 0, 0);
        case ShapeType::Capsule: return btVector3(c.radius, c.halfCyl, 0);
        case ShapeType::Mesh: break;
    }
    return btVector3(0, 0, 0);
}

Aabb toAabb(const btVector3& mn, const btVector3& mx, float pad) {
    return Aabb{{float(mn.x()) - pad, float(mn.y()) - pad, float(mn.z()) - pad},
                {float(mx.x()) + pad, float(mx.y()) + pad, float(mx.z()) + pad}};
}
Aabb primBounds(const StaticPrim& p, const btCollisionShape* shape) {
    constexpr float kPad = 1e-4f;
    const btMatrix3x3& r = p.xf.getBasis();
    const btVector3& o = p.xf.getOrigin();
    btVector3 e;
    switch (p.generic ? ShapeType::Mesh : p.shape) {
        case ShapeType::Box:
            // Each row of the absolute rotation dotted with the half sizes gives the turned box's
            // reach along that world axis. After a quarter turn about y the first row is (0, 0,
            // 1), so the reach in x becomes ext.z.
            e = btVector3(r[0].absolute().dot(p.ext), r[1].absolute().dot(p.ext), r[2].absolute().dot(p.ext));
            break;
        case ShapeType::Sphere: e = btVector3(p.ext.x(), p.ext.x(), p.ext.x()); break;
        case ShapeType::Capsule: {
            // The tips of the core segment lie at ± the rotated y axis times the half length; the
            // radius is then added equally in all directions.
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

/// One ray's walk over the colliders the trees hand it: exact tests, the nearest hit (or
/// every hit) kept in the query.
struct RayWalk {
    // Both are references, so the walk must not outlive the query, and hits found here are at once
    // visible to whoever reads q.limit.
    const PhysicsWorld::Impl& w;
    RayQuery& q;
    void report(uint32_t slot, float dist, const btVector3& n);
    void primitive(uint32_t slot, ShapeType shape, const btVector3& ext, const btTransform& t);
    void generic(uint32_t slot, const btCollisionObject* obj, const btTransform& t);
    void collider(uint32_t slot, const btCollisionObject* obj, const btTransform& t);
    void staticPrim(const StaticPrim& p);
    void object(const btCollisionObject* obj);
};

void RayWalk::report(uint32_t slot, float dist, const btVector3& n) {
    const ColliderRec& c = w.colliderAt(slot);
    RaycastHit h;
    h.collider = w.colliderId(slot);
    h.body = c.body == kNone ? BodyId{} : w.bodyId(c.body);
    h.point = toVec(q.from + q.dir * dist);
    h.normal = toVec(n.normalized());
    h.distance = dist;
    h.userData = c.userData;
    // When gathering all hits, the limit stays at the full distance so that farther colliders are
    // still visited. Otherwise each nearer hit shortens it, letting the trees drop what lies
    // beyond; on an equal distance the first one reported stays.
    if (q.all) {
        q.hits->push_back(h);
    } else if (!q.best || dist < q.best->distance) {
        q.best = h;
        q.limit = dist;
    }
}
/// Exact ray test against a box, sphere or capsule; colliders containing the origin are
/// skipped.
void RayWalk::primitive(uint32_t slot, ShapeType shape, const btVector3& ext, const btTransform& t) {
    // Testing happens in the collider's frame. The transform is rigid, so distances found there
    // hold in the world too.
    const btVector3 o = t.invXform(q.from);
    switch (shape) {
        case ShapeType::Box:
            // These comparisons include equality, so an origin exactly on the surface also counts
            // as inside and the collider is skipped.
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
    // The transpose undoes a pure rotation. A direction takes no translation, and it keeps the
    // unit length that the sphere test relies on.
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
    report(slot, dist, t.getBasis() * n);
}
/// Meshes and hulls: the library's exact ray test against the one shape.
void RayWalk::generic(uint32_t slot, const btCollisionObject* obj, const btTransform& t) {
    const ColliderRec& c = w.colliderAt(slot);
    // The library tests a segment, not a ray, and answers with a fraction of it. As q.dir is unit
    // length, a fraction of 0.25 with maxDist 20 is a distance of 5.
    const btVector3 to = q.from + q.dir * q.maxDist;
    btCollisionWorld::ClosestRayResultCallback cb(q.from, to);
    // The shape and transform are passed separately from the object, so one solid of a body can be
    // tested at its own place.
    btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), q.from),
                                    btTransform(btMatrix3x3::getIdentity(), to), const_cast<btCollisionObject*>(obj),
                                    c.shapePtr.get(), t, cb);
    if (!cb.hasHit()) return;
    const float dist = cb.m_closestHitFraction * q.maxDist;
    if (dist > q.maxDist) return;
    report(slot, dist, cb.m_hitNormalWorld);
}
void RayWalk::collider(uint32_t slot, const btCollisionObject* obj, const btTransform& t) {
    const ColliderRec& c = w.colliderAt(slot);
    if (!(q.mask & (1u << c.layer))) return;
    if (c.trigger && q.ignoreTriggers) return;
    if (c.shape == ShapeType::Mesh)
        generic(slot, obj, t);
    else
        primitive(slot, c.shape, shapeExtents(c), t);
}
// Works from the values copied into the entry when the static tree was built, so a changed layer,
// trigger flag or pose takes effect only after a rebuild.
void RayWalk::staticPrim(const StaticPrim& p) {
    if (!(q.mask & p.layerBit)) return;
    if (p.trigger && q.ignoreTriggers) return;
    if (p.generic)
        generic(p.collider, p.obj, p.xf);
    else
        primitive(p.collider, p.shape, p.ext, p.xf);
}
// The user index is a collider slot for kObjOwn objects and a body index otherwise, so the tag
// must be read before the index is used.
void RayWalk::object(const btCollisionObject* obj) {
    if (obj->getUserIndex2() == kObjOwn) {
        collider(uint32_t(obj->getUserIndex()), obj, obj->getWorldTransform());
        return;
    }
    const BodyRec& b = w.bodyAt(uint32_t(obj->getUserIndex()));
    const btTransform& bt = obj->getWorldTransform();
    // One leaf stands for the whole body; its solids are placed by composing the body's pose with
    // their local one.
    for (uint32_t c : b.solids) collider(c, obj, bt * w.colliderAt(c).local);
}

}  // namespace

// Appends to staticPrims and rayBoxes together. Their indices must stay in step, because the tree
// hands back a box index that runRay uses to look up the entry.
void PhysicsWorld::Impl::addStaticPrim(uint32_t slot, const btCollisionObject* obj, const btTransform& xf) {
    const ColliderRec& c = colliderAt(slot);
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
void PhysicsWorld::Impl::rebuildStaticTree() {
    staticPrims.clear();
    rayBoxes.clear();
    const btCollisionObjectArray& objs = world.getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) {
        const btCollisionObject* o = objs[i];
        // Objects whose user pointer isn't this world are passed over, since their indices would
        // not refer to these records.
        if (o->getUserPointer() != this || motionOf(o) != Motion::Static) continue;
        if (o->getUserIndex2() == kObjOwn) {
            addStaticPrim(uint32_t(o->getUserIndex()), o, o->getWorldTransform());
        } else {
            // Unlike movable bodies, a static body gets one leaf per solid, with the world pose
            // worked out once here.
            for (uint32_t c : bodyAt(uint32_t(o->getUserIndex())).solids)
                addStaticPrim(c, o, o->getWorldTransform() * colliderAt(c).local);
        }
    }
    staticTree.build(rayBoxes);
    staticTreeDirty = false;
}
void PhysicsWorld::Impl::gatherMovableBoxes() {
    // Only the boxes that changed are noted: most movables (doors, drawers, volumes) stay put
    // while the player or she walks.
    movableBoxes.resize(movableObjs.size());
    movedItems.clear();
    for (size_t i = 0; i < movableObjs.size(); ++i) {
        const btBroadphaseProxy* p = movableObjs[i]->getBroadphaseHandle();
        // The bounds are those the broadphase last stored, so they are only as fresh as its latest
        // update.
        const physics_detail::Aabb b = toAabb(p->m_aabbMin, p->m_aabbMax, 0.0f);
        physics_detail::Aabb& old = movableBoxes[i];
        // An exact comparison: even the smallest change marks the box, so the tree never keeps a
        // bound that differs from the stored one.
        const bool same = std::equal(old.mn, old.mn + 3, b.mn) && std::equal(old.mx, old.mx + 3, b.mx);
        if (!same) {
            old = b;
            movedItems.push_back(uint32_t(i));
        }
    }
}
void PhysicsWorld::Impl::rebuildMovableTree() {
    movableObjs.clear();
    const btCollisionObjectArray& objs = world.getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) {
        const btCollisionObject* o = objs[i];
        // Without a broadphase handle there are no bounds to read, and gatherMovableBoxes
        // dereferences the handle unchecked.
        if (o->getUserPointer() != this || motionOf(o) == Motion::Static || !o->getBroadphaseHandle()) continue;
        if (o->getUserIndex2() == kObjBody && bodyAt(uint32_t(o->getUserIndex())).solids.empty()) continue;
        movableObjs.push_back(o);
    }
    // Emptied so that no box is compared with one that belonged to a different object under the
    // old order.
    movableBoxes.clear();
    gatherMovableBoxes();
    movableTree.build(movableBoxes);
    movableTreeDirty = false;
    movablesMoved = false;
    movableRefits = 0;
}
void PhysicsWorld::Impl::refreshRayTrees() {
    if (staticTreeDirty) rebuildStaticTree();
    // Refitting keeps the shape of the tree while bodies wander; it is rebuilt once the boxes
    // refitted since the last build add up to a few times the tree's leaves, so that it stays
    // tight. A walker refits one or two leaves many times a frame (every query after a move);
    // counting refits rather than boxes rebuilt the whole tree for that every few frames.
    if (movableTreeDirty) {
        rebuildMovableTree();
    } else if (movablesMoved) {
        gatherMovableBoxes();
        movableRefits += int(movedItems.size());
        // With 10 movables the rebuild comes once more than 26 times kRefitsPerLeaf boxes have
        // been refitted. The fixed 16 keeps worlds with few movables from rebuilding too often.
        if (movableRefits > kRefitsPerLeaf * int(movableObjs.size()) + kRefitsPerLeaf * 16) {
            rebuildMovableTree();
        } else {
            movableTree.refit(movableBoxes, movedItems);
            movablesMoved = false;
        }
    }
}

// The order matters: pending changes and the trees are brought up to date first, because the walk
// turns leaf numbers into entries of staticPrims and movableObjs.
void PhysicsWorld::Impl::runRay(RayQuery& q) {
    flush();
    updateRayTrees();
    q.limit = q.maxDist;
    const float o[3] = {q.from.x(), q.from.y(), q.from.z()}, d[3] = {q.dir.x(), q.dir.y(), q.dir.z()};
    const BvhRay r = BvhRay::make(o, d);
    // Read through a reference on each call, so a hit among the static colliders also shortens the
    // walk of the movable tree that follows.
    auto limit = [&q] { return q.limit; };
    RayWalk walk{*this, q};
    staticTree.ray(r, limit, [&](uint32_t i) { walk.staticPrim(staticPrims[i]); });
    movableTree.ray(r, limit, [&](uint32_t i) { walk.object(movableObjs[i]); });
}
// Checks and normalises the input; on failure q is left untouched and must not be run. Distances
// are in world units whatever the direction's length: (0, 0, 2) with maxDistance 10 reaches 10
// units, not 20.
bool PhysicsWorld::Impl::makeRay(RayQuery& q, const Vec3& origin, const Vec3& direction, float maxDistance,
                                 int32_t mask, QueryTriggers triggers, const char* fn) {
    const float len = glm::length(direction);
    // Written as !(maxDistance >= 0) so that NaN is refused as well as negatives; zero is
    // accepted.
    if (!finite(origin) || !std::isfinite(len) || len < 1e-9f || !(maxDistance >= 0) || !std::isfinite(maxDistance)) {
        logWarn("PhysicsWorld::", fn, ": bad ray (zero/non-finite direction or distance), no hit");
        return false;
    }
    q.from = toBt(origin);
    q.dir = toBt(direction / len);
    q.maxDist = maxDistance;
    // The bits are kept as they are, so a mask of -1 selects all 32 layers.
    q.mask = uint32_t(mask);
    q.ignoreTriggers = triggers == QueryTriggers::Ignore;
    q.all = false;
    return true;
}

// --- queries -----------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                int32_t layerMask, QueryTriggers triggers) {
    RayQuery q;
    if (!impl_->makeRay(q, origin, direction, maxDistance, layerMask, triggers, "raycast")) return std::nullopt;
    impl_->runRay(q);
    return q.best;
}
std::optional<RaycastHit> PhysicsWorld::linecast(const Vec3& from, const Vec3& to, int32_t layerMask,
                                                 QueryTriggers triggers) {
    const float len = glm::length(to - from);
    // Coinciding or NaN end points return quietly here, before makeRay would log a warning.
    if (!(len > 1e-9f)) return std::nullopt;
    return raycast(from, (to - from) / len, len, layerMask, triggers);
}
std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int32_t layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    RayQuery q;
    if (!impl_->makeRay(q, origin, direction, maxDistance, layerMask, triggers, "raycastAll")) return hits;
    // Must come after makeRay, which resets this flag. The hits vector has to outlive runRay.
    q.all = true;
    q.hits = &hits;
    impl_->runRay(q);
    // Equal distances are ordered by collider index, so the result doesn't depend on the order in
    // which the trees were walked.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.collider.index < b.collider.index);
    });
    // one entry per collider: its nearest hit
    std::vector<RaycastHit> unique;
    unique.reserve(hits.size());
    // As the hits are sorted, the first one seen for a collider is its nearest. The search is
    // linear per hit, so the cost grows with the square of the hit count.
    for (const RaycastHit& h : hits) {
        const bool seen =
            std::any_of(unique.begin(), unique.end(), [&](const RaycastHit& u) { return u.collider == h.collider; });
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
    // Used only for the mesh contact test; the minimum keeps the probe from having no size when
    // the radius is zero. The other shapes use the radius as given.
    btSphereShape probeShape(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&probeShape);
    probe.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), c));

    // Only collects candidates, leaving the exact tests until the broadphase walk is over.
    // Returning true keeps the walk going.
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
    // The probe's bounding box reaches past the sphere at its corners, so what it finds may still
    // be out of range; the test below settles that.
    w.broadphase.aabbTest(c - r, c + r, cb);

    auto test = [&](uint32_t slot, btCollisionObject* obj, const btTransform& t) {
        const ColliderRec& col = w.colliderAt(slot);
        if (!(uint32_t(layerMask) & (1u << col.layer))) return;
        if (col.trigger && triggers == QueryTriggers::Ignore) return;
        if (std::find(out.begin(), out.end(), w.colliderId(slot)) != out.end()) return;
        const btVector3 l = t.invXform(c);
        bool hit = false;
        switch (col.shape) {
            case ShapeType::Box: {
                // Clamping gives the box point nearest to the centre. For half sizes of 1 and l =
                // (3, 0, 0) it is (1, 0, 0), 2 away, so a radius of 2 or more overlaps. A centre
                // inside clamps to itself and always overlaps.
                const btVector3 q(std::clamp(float(l.x()), -col.half.x, col.half.x),
                                  std::clamp(float(l.y()), -col.half.y, col.half.y),
                                  std::clamp(float(l.z()), -col.half.z, col.half.z));
                hit = (l - q).length2() <= radius * radius;
                break;
            }
            case ShapeType::Sphere: hit = l.length() <= radius + col.radius; break;
            case ShapeType::Capsule: {
                // Growing the capsule by the query radius turns the test into point against
                // segment: radii 0.5 and 0.3 compare the squared distance with 0.64.
                const float rr = radius + col.radius;
                hit = segmentDistance2(l, col.halfCyl) <= rr * rr;
                break;
            }
            case ShapeType::Mesh: {
                struct Any : btCollisionWorld::ContactResultCallback {
                    bool found = false;
                    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                             const btCollisionObjectWrapper*, int, int) override {
                        // Only touching or penetrating points count, so a contact reported across
                        // a gap is no overlap.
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
            const BodyRec& b = w.bodyAt(uint32_t(o->getUserIndex()));
            for (uint32_t s : b.solids) test(s, o, o->getWorldTransform() * w.colliderAt(s).local);
        }
    }
    return out;
}

}  // namespace eng
