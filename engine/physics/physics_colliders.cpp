// Colliders: their shapes (boxes, spheres, capsules, meshes and hulls), what they are
// (solid or trigger, layer, material, pose) and the body shape rebuilt from a body's solids.
#include <algorithm>
#include <cmath>

#include "physics_internal.h"

namespace eng {

using namespace physics_detail;

// Works out the body's solid shape anew and swaps it in while the body is out of the world: the
// empty shape for no enabled solids, the collider's own shape for a single unshifted one, a
// compound otherwise. It reads the collider records as they stand, so change them first.
void PhysicsWorld::Impl::rebuildBody(uint32_t slot) {
    flush();
    BodyRec& b = bodyAt(slot);
    btRigidBody* rb = b.rb.get();
    // Motion is read before the body leaves the world, so that a dynamic body can be given the
    // same speed and sleep state at the end.
    const btVector3 v = rb->getLinearVelocity(), w = rb->getAngularVelocity();
    const int state = rb->getActivationState();
    world.removeRigidBody(rb);
    b.solids.clear();
    b.hasTriggers = false;
    for (uint32_t c : b.colliders) {
        const ColliderRec& cr = colliderAt(c);
        if (cr.trigger) b.hasTriggers = true;
        if (!cr.trigger && cr.enabled) b.solids.push_back(c);
    }
    // The old compound is freed while rb still points at it, so nothing from here to
    // setCollisionShape may read the body's shape.
    b.compound.reset();
    btCollisionShape* shape = b.empty.get();
    // A Bullet body has one shape and no offset for it. One solid at the identity pose can be used
    // directly; one solid raised by (0, 1, 0), or two solids at identity, need the compound to
    // hold the poses.
    if (b.solids.size() == 1 && colliderAt(b.solids[0]).local == btTransform::getIdentity()) {
        shape = colliderAt(b.solids[0]).shapePtr.get();
    } else if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
        // The compound does not own its children: the shapes stay with their collider records, so
        // a rebuild must drop a shape before its record is freed.
        for (uint32_t c : b.solids) b.compound->addChildShape(colliderAt(c).local, colliderAt(c).shapePtr.get());
        shape = b.compound.get();
    }
    rb->setCollisionShape(shape);
    // A rigid body carries a single friction and bounciness, so the first enabled solid in the
    // body's list supplies both. With no solids the former values stay.
    if (!b.solids.empty()) {
        rb->setFriction(colliderAt(b.solids[0]).material.friction);
        rb->setRestitution(colliderAt(b.solids[0]).material.bounciness);
    }
    applyBodyType(b);
    world.addRigidBody(rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    sceneChanged(bodyMotion(b));
    if (b.type == BodyType::Dynamic) {
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
        // A sleeping body stays asleep and each other state becomes active. The state is forced
        // because Bullet's plain setter refuses to leave some states.
        rb->forceActivationState(state == ISLAND_SLEEPING ? ISLAND_SLEEPING : ACTIVE_TAG);
    }
}

// Takes the full height with both caps, while Bullet wants only the cylinder between them. Radius
// 0.5 and height 2 give a cylinder of 1; height 0.8 would give -0.2 and is clamped to 0, which
// leaves a sphere of height 1.
std::unique_ptr<btCapsuleShape> PhysicsWorld::Impl::makeCapsule(float radius, float height) {
    return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
}

// =========================================================================================

// --- colliders ---------------------------------------------------------------------------

ColliderId PhysicsWorld::createCollider(const ColliderDef& def, BodyId bodyId) {
    // Up to the insert below everything goes into a local record, so each early return leaves no
    // half-made collider behind and gives a null id.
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
            // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 3,
            // 2) becomes 1.5.
            rec.radius = def.radius * std::max({s.x, s.y, s.z});
            if (!positive(rec.radius)) {
                logError("PhysicsWorld::createCollider: sphere radius must be positive");
                return {};
            }
            rec.shapePtr = std::make_unique<btSphereShape>(rec.radius);
            break;
        }
        case ShapeType::Capsule: {
            // The capsule stands along Y, so height follows the Y scale and radius the larger of X
            // and Z. Radius 0.5 and height 2 under scale (2, 1, 1) give radius 1, height 2 and no
            // cylinder.
            rec.radius = def.radius * std::max(s.x, s.z);
            const float h = def.height * s.y;
            if (!positive(rec.radius) || !(h >= 0)) {
                logError("PhysicsWorld::createCollider: capsule radius must be positive");
                return {};
            }
            auto cap = Impl::makeCapsule(rec.radius, h);
            // Half of the cylinder alone, without caps: 0.5 for radius 0.5 and height 2. It has to
            // be read before cap is moved away.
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
            // Bullet follows the indices through raw pointers without a range check, so one bad
            // index would read outside the vertex array.
            for (uint32_t i : def.indices)
                if (i >= nv) {
                    logError("PhysicsWorld::createCollider: mesh index ", i, " out of range (", nv, " vertices)");
                    return {};
                }
            bool convex = def.convex;
            // Bullet's triangle mesh shape is meant for geometry that stays put. Without a body,
            // or on a static one, the mesh may stay concave.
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
                // meshArray stores raw pointers into these two vectors, and the shape reads
                // through it. They must not be resized later; moving the record is allowed because
                // a moved std::vector keeps its heap buffer.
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
    // Relative to the body when there is one, otherwise the pose in the world.
    rec.local = toBt(def.localPosition, def.localRotation);

    const SlotKey key = w.colliders.insert(std::move(rec));
    const uint32_t slot = key.index;
    ColliderRec& c = *w.colliders.get(key);
    if (b) {
        c.body = bodyId.index;
        b->colliders.push_back(slot);
    }
    // Solids on a body are part of the body's shape. Triggers, and colliders without a body, get a
    // collision object of their own, whose user index is the slot.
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
    return idOf<ColliderId>(key);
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
    w.forgetIgnored(id.index);
    const uint32_t body = c->body;
    const bool solid = !c->trigger;
    if (body != kNone) {
        // Must come before rebuildBody, which would otherwise pick this collider up again with its
        // shape already moved out.
        std::erase(w.bodyAt(body).colliders, id.index);
    }
    // The body shape still points at this collider's shape: rebuild before freeing it.
    std::unique_ptr<btCollisionShape> keepAlive = std::move(c->shapePtr);
    // A triangle mesh shape reads meshArray, which points into the two vectors, so all of them
    // live on until the method returns.
    auto keepMesh = std::move(c->meshArray);
    auto keepIdx = std::move(c->meshIndices);
    auto keepVerts = std::move(c->meshVertices);
    if (body != kNone && solid) w.rebuildBody(body);
    // A trigger was not part of the body's shape, so no rebuild is needed; only hasTriggers is
    // worked out again from the colliders left.
    if (body != kNone && !solid) {
        bool any = false;
        for (uint32_t o : w.bodyAt(body).colliders) any |= w.colliderAt(o).trigger;
        w.bodyAt(body).hasTriggers = any;
    }
    w.colliders.erase(keyOf(id));
}

bool PhysicsWorld::isValid(ColliderId id) const { return impl_->colliders.contains(keyOf(id)); }

// A collider with its own object enters or leaves the world; a solid on a body needs a rebuild,
// since rebuildBody skips disabled colliders. Asking for the present state costs nothing.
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
    // The order matters: removeOwn runs with the old role, and rebuildBody sorts the collider by
    // the new one.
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
        if (c->enabled) w.addOwn(*c);
    } else {
        c->own.reset();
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
// The pose is relative to the body if there is one, and how it is applied depends on whether the
// shape lives in its own object or in the body's.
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
        if (c->inWorld) w.syncBodyTriggers(w.bodyAt(c->body));
    } else if (c->enabled) {
        // The offset of a solid is part of the body's shape, so that shape is rebuilt; a disabled
        // solid keeps the pose for the rebuild that enabling it runs.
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

}  // namespace eng
