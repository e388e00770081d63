// The world: its lifecycle, the broadphase filter, the resting-pair skip, the step, the
// layer matrix and ignore rules, bodies and hinges. Colliders, events, queries and the
// character live in their own files over the same state (physics_internal.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics_internal.h"

namespace eng {

using namespace physics_detail;

// Registering itself as pair filter and near callback routes candidate pairs through
// needBroadphaseCollision and nearCallback below.
PhysicsWorld::Impl::Impl() {
    // Row a holds one bit for each layer b. All ones means that any two layers collide until
    // setLayerCollision clears their bits.
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xffffffffu);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Static geometry never moves by itself: only objects that are awake (or that we
    // mark dirty) get their bounds refreshed each step.
    world.setForceUpdateAllAabbs(false);
    // Bullet asks this filter when an overlap begins, not on later steps, so a changed rule takes
    // effect once the pair is made again (see refilter).
    world.getPairCache()->setOverlapFilterCallback(this);
    dispatcher.setNearCallback(nearCallback);
    // This is a Bullet global shared by all worlds in the process. Bullet calls it for contacts
    // where at least one object has CF_CUSTOM_MATERIAL_CALLBACK, which addOwn and applyBodyType
    // set.
    gContactAddedCallback = contactAdded;
}

// Takes objects out of the Bullet world while their records still own them. Hinges go first
// because they refer to bodies, and removing a constraint also touches the bodies it joins.
PhysicsWorld::Impl::~Impl() {
    joints.forEach([&](SlotKey, JointRec& j) { world.removeConstraint(j.hinge.get()); });
    colliders.forEach([&](SlotKey, ColliderRec& c) {
        // A collider without an object of its own is part of its body's shape and leaves with the
        // body.
        if (c.own && c.inWorld) world.removeCollisionObject(c.own.get());
    });
    bodies.forEach([&](SlotKey, BodyRec& b) { world.removeRigidBody(b.rb.get()); });
}

// --- the library's step, narrowed -----------------------------------------------------------

void physics_detail::StepWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        // Kinematic bodies run with DISABLE_DEACTIVATION, which Bullet counts as active, so
        // without the second test they would be refreshed on each step even when still. Their
        // bounds follow from markDirty when a pose is written.
        if (o->isActive() && !o->isStaticOrKinematicObject()) updateSingleAabb(o);
    }
}

// Bullet derives a kinematic body's velocity from the gap between its interpolation pose and its
// current pose, then makes them equal. A body that stops therefore needs one more pass to bring
// its velocity to zero. Traced: it moves in step 1 (tag cleared), stands still in step 2 (velocity
// becomes zero, tag set), and is skipped from step 3 on while the step length stays the same.
void physics_detail::StepWorld::saveKinematicState(btScalar timeStep) {
    // userIndex3 holds the bits of the step length the body last stood still over (0: none).
    int tag = 0;
    // Compares the step length by its bits, so a different dt gives a different tag and the body
    // gets another pass.
    std::memcpy(&tag, &timeStep, sizeof tag);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (!b->isKinematicObject() || b->getActivationState() == ISLAND_SLEEPING) continue;
        // Has to be read before saveKinematicState below, which makes the two poses equal and
        // would make any body look still.
        const bool still = b->getWorldTransform() == b->getInterpolationWorldTransform();
        if (still && b->getUserIndex3() == tag && tag != 0) continue;
        b->saveKinematicState(timeStep);
        b->setUserIndex3(still ? tag : 0);
    }
}

// Sleeping bodies are passed over as well as static and kinematic ones, so a velocity or force
// given to a sleeping body has no effect until it is woken. The setters below call activate for
// that reason.
void physics_detail::StepWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (b->isStaticOrKinematicObject() || !b->isActive()) continue;
        // Damping comes first because the prediction integrates the velocity it leaves behind.
        b->applyDamping(timeStep);
        b->predictIntegratedTransform(timeStep, b->getInterpolationWorldTransform());
    }
}

// --- broadphase filter and narrowphase -----------------------------------------------------

namespace {

using Impl = PhysicsWorld::Impl;

// Decides whether two objects may form a pair at all. The cheap tests on motion and kind run
// first, and the collider-by-collider search runs only for what they let through.
bool objectsInteract(const Impl& w, const btCollisionObject* a, const btCollisionObject* b) {
    if (a == b) return false;
    const Motion ma = w.motionOf(a), mb = w.motionOf(b);
    if (ma == Motion::Static && mb == Motion::Static) return false;
    const bool ta = w.isTriggerObj(a), tb = w.isTriggerObj(b);
    if (ta && tb) return false;
    // The character resolves solids itself with sweeps; it only needs trigger pairs.
    if ((w.isCharacterObj(a) && !tb) || (w.isCharacterObj(b) && !ta)) return false;
    // Two solids need at least one dynamic side, so a kinematic door against a static wall makes
    // no pair. With a trigger on one side the same motions are allowed.
    if (!ta && !tb && ma != Motion::Dynamic && mb != Motion::Dynamic) return false;
    size_t na, nb;
    uint32_t sa, sb;
    const uint32_t* la = w.objColliders(a, na, sa);
    const uint32_t* lb = w.objColliders(b, nb, sb);
    // One allowed collider pair keeps the whole object pair. A body of three colliders against a
    // single one takes up to three checks, and is rejected only when all three fail.
    for (size_t i = 0; i < na; ++i)
        for (size_t j = 0; j < nb; ++j)
            if (w.collidersInteract(la[i], lb[j])) return true;
    return false;
}

/// Whether the object's pose differs from the one the narrowphase saw in the step before
/// this one (also when it was not looked at then).
bool movedSinceLastStep(Impl& w, const btCollisionObject* o) {
    // The user index is a slot in either the body store or the collider store, and userIndex2
    // tells which.
    const uint32_t slot = uint32_t(o->getUserIndex());
    RestCheck& r = o->getUserIndex2() == kObjBody ? w.bodyAt(slot).rest : w.colliderAt(slot).rest;
    // An object can be in several pairs, so the answer is worked out once per step and kept.
    // Without this test the second pair would compare the pose with the one just stored and find
    // no movement.
    if (r.step != w.stepCount) {
        // With stepCount at 7, a record from step 6 with an equal pose means unmoved. A record
        // from step 5 counts as moved, because nobody looked at the object in step 6.
        r.moved = r.step == 0 || r.step + 1 != w.stepCount || !(r.pose == o->getWorldTransform());
        r.pose = o->getWorldTransform();
        r.step = w.stepCount;
    }
    return r.moved;
}

/// A pair with no dynamic body whose sides both kept their pose since the last step touches
/// exactly as it did then (a trigger resting on a shelf, a kinematic door in its frame): its
/// contacts are kept as they are instead of being worked out again. Anything that changes
/// a shape, layer or ignore rule re-creates the pair, so it is worked out afresh.
bool resting(Impl& w, const btBroadphasePair& pair, const btCollisionObject* a, const btCollisionObject* b) {
    if (w.motionOf(a) == Motion::Dynamic || w.motionOf(b) == Motion::Dynamic) return false;
    // Both sides are asked before the results are combined. A short-circuit would leave b's record
    // a step behind whenever a moved, and b would then count as moved in the next step too.
    const bool movedA = movedSinceLastStep(w, a);
    const bool movedB = movedSinceLastStep(w, b);
    // Bullet creates the algorithm when a pair is first worked out. Without one there are no
    // earlier contacts to keep.
    return pair.m_algorithm && !movedA && !movedB;
}

}  // namespace

// Both objects must carry this world as user pointer, since the slots in their user indices mean
// nothing in another world's stores.
bool PhysicsWorld::Impl::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->getUserPointer() != this || b->getUserPointer() != this) return false;
    return objectsInteract(*this, a, b);
}

// Bullet takes a plain function pointer here, so the world is recovered from the object's user
// pointer. Pairs that do not belong to one and the same world go straight to Bullet's default
// handling.
void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    auto* w = static_cast<Impl*>(a->getUserPointer());
    if (w && w == b->getUserPointer()) {
        // Returning early leaves the pair's algorithm and its contact points untouched.
        if (resting(*w, pair, a, b)) return;
        ++w->pairsWorkedOut;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

// --- world membership ----------------------------------------------------------------------

void PhysicsWorld::Impl::addOwn(ColliderRec& c) {
    if (c.inWorld) return;
    btCollisionObject* o = c.own.get();
    // The pose is set before insertion because Bullet computes the broadphase bounds from it when
    // the object is added.
    if (c.body != kNone) o->setWorldTransform(bodyAt(c.body).rb->getWorldTransform() * c.local);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    const Motion m = ownMotion(c);
    // Own objects are static or kinematic and not simulated. A trigger on a dynamic body is
    // therefore kinematic, and is carried along by syncBodyTriggers.
    flags |= m == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    // Contacts are still found for these objects, but the solver does not push anything because of
    // them.
    if (c.trigger || c.character) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    // The plain setter does not replace DISABLE_DEACTIVATION, so the forced one is needed when an
    // object comes back with a different motion.
    o->forceActivationState(m == Motion::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    // With an overlap filter callback installed Bullet does not consult groups and masks, so both
    // are left open and objectsInteract decides.
    world.addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    c.inWorld = true;
    sceneChanged(m);
}

void PhysicsWorld::Impl::removeOwn(ColliderRec& c) {
    if (!c.inWorld) return;
    // Pending work is flushed while the object is still in the world. destroyBody and setKinematic
    // keep the same order.
    flush();
    world.removeCollisionObject(c.own.get());
    c.inWorld = false;
    sceneChanged(ownMotion(c));
}

// Makes the pairs of one collider anew after a rule about it changed. A solid that is part of a
// body has no proxy of its own, so the whole body is refreshed instead.
void PhysicsWorld::Impl::refilter(uint32_t slot) {
    flush();
    ColliderRec& c = colliderAt(slot);
    if (c.own) {
        refreshProxy(c.own.get());
    } else if (c.body != kNone) {
        refreshProxy(bodyAt(c.body).rb.get());
    }
}

// Drops the ignore rules that name this slot. It must run before the slot is freed, or the next
// collider placed there would inherit them.
void PhysicsWorld::Impl::forgetIgnored(uint32_t slot) {
    for (auto it = ignoredPairs.begin(); it != ignoredPairs.end();) {
        // The key packs two slots: 0x0000000300000007 gives a = 3 and b = 7.
        const uint32_t a = uint32_t(*it >> 32), b = uint32_t(*it);
        if (a != slot && b != slot) {
            ++it;
            continue;
        }
        // Both records are touched, so the partner has to be alive as well. The counts stay equal
        // to the number of stored pairs that name the slot.
        --colliderAt(a).ignores;
        --colliderAt(b).ignores;
        it = ignoredPairs.erase(it);
    }
}

// Brings the Bullet body in line with the record's type, mass and gravity setting. It can be
// called again at any time, but a change of type also needs the body removed and added back, as
// setKinematic does.
void PhysicsWorld::Impl::applyBodyType(BodyRec& b) {
    btRigidBody* rb = b.rb.get();
    // Both motion bits are cleared and at most one is set again below, while unrelated flags are
    // kept.
    int flags =
        rb->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.type == BodyType::Dynamic) {
        btVector3 inertia(0, 0, 0);
        // The shape of a body without solids has no inertia to give. Zero inertia becomes zero
        // inverse inertia in Bullet, so such a body falls but torque does not turn it.
        if (!b.solids.empty()) rb->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
        rb->setMassProps(b.mass, inertia);
        rb->setCollisionFlags(flags);
        // Undoes what the kinematic branch set, so that the body can fall asleep again. Other
        // states are kept, so a call on a sleeping body does not wake it from here.
        if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
    } else {
        // A mass of zero makes Bullet set the static flag by itself. The flags are written
        // afterwards, from the copy taken earlier, so a kinematic body does not end up marked
        // static too.
        rb->setMassProps(0, btVector3(0, 0, 0));
        if (b.type == BodyType::Kinematic) {
            rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            rb->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        }
    }
    // The world-space inertia is derived from the local values just set and from the current
    // rotation.
    rb->updateInertiaTensor();
    // Without this flag Bullet would overwrite the body's own gravity with the world's when the
    // body is added.
    int rbFlags = rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (!b.useGravity) rbFlags |= BT_DISABLE_WORLD_GRAVITY;
    rb->setFlags(rbFlags);
    // Bullet stores gravity as a force, mass times acceleration, so this follows setMassProps. A
    // mass of 2 under the default gravity gets -19.62 on y.
    rb->setGravity(b.useGravity ? world.getGravity() : btVector3(0, 0, 0));
}

/// Carries a body's triggers (their own objects) to the body's pose.
void PhysicsWorld::Impl::syncBodyTriggers(BodyRec& b) {
    // Spares bodies without triggers the walk over their colliders.
    if (!b.hasTriggers) return;
    const btTransform t = b.rb->getWorldTransform();
    for (uint32_t c : b.colliders) {
        ColliderRec& cr = colliderAt(c);
        if (cr.trigger && cr.inWorld) {
            // The local pose is applied first: a trigger at local (0, 1, 0) on an unrotated body
            // at (5, 0, 0) lands at (5, 1, 0).
            cr.own->setWorldTransform(t * cr.local);
            markDirty(cr.own.get());
        }
    }
}

// =========================================================================================

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Takes one of three ways: skip when nothing changed, find contacts again when only loose objects
// moved, or run the full simulation. The counters changes and looseMoves, compared with their
// values at the last step that ran, choose between them.
void PhysicsWorld::step(float dt) {
    // Written as a negated comparison so that NaN, which fails any comparison, is rejected too.
    if (!(dt > 0) || !std::isfinite(dt)) {
        logWarn("PhysicsWorld::step: dt must be positive and finite (got ", dt, "), step skipped");
        return;
    }
    Impl& w = *impl_;
    w.flush();
    // Kept for setHingeMotor, which needs a step length to turn a force into an impulse between
    // steps.
    w.lastDt = dt;
    w.pairsWorkedOut = 0;
    // Nothing asleep can wake by itself and nothing else moved: the step would find the very
    // contacts the last one found. stepCount stays, so the resting-pair check still compares
    // poses with those the last simulated step saw.
    const bool awake = w.anyDynamicAwake();
    const bool quiet = !awake && w.changes == w.changesAtStep;
    w.lastStepSkipped = quiet && w.looseMoves == w.looseMovesAtStep;
    w.lastStepContactsOnly = quiet && !w.lastStepSkipped;
    if (w.lastStepSkipped) {
        w.repeatStays();
        return;
    }
    ++w.stepCount;
    // The counters are copied before the simulation, so the increment at the end of a moving step
    // counts as new. With changes at 10, a moving step leaves 11 against 10. The next step runs
    // even if everything has fallen asleep, stores 11, and the one after that can be skipped.
    w.changesAtStep = w.changes;
    w.looseMovesAtStep = w.looseMoves;
    if (w.lastStepContactsOnly) {
        // Only triggers or capsules moved: no body can be pushed or woken by them (they have
        // no contact response and join no island), so the contacts are all that changes.
        w.world.detectCollisions(dt);
        w.buildEvents();
        return;
    }
    w.joints.forEach([dt](SlotKey, Impl::JointRec& j) {
        // Bullet caps the motor by impulse, so the force is multiplied by this step's length: 100
        // over 0.02 s gives 2. Setting it anew on each simulated step keeps the strength
        // independent of dt.
        if (j.motor) j.hinge->setMaxMotorImpulse(j.motorMaxForce * dt);
    });
    // Zero substeps makes Bullet take a single step of exactly dt, with no leftover time and no
    // interpolation between fixed steps.
    w.world.stepSimulation(dt, 0, dt);
    // Only the simulation moves bodies in a step, and only dynamic awake ones (also those a
    // contact woke within it): kinematic bodies carry their triggers along when their pose is
    // written. When none moved, the ray tree of movables keeps its bounds.
    bool moved = awake;
    w.bodies.forEach([&w, &moved](SlotKey, Impl::BodyRec& b) {
        if (b.type != BodyType::Dynamic || !b.rb->isActive()) return;
        moved = true;
        w.syncBodyTriggers(b);
    });
    if (moved) {
        w.movablesMoved = true;
        ++w.changes;
    }
    w.buildEvents();
}

bool PhysicsWorld::lastStepSkipped() const { return impl_->lastStepSkipped; }
bool PhysicsWorld::lastStepContactsOnly() const { return impl_->lastStepContactsOnly; }

Vec3 PhysicsWorld::gravity() const { return toVec(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(const Vec3& g) {
    if (!finite(g)) {
        logWarn("PhysicsWorld::setGravity: non-finite gravity ignored");
        return;
    }
    impl_->world.setGravity(toBt(g));
    // Counted as a change, so the next step is not skipped even if no body is awake.
    ++impl_->changes;
    impl_->bodies.forEach([](SlotKey, Impl::BodyRec& b) {
        if (b.type == BodyType::Dynamic && b.useGravity) b.rb->activate(true);
    });
}

// The matrix is kept symmetric: for layers 2 and 5, bit 5 of row 2 and bit 2 of row 5 change
// together. Callers can then read either row.
void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kPhysicsLayerCount || b < 0 || b >= kPhysicsLayerCount) {
        logWarn("PhysicsWorld::setLayerCollision: layers must be 0..31 (got ", a, ", ", b, ")");
        return;
    }
    Impl& w = *impl_;
    const bool was = w.layerMatrix[a] & (1u << b);
    // Leaves early because a real change refreshes all objects in the world, whatever their
    // layers.
    if (was == collide) return;
    if (collide) {
        w.layerMatrix[a] |= 1u << b;
        w.layerMatrix[b] |= 1u << a;
    } else {
        w.layerMatrix[a] &= ~(1u << b);
        w.layerMatrix[b] &= ~(1u << a);
    }
    w.flush();
    // Overlaps that were rejected or accepted under the old matrix are decided again once their
    // proxies are refreshed.
    w.colliders.forEach([&w](SlotKey, Impl::ColliderRec& c) {
        if (c.inWorld && c.own) w.refreshProxy(c.own.get());
    });
    w.bodies.forEach([&w](SlotKey, Impl::BodyRec& bd) { w.refreshProxy(bd.rb.get()); });
}
bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a >= kPhysicsLayerCount || b < 0 || b >= kPhysicsLayerCount) return false;
    // One row is enough, since setLayerCollision writes both.
    return impl_->layerMatrix[a] & (1u << b);
}

// Rules are stored by slot, without the generation of the id, which is why forgetIgnored has to
// remove them when a collider is destroyed.
void PhysicsWorld::setIgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
    Impl& w = *impl_;
    if (!w.collider(a, "setIgnoreCollision") || !w.collider(b, "setIgnoreCollision")) return;
    const uint64_t key = pairKey(a.index, b.index);
    if (ignore) {
        // A repeated request must not reach the counters, or they would no longer match the stored
        // pairs.
        if (!w.ignoredPairs.insert(key).second) return;
        ++w.colliderAt(a.index).ignores;
        ++w.colliderAt(b.index).ignores;
    } else if (w.ignoredPairs.erase(key) == 0) {
        return;  // never ignored: nothing to undo
    } else {
        --w.colliderAt(a.index).ignores;
        --w.colliderAt(b.index).ignores;
    }
    w.refilter(a.index);
    w.refilter(b.index);
}
// An id that no longer exists gives false, even if its slot has been taken by another collider.
bool PhysicsWorld::isIgnoringCollision(ColliderId a, ColliderId b) const {
    return impl_->colliders.contains(keyOf(a)) && impl_->colliders.contains(keyOf(b)) &&
           impl_->ignoredPairs.count(pairKey(a.index, b.index));
}

// --- bodies ------------------------------------------------------------------------------

BodyId PhysicsWorld::createBody(const BodyDef& def) {
    Impl& w = *impl_;
    // A rotation of almost zero length is refused as well, because it cannot be normalised to a
    // direction.
    if (!finite(def.position) || !finite(def.rotation) || glm::length(def.rotation) < 1e-6f) {
        logError("PhysicsWorld::createBody: non-finite position or rotation, body not created");
        return {};
    }
    float mass = def.mass;
    if (def.type == BodyType::Dynamic && !(mass > 0 && std::isfinite(mass))) {
        logWarn("PhysicsWorld::createBody: dynamic body needs a positive mass (got ", mass, "), using 1");
        mass = 1.0f;
    }
    const SlotKey key = w.bodies.insert({});
    BodyRec& b = *w.bodies.get(key);
    b.type = def.type;
    b.mass = mass;
    b.useGravity = def.useGravity;
    b.userData = def.userData;
    // Bullet keeps a bare pointer to the shape, so the record owns this one and must hold it as
    // long as the body uses it.
    b.empty = std::make_unique<btEmptyShape>();
    // Mass zero and no motion state: applyBodyType sets the real mass below, and poses are read
    // from the body's world transform.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.empty.get());
    info.m_startWorldTransform = toBt(def.position, def.rotation);
    b.rb = std::make_unique<btRigidBody>(info);
    // Bullet multiplies velocity by (1 - drag) to the power dt, so a drag of 0.5 halves the speed
    // each second and 1 stops the body at once.
    b.rb->setDamping(std::clamp(def.linearDrag, 0.0f, 1.0f), std::clamp(def.angularDrag, 0.0f, 1.0f));
    // These three tags must be in place before the body is added, since the pair filter reads them
    // as soon as overlaps are found.
    b.rb->setUserPointer(&w);
    b.rb->setUserIndex(int(key.index));
    b.rb->setUserIndex2(kObjBody);
    // Precedes addRigidBody, where Bullet looks at the static flag to choose its lists and at the
    // gravity flag to hand out world gravity.
    w.applyBodyType(b);
    w.world.addRigidBody(b.rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    w.sceneChanged(w.bodyMotion(b));
    return idOf<BodyId>(key);
}

// Tears down from the outside in: joints, the colliders' own objects and rules, the Bullet body,
// and last the records.
void PhysicsWorld::destroyBody(BodyId id) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id, "destroyBody");
    if (!b) return;
    w.flush();
    // Walks a copy, because destroyJoint erases from the body's joint list while the loop runs.
    for (uint32_t j : std::vector<uint32_t>(b->joints)) destroyJoint(idOf<JointId>(w.joints.keyAt(j)));
    for (uint32_t c : b->colliders) {
        w.removeOwn(w.colliderAt(c));
        w.purgePairs(c);
        w.forgetIgnored(c);
    }
    w.world.removeRigidBody(b->rb.get());
    w.sceneChanged(w.bodyMotion(*b));
    // A second loop, because forgetIgnored updates both partners. Two colliders of this body may
    // ignore each other, so no record can go until all rules are dropped.
    for (uint32_t c : b->colliders) w.colliders.erase(w.colliders.keyAt(c));
    // Comes last, since b points into this store.
    w.bodies.erase(keyOf(id));
}

bool PhysicsWorld::isValid(BodyId id) const { return impl_->bodies.contains(keyOf(id)); }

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
    // A kinematic body keeps its old interpolation pose, so the next saveKinematicState turns the
    // gap into a velocity: 0.1 in a step of 0.02 s becomes 5 per second. For other types the write
    // is a teleport and leaves no such gap.
    if (b->type != BodyType::Kinematic) b->rb->setInterpolationWorldTransform(t);
    if (b->type == BodyType::Dynamic) b->rb->activate(true);
    // updateAabbs passes over static, kinematic and sleeping bodies, so the new bounds have to be
    // requested here.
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
// Bullet clears accumulated forces at the end of a simulated step, so a steady push needs a call
// before each one.
void PhysicsWorld::addForce(BodyId id, const Vec3& f) {
    BodyRec* b = impl_->body(id, "addForce");
    if (!b || !finite(f) || b->type != BodyType::Dynamic) return;
    b->rb->applyCentralForce(toBt(f));
    b->rb->activate(true);
}
void PhysicsWorld::addForceAtPoint(BodyId id, const Vec3& f, const Vec3& p) {
    BodyRec* b = impl_->body(id, "addForceAtPoint");
    if (!b || !finite(f) || !finite(p) || b->type != BodyType::Dynamic) return;
    // Bullet expects the offset from the centre of mass, not a world point. An offset of (0, 1, 0)
    // with force (10, 0, 0) adds a torque of (0, 0, -10).
    b->rb->applyForce(toBt(f), toBt(p) - b->rb->getCenterOfMassPosition());
    b->rb->activate(true);
}
void PhysicsWorld::addImpulse(BodyId id, const Vec3& i) {
    BodyRec* b = impl_->body(id, "addImpulse");
    if (!b || !finite(i) || b->type != BodyType::Dynamic) return;
    // Changes the velocity at once and independently of dt: an impulse of 10 on a mass of 2 adds
    // 5.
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
    // Static bodies also rest in the sleeping state inside Bullet, so the type is checked to
    // report false for them.
    return b && b->type == BodyType::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::wakeUp(BodyId id) {
    BodyRec* b = impl_->body(id, "wakeUp");
    if (b && b->type == BodyType::Dynamic) b->rb->activate(true);
}
// Switches between kinematic and dynamic by taking the body out of the world and adding it again.
// The pair filter depends on the motion type, so pairs made under the old type cannot be kept.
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
    // Closes the gap between the two poses, so the next step does not derive a velocity from
    // movement made before the switch.
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    StepWorld::kinematicMoved(*rb);  // its velocities were just zeroed
    rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    if (!kinematic) {
        rb->forceActivationState(ACTIVE_TAG);
        // The released body gets the full resting time before it may fall asleep.
        rb->setDeactivationTime(0);
    }
    w.world.addRigidBody(rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    w.sceneChanged(w.bodyMotion(*b));
    // Own objects go out and in again so that addOwn rebuilds their flags and pose for the body's
    // new motion.
    for (uint32_t c : b->colliders) {
        ColliderRec& cr = w.colliderAt(c);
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
    // Stored for kinematic bodies too, and applied when setKinematic makes them dynamic.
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
    // The world anchor becomes a point in the body's space. For an unrotated body at (2, 0, 0),
    // anchor (3, 1, 0) gives (1, 1, 0).
    const btVector3 pivotA = ta.invXform(anchor);
    // A direction takes the rotation but not the translation. The transpose of a rotation matrix
    // is its inverse.
    const btVector3 axisA = ta.getBasis().transpose() * axis;
    const SlotKey key = w.joints.insert({});
    JointRec& j = *w.joints.get(key);
    if (b) {
        const btTransform& tb = b->rb->getWorldTransform();
        j.hinge = std::make_unique<btHingeConstraint>(*a->rb, *b->rb, pivotA, tb.invXform(anchor), axisA,
                                                      tb.getBasis().transpose() * axis, false);
        j.b = def.bodyB.index;
        // Each body lists its joints by slot, so that destroyBody can find and remove them.
        b->joints.push_back(key.index);
        b->rb->activate(true);
    } else {
        // With one body, Bullet ties the hinge to a fixed point in the world, taken from the
        // body's present pose.
        j.hinge = std::make_unique<btHingeConstraint>(*a->rb, pivotA, axisA, false);
    }
    j.a = def.bodyA.index;
    a->joints.push_back(key.index);
    a->rb->activate(true);
    // Bullet's parameter disables collisions between the linked bodies, hence the negation.
    w.world.addConstraint(j.hinge.get(), !def.collideConnected);
    const JointId id = idOf<JointId>(key);
    // Going through the public setters applies the same degree conversion, checks and clamping as
    // later calls.
    setHingeLimits(id, def.useLimits, def.lowerDegrees, def.upperDegrees);
    setHingeMotor(id, def.useMotor, def.motorTargetVelocity, def.motorMaxForce);
    return id;
}

void PhysicsWorld::destroyJoint(JointId id) {
    Impl& w = *impl_;
    JointRec* j = w.joint(id, "destroyJoint");
    if (!j) return;
    // The world lets go of the constraint before erasing the record frees it.
    w.world.removeConstraint(j->hinge.get());
    for (uint32_t b : {j->a, j->b}) {
        if (b == kNone) continue;
        BodyRec& br = w.bodyAt(b);
        std::erase(br.joints, id.index);
        // A body that hung asleep on the hinge would otherwise stay in the air.
        if (br.type == BodyType::Dynamic) br.rb->activate(true);
    }
    w.joints.erase(keyOf(id));
}
bool PhysicsWorld::isValid(JointId id) const { return impl_->joints.contains(keyOf(id)); }

float PhysicsWorld::hingeAngle(JointId id) const {
    JointRec* j = impl_->joint(id, "hingeAngle");
    return j ? j->hinge->getHingeAngle() * kRad2Deg : 0.0f;
}
void PhysicsWorld::setHingeLimits(JointId id, bool use, float lower, float upper) {
    JointRec* j = impl_->joint(id, "setHingeLimits");
    if (!j) return;
    // The negated form also turns limits off when either value is NaN.
    if (use && !(lower <= upper)) {
        logWarn("PhysicsWorld::setHingeLimits: lower limit above upper (", lower, " > ", upper, "), limits off");
        use = false;
    }
    // Degrees become radians, so 90 is passed as about 1.571. The final 0 is the relaxation
    // factor, which leaves no bounce at the limit.
    if (use)
        j->hinge->setLimit(lower * kDeg2Rad, upper * kDeg2Rad, 0.9f, 0.3f, 0.0f);
    else
        j->hinge->setLimit(1.0f, -1.0f);  // lower > upper: free rotation
}
void PhysicsWorld::setHingeMotor(JointId id, bool use, float velocity, float maxForce) {
    JointRec* j = impl_->joint(id, "setHingeMotor");
    if (!j) return;
    j->motor = use;
    j->motorVelocity = velocity * kDeg2Rad;
    // A negative force becomes zero, which leaves the motor without strength.
    j->motorMaxForce = std::max(0.0f, maxForce);
    // The impulse cap uses the last step's length for now. step writes it again with the real dt
    // while the motor is on.
    j->hinge->enableAngularMotor(use, j->motorVelocity, j->motorMaxForce * impl_->lastDt);
    for (uint32_t b : {j->a, j->b})
        if (b != kNone && impl_->bodyAt(b).type == BodyType::Dynamic) impl_->bodyAt(b).rb->activate(true);
}

}  // namespace eng
