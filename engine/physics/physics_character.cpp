// The character capsule: a kinematic capsule moved by collide-and-slide sweeps through the
// ray trees, with a step offset, a slope limit and recovery from penetration.
#include <algorithm>
#include <cmath>

#include "physics_internal.h"

namespace eng {

using namespace physics_detail;

// Collects the nearest blocking contact of one capsule sweep. The library hands each contact to
// addSingleResult, and m_closestHitFraction shrinks with each accepted one, so sweep() can skip
// tree nodes that lie farther away.
struct PhysicsWorld::Impl::SweepCb : btCollisionWorld::ConvexResultCallback {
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
        // The normal must oppose the motion. Without this, a capsule resting against a wall would
        // be stopped by that wall while sliding along it or leaving it.
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;  // grazing or moving away
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // Static candidates name their collider through `forced`. For movable objects the child or
        // triangle index picks the collider, with -1 when the shape gives no index.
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
PhysicsWorld::Impl::SweepHit PhysicsWorld::Impl::sweep(const CharacterRec& ch, const btVector3& from,
                                                       const btVector3& dir, float len, float extra) {
    auto* shape = static_cast<btConvexShape*>(colliderAt(ch.collider).shapePtr.get());
    const float total = len + extra;
    SweepCb cb;
    cb.impl = this;
    cb.self = ch.collider;
    cb.dir = dir;
    // Too short to sweep. Callers that pass the skin as `extra` stay above this even for a zero
    // `len`.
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
        // Each static primitive stands for one collider, so its index is given to the callback
        // directly. It has to be cleared again before the movable objects, whose colliders are
        // looked up per contact.
        cb.forced = p.collider;
        btCollisionWorld::objectQuerySingle(shape, a, b, const_cast<btCollisionObject*>(p.obj),
                                            colliderAt(p.collider).shapePtr.get(), p.xf, cb, 0.0f);
    });
    cb.forced = kNone;
    movableTree.ray(r, limit, [&](uint32_t i) {
        const btCollisionObject* o = movableObjs[i];
        if (!blocksCharacter(ch.collider, o)) return;
        btCollisionWorld::objectQuerySingle(shape, a, b, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                            o->getWorldTransform(), cb, 0.0f);
    });
    // The distance is measured over len + extra, so it may exceed `len`; callers subtract the
    // skin. With len 0.1, extra 0.01 and a hit at fraction 0.5, dist is 0.055 and the capsule may
    // advance 0.045.
    if (cb.best.hit) cb.best.dist = cb.m_closestHitFraction * total;
    return cb.best;
}

// Keeps the deepest contact of an overlap test. The caller sets `deepest` to a small negative
// tolerance first; distances are negative inside a solid, so shallower contacts never replace it.
struct PhysicsWorld::Impl::PenetrationCb : btCollisionWorld::ContactResultCallback {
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
        // The library may report the capsule as either side of the contact, so both the other
        // collider's index and the normal's sign depend on this.
        const bool selfIs0 = w0->getCollisionObject() == selfObj;
        const btCollisionObject* other = selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        const uint32_t c = impl->colliderOf(other, selfIs0 ? i1 : i0);
        if (c == kNone || !impl->collidersInteract(self, c)) return 0;
        deepest = d;
        // The library's normal points from the second object towards the first. It is flipped when
        // the capsule is second, so that `push` leads the capsule out of the solid.
        push = selfIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
};

// Copies the record's position to the collision object, always upright, and marks it dirty so that
// the broadphase follows. Code that changes ch.position or ch.center has to end here, or queries
// would still meet the capsule at its old place.
void PhysicsWorld::Impl::placeCharacter(CharacterRec& ch) {
    ColliderRec& c = colliderAt(ch.collider);
    c.own->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), capsuleCentre(ch)));
    markDirty(c.own.get());
}
// Swaps in a capsule of the record's current radius and height. The object's transform is left
// alone, which is why a height change keeps the capsule's centre and moves both ends.
void PhysicsWorld::Impl::reshapeCharacter(CharacterRec& ch) {
    flush();
    ColliderRec& c = colliderAt(ch.collider);
    auto shape = makeCapsule(ch.radius, ch.height);
    c.radius = ch.radius;
    c.halfCyl = shape->getHalfHeight();
    c.own->setCollisionShape(shape.get());
    // Cached pairs may hold contact data built for the old shape, so they are dropped before that
    // shape goes away.
    if (c.own->getBroadphaseHandle())
        world.getPairCache()->cleanProxyFromPairs(c.own->getBroadphaseHandle(), &dispatcher);
    // Releases the old shape, so this must come after the object has been given the new one.
    c.shapePtr = std::move(shape);
    markDirty(c.own.get());
}

/// Pushes the capsule out of solids it overlaps, deepest contact first.
void PhysicsWorld::Impl::recoverFromPenetration(CharacterRec& ch) {
    btCollisionObject* obj = colliderAt(ch.collider).own.get();
    // Each round moves the object to the corrected position and looks again, since leaving one
    // solid can push the capsule into another. Four rounds bound the cost; some overlap may remain
    // for the next move.
    for (int iter = 0; iter < 4; ++iter) {
        obj->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), capsuleCentre(ch)));
        PenetrationCb cb;
        cb.impl = this;
        cb.self = ch.collider;
        cb.selfObj = obj;
        cb.deepest = -1e-4f;
        world.contactTest(obj, cb);
        if (cb.deepest >= -1e-4f) break;
        // Pushes slightly further than the overlap so that the next test finds a gap: a depth of
        // 0.05 moves the capsule 0.051.
        ch.position += toVec(cb.push * (-cb.deepest + 1e-3f));
    }
}

// Stores the length that was asked for, not the distance covered. One collider can appear several
// times in a move, once for each sweep that met it.
void PhysicsWorld::Impl::recordHit(CharacterRec& ch, const SweepHit& h, const btVector3& dir, float len) {
    ch.hits.push_back({colliderId(h.collider), toVec(h.point), toVec(h.normal), toVec(dir), len});
}

/// Surface normal under a contact: edges give rounded contact normals, so a steep one
/// is checked with a short ray just past the edge, away from the capsule.
btVector3 PhysicsWorld::Impl::groundNormal(const CharacterRec& ch, const SweepHit& h) {
    if (h.normal.y() >= ch.slopeCos) return h.normal;
    btVector3 flat(h.normal.x(), 0, h.normal.z());
    // A normal with no horizontal part gives no direction in which to look past the edge.
    if (flat.length2() < 1e-8f) return h.normal;
    flat.normalize();
    // The ray starts 1 cm beyond the contact and 10 cm above it, and reaches 10 cm below. For a
    // contact at (1, 0.3, 0) with normal (-0.8, 0.6, 0), it starts at (1.01, 0.4, 0) and ends at y
    // 0.2.
    const btVector3 probe = h.point - flat * 0.01f + btVector3(0, 0.1f, 0);
    RayQuery q;
    q.from = probe;
    q.dir = btVector3(0, -1, 0);
    q.maxDist = 0.2f;
    q.mask = layerMatrix[colliderAt(ch.collider).layer];
    q.ignoreTriggers = true;
    q.all = false;
    runRay(q);
    if (q.best && q.best->collider.index != ch.collider) return toBt(q.best->normal);
    return h.normal;
}

/// Slides the capsule centre `c` along `motion`; returns false when it ended on a
/// steep surface after a step-up (the caller retries without stepping).
bool PhysicsWorld::Impl::tryMove(CharacterRec& ch, btVector3& c, const btVector3& horiz, float vertical, float stepUp) {
    const btVector3 up(0, 1, 0);
    const float halfH = std::max(ch.height * 0.5f, ch.radius);
    // Foot height before any lift. Step reach is measured from here, so the lift itself does not
    // make higher edges reachable.
    const float startFoot = c.y() - halfH;
    const float startY = c.y();
    const float skin = ch.skin;

    // Up: the step lift plus any upward motion.
    const float upWanted = std::max(vertical, 0.0f);
    float movedUp = 0;
    if (stepUp + upWanted > 0) {
        const float len = stepUp + upWanted;
        const SweepHit h = sweep(ch, c, up, len, skin);
        // Stops one skin width short of the obstacle. The clamp keeps a capsule already closer
        // than that from being moved backwards.
        movedUp = h.hit ? std::clamp(h.dist - skin, 0.0f, len) : len;
        c += up * movedUp;
        // A ceiling met by the step lift alone only shortens the lift; it is reported only when
        // the caller asked to move up.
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
        // A surface may be climbed only if it is flat enough and the contact is no higher than the
        // step offset above the starting foot.
        const bool walkable = n.y() >= ch.slopeCos && h.point.y() - startFoot <= ch.stepOffset + 1e-3f;
        if (!walkable) {
            // Flattening the normal makes the capsule slide along a steep surface as if it were a
            // vertical wall, instead of being carried up it.
            btVector3 flat(n.x(), 0, n.z());
            if (flat.length2() > 1e-8f) n = flat.normalized();
            ch.flags |= n.y() < -0.5f ? kCharacterAbove : kCharacterSides;
        }
        rem = dir * (len - move);
        // Removes the part of the motion that goes into the surface. On a walkable slope with
        // normal (-0.6, 0.8, 0), a remainder of (0.1, 0, 0) becomes (0.064, 0.048, 0), which
        // climbs it.
        rem -= n * rem.dot(n);
        // The new direction would run back into the previous surface, so motion is limited to the
        // line where the two meet. Between two vertical walls that line is vertical, so horizontal
        // motion ends in the corner.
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
        // With nothing left to descend, the sweep still covers the skin width, so a capsule
        // standing still finds the ground beneath it.
        const SweepHit h = sweep(ch, c, dir, remaining, skin);
        if (!h.hit) {
            c += dir * remaining;
            break;
        }
        const float move = std::clamp(h.dist - skin, 0.0f, remaining);
        c += dir * move;
        recordHit(ch, h, dir, remaining);
        // Centre of the lower cap. Contacts at or below it set the below flag before the slope is
        // tested, so a steep slope sets it too.
        const float lowerCentre = c.y() - (halfH - ch.radius);
        if (h.point.y() <= lowerCentre + 1e-3f) ch.flags |= kCharacterBelow;
        // An edge counts as ground only within the step offset of where the move began.
        const bool edgeInReach = h.point.y() - startFoot <= ch.stepOffset + 1e-3f;
        const btVector3 gn = h.normal.y() >= ch.slopeCos || edgeInReach ? groundNormal(ch, h) : h.normal;
        // Walkable ground ends the descent and the leftover downward motion is dropped, so gravity
        // does not make the capsule creep down gentle slopes.
        if (gn.y() >= ch.slopeCos) break;
        // The step lift has put the capsule higher than it began, on a surface it cannot stand on.
        if (stepUp > 0 && c.y() > startY + 1e-3f) return false;
        // Too steep: slide down along it.
        btVector3 r = dir * (remaining - move);
        // Keeps the part of the descent that lies along the surface. On a 60 degree slope a
        // remainder of 0.1 becomes about 0.087.
        r -= h.normal * r.dot(h.normal);
        remaining = r.length();
        if (remaining < 1e-6f) break;
        dir = r / remaining;
    }
    return true;
}

uint32_t PhysicsWorld::Impl::moveCharacter(CharacterRec& ch, const Vec3& displacement, float dt) {
    // Pending pose writes must reach the broadphase first, or the overlap tests and sweeps would
    // meet other objects at their old places.
    flush();
    ch.hits.clear();
    ch.flags = 0;
    // Taken before recovery, so the reported velocity includes being pushed out of solids.
    const Vec3 start = ch.position;
    recoverFromPenetration(ch);
    const btVector3 c0 = capsuleCentre(ch);
    const btVector3 horiz(displacement.x, 0, displacement.z);
    const bool hasHoriz = horiz.length2() > 1e-12f;
    btVector3 c = c0;
    // The step lift is used only with horizontal motion; a purely vertical move has nothing to
    // step onto.
    if (!tryMove(ch, c, horiz, displacement.y, hasHoriz ? ch.stepOffset : 0.0f)) {
        // Everything the failed attempt left is discarded, so its contacts are not reported. The
        // second call has no step and therefore cannot return false.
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

// =========================================================================================

CharacterId PhysicsWorld::createCharacter(const CharacterDef& def) {
    Impl& w = *impl_;
    // The negated comparisons also refuse NaN, which a plain `<= 0` test would let through.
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
    const uint32_t cslot = w.colliders.insert({}).index;
    const SlotKey key = w.characters.insert({});
    CharacterRec& ch = *w.characters.get(key);
    ch.radius = def.radius;
    // A capsule cannot be shorter than its two caps: radius 0.5 with height 0.8 becomes height 1,
    // a sphere.
    ch.height = std::max(def.height, 2 * def.radius);
    ch.center = def.center;
    ch.stepOffset = std::max(0.0f, def.stepOffset);
    // Stored as a cosine so that slopes compare directly with a normal's y. A limit of 45 degrees
    // gives about 0.707, and flatter ground has a larger y.
    ch.slopeCos = std::cos(std::clamp(def.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    // The skin must stay positive, because the zero-length ground sweep relies on it.
    ch.skin = std::max(1e-4f, def.skinWidth);
    ch.position = def.position;
    ch.collider = cslot;
    ColliderRec& c = w.colliderAt(cslot);
    c.shape = ShapeType::Capsule;
    c.character = true;
    c.layer = layer;
    c.userData = def.userData;
    c.own = std::make_unique<btCollisionObject>();
    // These let a contact on the library's object be traced back to this world and collider slot.
    c.own->setUserPointer(&w);
    c.own->setUserIndex(int(cslot));
    c.own->setUserIndex2(kObjOwn);
    auto shape = Impl::makeCapsule(ch.radius, ch.height);
    c.radius = ch.radius;
    c.halfCyl = shape->getHalfHeight();
    c.own->setCollisionShape(shape.get());
    c.shapePtr = std::move(shape);
    c.own->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), w.capsuleCentre(ch)));
    w.addOwn(c);
    return idOf<CharacterId>(key);
}

void PhysicsWorld::destroyCharacter(CharacterId id) {
    Impl& w = *impl_;
    CharacterRec* ch = w.character(id, "destroyCharacter");
    if (!ch) return;
    const uint32_t cslot = ch->collider;
    // The object leaves the world before its record is erased. Pairs and ignore entries are kept
    // by slot, so they go too, or a later collider in the same slot would inherit them.
    w.removeOwn(w.colliderAt(cslot));
    w.purgePairs(cslot);
    w.forgetIgnored(cslot);
    w.colliders.erase(w.colliders.keyAt(cslot));
    w.characters.erase(keyOf(id));
}
bool PhysicsWorld::isValid(CharacterId id) const { return impl_->characters.contains(keyOf(id)); }

uint32_t PhysicsWorld::moveCharacter(CharacterId id, const Vec3& displacement, float dt) {
    CharacterRec* ch = impl_->character(id, "moveCharacter");
    if (!ch) return 0;
    // Returns before the record is touched, so flags, hits and velocity of the previous move
    // remain.
    if (!finite(displacement)) {
        logWarn("PhysicsWorld::moveCharacter: non-finite displacement ignored");
        return 0;
    }
    return impl_->moveCharacter(*ch, displacement, dt);
}
// Reports the last move only; placing the character elsewhere does not change it until the next
// move.
bool PhysicsWorld::isGrounded(CharacterId id) const {
    const CharacterRec* ch = impl_->character(id, "isGrounded");
    return ch && (ch->flags & kCharacterBelow);
}
uint32_t PhysicsWorld::characterFlags(CharacterId id) const {
    const CharacterRec* ch = impl_->character(id, "characterFlags");
    return ch ? ch->flags : 0;
}
Vec3 PhysicsWorld::characterVelocity(CharacterId id) const {
    const CharacterRec* ch = impl_->character(id, "characterVelocity");
    return ch ? ch->velocity : Vec3(0.0f);
}
Vec3 PhysicsWorld::characterPosition(CharacterId id) const {
    const CharacterRec* ch = impl_->character(id, "characterPosition");
    return ch ? ch->position : Vec3(0.0f);
}
void PhysicsWorld::setCharacterPosition(CharacterId id, const Vec3& p) {
    CharacterRec* ch = impl_->character(id, "setCharacterPosition");
    if (!ch) return;
    if (!finite(p)) {
        logWarn("PhysicsWorld::setCharacterPosition: non-finite position ignored");
        return;
    }
    // A teleport without any sweep. Overlap at the new place is resolved by the next move.
    ch->position = p;
    ch->velocity = Vec3(0.0f);
    impl_->placeCharacter(*ch);
}
void PhysicsWorld::setCharacterHeight(CharacterId id, float height) {
    CharacterRec* ch = impl_->character(id, "setCharacterHeight");
    if (!ch) return;
    if (!(height > 0) || !std::isfinite(height)) {
        logWarn("PhysicsWorld::setCharacterHeight: height must be positive (got ", height, ")");
        return;
    }
    ch->height = std::max(height, 2 * ch->radius);
    impl_->reshapeCharacter(*ch);
}
float PhysicsWorld::characterHeight(CharacterId id) const {
    const CharacterRec* ch = impl_->character(id, "characterHeight");
    return ch ? ch->height : 0.0f;
}
void PhysicsWorld::setCharacterCenter(CharacterId id, const Vec3& center) {
    CharacterRec* ch = impl_->character(id, "setCharacterCenter");
    if (!ch || !finite(center)) return;
    ch->center = center;
    impl_->placeCharacter(*ch);
}
void PhysicsWorld::setCharacterRadius(CharacterId id, float radius) {
    CharacterRec* ch = impl_->character(id, "setCharacterRadius");
    if (!ch) return;
    if (!(radius > 0) || !std::isfinite(radius)) {
        logWarn("PhysicsWorld::setCharacterRadius: radius must be positive (got ", radius, ")");
        return;
    }
    ch->radius = radius;
    // Growing the radius can raise the height, and shrinking it later does not lower it again:
    // radius 1.2 turns height 2 into 2.4.
    ch->height = std::max(ch->height, 2 * radius);
    impl_->reshapeCharacter(*ch);
}
// Tests a temporary capsule that is not added to the world, so the character itself is unchanged
// whatever the answer.
bool PhysicsWorld::canStandUp(CharacterId id, float newHeight) {
    Impl& w = *impl_;
    CharacterRec* ch = w.character(id, "canStandUp");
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
    // Keeps the feet in place and lifts by the skin to clear the floor. With the bottom at 0, a
    // new height of 2 and a skin of 0.01, the centre is at 1.01.
    probe.setWorldTransform(
        btTransform(btMatrix3x3::getIdentity(), btVector3(c.x(), bottom + newHeight * 0.5f + ch->skin, c.z())));
    Impl::PenetrationCb cb;
    cb.impl = &w;
    cb.self = ch->collider;
    cb.selfObj = &probe;
    // Overlaps up to 1 mm are tolerated; `deepest` moves below this value only when a blocking
    // solid is deeper.
    cb.deepest = -1e-3f;
    w.world.contactTest(&probe, cb);
    return cb.deepest >= -1e-3f;
}
// The span views the record's own list, so it must not be kept past the next move or the
// character's destruction.
std::span<const CharacterHit> PhysicsWorld::characterHits(CharacterId id) const {
    const CharacterRec* ch = impl_->character(id, "characterHits");
    if (!ch) return {};
    return ch->hits;
}
ColliderId PhysicsWorld::characterCollider(CharacterId id) const {
    const CharacterRec* ch = impl_->character(id, "characterCollider");
    return ch ? impl_->colliderId(ch->collider) : ColliderId{};
}

}  // namespace eng
