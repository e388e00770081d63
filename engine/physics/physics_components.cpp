/*
 * Ties scene components to the PhysicsWorld. Enabling a collider or body registers it with
 * PhysicsModule, which creates its counterpart in the world and stores the component's packed
 * handle there, so that hits and events can be turned back into components. Before a step or a ray
 * or overlap query, syncTransforms pushes the scene poses written since the last sync; after a
 * step, writeBack copies simulated poses to the scene and dispatchEvents calls the handlers. Pose
 * versions kept on the components stop the module from pushing back what it has just written
 * itself.
 */
#include <algorithm>

#include "engine/physics.h"
#include "engine/physics_world.h"
#include "engine/primitives.h"

namespace eng {

namespace {

// Components are named in the world's user data by their handle, so a stale id reads as null.
uint64_t packHandle(const Handled& h) { return (static_cast<uint64_t>(h.handleIndex()) << 32) | h.handleGeneration(); }

// Reverses packHandle: index 5 with generation 3 travels as 0x0000000500000003 and is split again
// here. The caller must ask for the type that was packed, since nothing checks it.
template <class T>
T* unpackHandle(Engine& e, uint64_t data) {
    // The world answers 0 for the user data of an unknown collider, so that case ends here as
    // null.
    if (data == 0) return nullptr;
    Handled* h = e.handles().resolve(static_cast<uint32_t>(data >> 32), static_cast<uint32_t>(data & 0xffffffffu));
    // The data was packed from a T and the handle's generation matches, so it still names that
    // very T (a reused slot has a new generation and resolves to null). Events look colliders
    // up by the thousand a second: no run-time cast.
    return static_cast<T*>(h);
}

// Accepts null, so the result of colliderFromId can be passed in without a test of its own.
bool live(const Component* c) { return c && c->isActiveAndEnabled() && !c->object().isDestroyPending(); }

// The module to register with, if the engine has one; without it nothing is simulated.
PhysicsModule* physicsOf(const Component& c) { return c.hasEngine() ? c.engine().module<PhysicsModule>() : nullptr; }

}  // namespace

const std::string& RayHit::tag() const {
    // A static string, because the method returns a reference and needs something lasting to refer
    // to when there is no object.
    static const std::string untagged = "Untagged";
    return object ? object->tag() : untagged;
}

// ---------------------------------------------------------------------------------------------
// Colliders
// ---------------------------------------------------------------------------------------------
void Collider::describe(Fields& f) {
    f.field("isTrigger", isTrigger);
    f.field("friction", friction);
    f.field("bounciness", bounciness);
}

void Collider::onEnable() {
    if (PhysicsModule* p = physicsOf(*this)) p->registerCollider(*this);
}
void Collider::onDisable() {
    if (PhysicsModule* p = physicsOf(*this)) p->unregisterCollider(*this);
}

// The field is set even when the collider is not registered; createCollider reads it at the next
// registration.
void Collider::setTrigger(bool trigger) {
    isTrigger = trigger;
    if (m_id && hasEngine()) engine().module<PhysicsModule>()->world().setColliderTrigger(m_id, trigger);
}

// Builds the collider again from its current fields. It comes back under a new id, so a ColliderId
// kept from before goes stale.
void Collider::refresh() {
    PhysicsModule* p = physicsOf(*this);
    if (!p || !isActiveAndEnabled()) return;
    p->unregisterCollider(*this);
    p->registerCollider(*this);
}

void BoxCollider::describe(Fields& f) {
    Collider::describe(f);
    f.field("center", center);
    f.field("size", size);
}
// The shape methods give sizes and centre in the object's own space, without its scale.
// PhysicsModule::createCollider adds the scale and turns the centre into a pose relative to the
// body or the world. A negative size counts as positive here: -2 gives a half extent of 1.
void BoxCollider::shape(ColliderDef& d) const {
    d.shape = ShapeType::Box;
    d.halfExtents = glm::abs(size) * 0.5f;
    d.localPosition = center;
}

void SphereCollider::describe(Fields& f) {
    Collider::describe(f);
    f.field("center", center);
    f.field("radius", radius);
}
void SphereCollider::shape(ColliderDef& d) const {
    d.shape = ShapeType::Sphere;
    d.radius = radius;
    d.localPosition = center;
}

void CapsuleCollider::describe(Fields& f) {
    Collider::describe(f);
    f.field("center", center);
    f.field("radius", radius);
    f.field("height", height);
}
void CapsuleCollider::shape(ColliderDef& d) const {
    d.shape = ShapeType::Capsule;
    d.radius = radius;
    // The height includes both caps and cannot be less than the diameter: radius 0.5 with height
    // 0.6 gives 1.
    d.height = std::max(height, 2 * radius);
    d.localPosition = center;
}

void MeshCollider::describe(Fields& f) {
    Collider::describe(f);
    f.field("mesh", mesh);
    f.field("convex", convex);
}
void MeshCollider::shape(ColliderDef& d) const {
    const MeshData* m = primitiveMesh(mesh);
    if (!m) {
        logWarn("object '", object().name(), "': MeshCollider field 'mesh': unknown primitive '", mesh,
                "'; using a box");
        // Only the shape type is set, so the box takes the default size and position of
        // ColliderDef.
        d.shape = ShapeType::Box;
        return;
    }
    d.shape = ShapeType::Mesh;
    d.vertices = m->positions;
    d.indices = m->indices;
    d.convex = convex;
}

// ---------------------------------------------------------------------------------------------
// Bodies and hinges
// ---------------------------------------------------------------------------------------------
void Body::describe(Fields& f) {
    f.field("mass", mass);
    f.field("drag", drag);
    f.field("angularDrag", angularDrag);
    f.field("useGravity", useGravity);
    f.field("isKinematic", isKinematic);
}

void Body::onEnable() {
    if (PhysicsModule* p = physicsOf(*this)) p->registerBody(*this);
}
void Body::onDisable() {
    if (PhysicsModule* p = physicsOf(*this)) p->unregisterBody(*this);
}

// Goes through the module pointer without a test, so each use must follow a check of m_id: the id
// is set in PhysicsModule::registerBody, and therefore a module exists while it is non-null.
#define BODY_WORLD() engine().module<PhysicsModule>()->world()
Vec3 Body::velocity() const { return m_id ? BODY_WORLD().velocity(m_id) : Vec3(0); }
void Body::setVelocity(const Vec3& v) {
    if (m_id) BODY_WORLD().setVelocity(m_id, v);
}
Vec3 Body::angularVelocity() const { return m_id ? BODY_WORLD().angularVelocity(m_id) : Vec3(0); }
void Body::setAngularVelocity(const Vec3& w) {
    if (m_id) BODY_WORLD().setAngularVelocity(m_id, w);
}
void Body::addForce(const Vec3& f) {
    if (m_id) BODY_WORLD().addForce(m_id, f);
}
void Body::addForceAtPosition(const Vec3& f, const Vec3& p) {
    if (m_id) {
        // The turning effect of a force depends on where the body stands relative to p, so poses
        // written to the scene must reach the world first.
        engine().module<PhysicsModule>()->syncTransforms();
        BODY_WORLD().addForceAtPoint(m_id, f, p);
    }
}
void Body::addImpulse(const Vec3& i) {
    if (m_id) BODY_WORLD().addImpulse(m_id, i);
}
void Body::addTorque(const Vec3& t) {
    if (m_id) BODY_WORLD().addTorque(m_id, t);
}
// The field is stored even without a world body, and registerBody reads it later. With one,
// pending scene poses are pushed before the body changes its type.
void Body::setKinematic(bool k) {
    isKinematic = k;
    if (!m_id) return;
    engine().module<PhysicsModule>()->syncTransforms();
    applyFields();
}
void Body::setUseGravity(bool use) {
    useGravity = use;
    applyFields();
}
// Compares the public fields with the values last applied and calls the world only for a
// difference. That is how a plain write to a field such as mass takes effect: physicsStep runs
// this for each registered body before it steps.
void Body::applyFields() {
    if (!m_id) return;
    PhysicsWorld& w = BODY_WORLD();
    if (isKinematic != m_applied.isKinematic) w.setKinematic(m_id, isKinematic);
    if (useGravity != m_applied.useGravity) w.setUseGravity(m_id, useGravity);
    if (mass != m_applied.mass) w.setMass(m_id, mass);
    m_applied = {mass, drag, angularDrag, useGravity, isKinematic};
}
bool Body::isSleeping() const { return m_id && BODY_WORLD().isSleeping(m_id); }
void Body::wakeUp() {
    if (m_id) BODY_WORLD().wakeUp(m_id);
}
#undef BODY_WORLD

void Hinge::describe(Fields& f) {
    f.field("connectedBody", connectedBody);
    f.optional("connectedBody");  // unset: hinged to the world
    f.field("anchor", anchor);
    f.field("axis", axis);
    f.field("useLimits", useLimits);
    f.field("minAngle", minAngle);
    f.field("maxAngle", maxAngle);
    f.field("useMotor", useMotor);
    f.field("motorSpeed", motorSpeed);
    f.field("motorForce", motorForce);
}

// Makes the joint from the fields as they are now. The Body on this object must already have its
// id, otherwise no joint is made and m_id stays null.
void Hinge::create() {
    Body* b = getComponent<Body>();
    if (!b || !b->id()) {
        logWarn("object '", object().name(), "': Hinge needs an enabled Body on the same object");
        return;
    }
    PhysicsModule& p = *engine().module<PhysicsModule>();
    // Anchor and axis are taken to world space from the scene's transforms, so the world's bodies
    // must stand at the same poses before the joint is made.
    p.syncTransforms();
    HingeDef d;
    d.bodyA = b->id();
    // A connected body that is not registered counts as none, and the hinge then holds to the
    // world.
    d.bodyB = connectedBody && connectedBody->id() ? connectedBody->id() : BodyId{};
    d.anchor = object().transformPoint(anchor);
    d.axis = glm::normalize(object().transformDirection(axis));
    d.useLimits = useLimits;
    d.lowerDegrees = minAngle;
    d.upperDegrees = maxAngle;
    d.useMotor = useMotor;
    d.motorTargetVelocity = motorSpeed;
    d.motorMaxForce = motorForce;
    m_id = p.world().createHinge(d);
}

// The first joint is made here and not in onEnable, which does nothing until m_started is set.
// After that, enabling the component again makes a new joint.
void Hinge::start() {
    m_started = true;
    create();
}
void Hinge::onEnable() {
    if (m_started && !m_id) create();
}
void Hinge::onDisable() {
    // The joint went with either of its bodies when that body went first (a tree removed at once).
    if (m_id && hasEngine())
        if (PhysicsWorld& w = engine().module<PhysicsModule>()->world(); w.isValid(m_id)) w.destroyJoint(m_id);
    // Cleared even if the joint was already gone, because onEnable makes a new one only when the
    // id is null.
    m_id = {};
}
float Hinge::angle() const { return m_id ? engine().module<PhysicsModule>()->world().hingeAngle(m_id) : 0.0f; }
// The fields are kept in step with the joint, so a hinge made later by create starts with the same
// limits. setMotor works the same way.
void Hinge::setLimits(bool use, float lo, float hi) {
    useLimits = use;
    minAngle = lo;
    maxAngle = hi;
    if (m_id) engine().module<PhysicsModule>()->world().setHingeLimits(m_id, use, lo, hi);
}
void Hinge::setMotor(bool use, float speed, float force) {
    useMotor = use;
    motorSpeed = speed;
    motorForce = force;
    if (m_id) engine().module<PhysicsModule>()->world().setHingeMotor(m_id, use, speed, force);
}

// ---------------------------------------------------------------------------------------------
// Character capsule
// ---------------------------------------------------------------------------------------------
void CharacterCapsule::describe(Fields& f) {
    Collider::describe(f);
    f.field("radius", radius);
    f.field("height", height);
    f.field("center", center);
    f.field("stepOffset", stepOffset);
    f.field("slopeLimit", slopeLimit);
    f.field("skinWidth", skinWidth);
}

// Lets the world move the capsule, writes the resulting position to the scene object, then tells
// this object's components what was touched. Returns the world's collision flags, or 0 when there
// is no character.
uint32_t CharacterCapsule::move(const Vec3& displacement) {
    if (!m_character || !hasEngine()) return 0;
    PhysicsModule& p = *engine().module<PhysicsModule>();
    p.syncTransforms();
    const uint32_t flags = p.world().moveCharacter(m_character, displacement, engine().time().deltaTime);
    object().setPosition(p.world().characterPosition(m_character));
    // Marks the pose just written as known. Otherwise the next sync would take it for a transform
    // write and teleport the capsule.
    m_syncedVersion = object().poseVersion();
    // Report what the move touched to this object's components.
    const auto hits = p.world().characterHits(m_character);
    // A handler may move this character again, which can replace the world's hit list during the
    // loop, so the loop runs over a copy.
    std::vector<CharacterHit> copy(hits.begin(), hits.end());
    for (const CharacterHit& h : copy) {
        Collider* other = p.colliderFromId(h.collider);
        if (!other) continue;
        ControllerHit ch{this, other, &other->object(), h.point, h.normal, h.moveDirection, h.moveLength};
        // Goes by index and asks for the size on each pass, since a handler may add components and
        // make iterators invalid.
        for (size_t i = 0; i < object().components().size(); ++i) object().components()[i]->onControllerHit(ch);
    }
    return flags;
}

bool CharacterCapsule::isGrounded() const {
    return m_character && engine().module<PhysicsModule>()->world().isGrounded(m_character);
}
Vec3 CharacterCapsule::velocity() const {
    return m_character ? engine().module<PhysicsModule>()->world().characterVelocity(m_character) : Vec3(0);
}
uint32_t CharacterCapsule::collisionFlags() const {
    return m_character ? engine().module<PhysicsModule>()->world().characterFlags(m_character) : 0;
}
void CharacterCapsule::setHeight(float h) {
    height = h;
    if (m_character) engine().module<PhysicsModule>()->world().setCharacterHeight(m_character, h);
}
void CharacterCapsule::setCenter(const Vec3& c) {
    center = c;
    if (m_character) engine().module<PhysicsModule>()->world().setCharacterCenter(m_character, c);
}
bool CharacterCapsule::canStandUp(float h) {
    // With no capsule in the world there is nothing to test, and the answer is yes.
    if (!m_character) return true;
    PhysicsModule& p = *engine().module<PhysicsModule>();
    p.syncTransforms();
    return p.world().canStandUp(m_character, h);
}

// ---------------------------------------------------------------------------------------------
// The module
// ---------------------------------------------------------------------------------------------
PhysicsModule::PhysicsModule(Engine& engine) : m_engine(engine), m_world(std::make_unique<PhysicsWorld>()) {}
// Deleting through a unique_ptr needs the complete PhysicsWorld type, which is known in this file.
PhysicsModule::~PhysicsModule() = default;

Collider* PhysicsModule::colliderFromId(ColliderId id) const {
    // An id can have gone stale between a step and the delivery of its events (a handler switched
    // a volume off); such events are dropped, and that is no error.
    if (!id || !m_world->isValid(id)) return nullptr;
    return unpackHandle<Collider>(m_engine, m_world->colliderUserData(id));
}

// Creates the world body from the component's fields and the object's pose, then takes over the
// colliders below it. The id must be set before that last part, because createCollider ignores a
// body without one.
void PhysicsModule::registerBody(Body& b) {
    SceneObject& o = b.object();
    BodyDef d;
    d.type = b.isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    d.position = o.position();
    d.rotation = o.rotation();
    d.mass = b.mass;
    d.linearDrag = b.drag;
    d.angularDrag = b.angularDrag;
    d.useGravity = b.useGravity;
    d.userData = packHandle(b);
    b.m_id = m_world->createBody(d);
    // Records the values the body was created with, so the next applyFields finds no difference.
    b.m_applied = {b.mass, b.drag, b.angularDrag, b.useGravity, b.isKinematic};
    b.m_syncedVersion = o.poseVersion();
    o.watchPose();
    m_bodies.push_back(&b);
    onObject(o).bodies.push_back(&b);
    // Zero makes the next syncTransforms visit every body and collider once and not just the
    // objects written.
    m_syncedEpoch = 0;
    // Colliders already in the subtree now move with this body.
    for (Collider* c : o.getComponentsInChildren<Collider>()) {
        if (!c->m_id || dynamic_cast<CharacterCapsule*>(c)) continue;
        // The nearest body up the tree owns a collider, so those under a nested body are left with
        // it.
        if (c->object().getComponentInParent<Body>() != &b) continue;
        // The owning body is chosen when a collider is created, so changing it means removing the
        // collider and creating it again.
        unregisterCollider(*c);
        registerCollider(*c);
    }
}

// The attached colliders are collected first, while m_body still names this body. Their world
// colliders go with the body, so only their ids are cleared here, and those still live are
// registered again.
void PhysicsModule::unregisterBody(Body& b) {
    std::vector<Collider*> attached;
    for (Collider* c : m_colliders)
        if (c->m_body.get() == &b) attached.push_back(c);
    if (b.m_id) m_world->destroyBody(b.m_id);  // takes its colliders with it
    // Must be null before the colliders are registered again: createCollider would otherwise find
    // this body and attach them to it.
    b.m_id = {};
    std::erase(m_bodies, &b);
    if (OnObject* on = findOnObject(b.object())) std::erase(on->bodies, &b);
    for (Collider* c : attached) {
        c->m_id = {};
        c->m_body.reset();
        std::erase(m_colliders, c);
        if (OnObject* on = findOnObject(c->object())) std::erase(on->colliders, c);
        // A collider left behind by its body stays as a static one.
        if (live(c)) registerCollider(*c);
    }
}

void PhysicsModule::registerCollider(Collider& c) {
    createCollider(c);
    c.object().watchPose();
    m_colliders.push_back(&c);
    onObject(c.object()).colliders.push_back(&c);
    m_syncedEpoch = 0;
}

// Undoes registerCollider, and a second call finds null ids and empty places in the lists. For a
// character the id is cleared inside the first branch, so destroyCollider is not called for a
// collider that went with its character.
void PhysicsModule::unregisterCollider(Collider& c) {
    if (auto* cc = dynamic_cast<CharacterCapsule*>(&c); cc && cc->m_character) {
        m_world->destroyCharacter(cc->m_character);  // takes its collider with it
        cc->m_character = {};
        c.m_id = {};
    }
    if (c.m_id) m_world->destroyCollider(c.m_id);
    c.m_id = {};
    c.m_body.reset();
    std::erase(m_colliders, &c);
    if (OnObject* on = findOnObject(c.object())) std::erase(on->colliders, &c);
}

// Fills a definition from the component and creates the world collider, or a whole character for a
// CharacterCapsule. It also records the layer, pose version and, for plain colliders, the scale
// used, which syncCollider later compares with the object's.
void PhysicsModule::createCollider(Collider& c) {
    SceneObject& o = c.object();
    c.m_builtLayer = o.layer();
    if (auto* cc = dynamic_cast<CharacterCapsule*>(&c)) {
        // Lets syncCollider tell a character by a flag, without a dynamic_cast for each collider
        // it looks at.
        cc->m_isCharacter = true;
        CharacterDef d;
        d.position = o.position();
        d.radius = cc->radius;
        d.height = cc->height;
        d.center = cc->center;
        d.stepOffset = cc->stepOffset;
        d.slopeLimit = cc->slopeLimit;
        d.skinWidth = cc->skinWidth;
        d.layer = o.layer();
        d.userData = packHandle(c);
        cc->m_character = m_world->createCharacter(d);
        cc->m_id = m_world->characterCollider(cc->m_character);
        c.m_syncedVersion = o.poseVersion();
        return;
    }
    ColliderDef d;
    c.shape(d);
    d.isTrigger = c.isTrigger;
    d.layer = o.layer();
    d.material = {c.friction, c.bounciness};
    d.userData = packHandle(c);
    d.scale = glm::abs(o.lossyScale());
    c.m_builtScale = o.lossyScale();
    // The shape's offset (centre) is scaled with the object; the rest of the pose is rigid.
    const Vec3 centreWorld = o.transformPoint(d.localPosition);
    const Quat rotWorld = o.rotation();
    Body* body = o.getComponentInParent<Body>();
    // A body without an id is not in the world, either not yet registered or just being removed,
    // so the collider stands alone. registerBody takes it over if the body comes later.
    if (body && !body->id()) body = nullptr;
    if (body) {
        const SceneObject& bo = body->object();
        // Brings the world pose into the body's frame, leaving out the body's scale. With the body
        // at (10, 0, 0) turned 90 degrees about Y, a centre at (10, 0, -2) has the offset (0, 0,
        // -2), which turned back gives (2, 0, 0).
        const Quat inv = glm::inverse(bo.rotation());
        d.localPosition = inv * (centreWorld - bo.position());
        d.localRotation = glm::normalize(inv * rotWorld);
        if (d.shape == ShapeType::Mesh) d.convex = true;  // moving meshes use their hull
    } else {
        d.localPosition = centreWorld;
        d.localRotation = rotWorld;
    }
    c.m_body = body;
    c.m_id = m_world->createCollider(d, body ? body->id() : BodyId{});
    c.m_syncedVersion = o.poseVersion();
}

// Pushes scene poses to the world. It runs before each step and query, so it returns at once when
// the engine's pose epoch is the one already handled.
void PhysicsModule::syncTransforms() {
    // Nothing moved anywhere since the last sync: queries in a row cost nothing.
    const uint64_t epoch = m_engine.poseEpoch();
    m_posesPushed = 0;
    if (epoch == m_syncedEpoch) return;
    // Only objects written since the last sync are looked at; after a registration (epoch 0)
    // everything is, once.
    m_engine.takePoseWrites(m_written);
    // Read before the next line overwrites the epoch, since zero is the mark left by a
    // registration.
    const bool everything = m_syncedEpoch == 0;
    m_syncedEpoch = epoch;
    m_posesChecked = 0;
    if (everything) {
        for (Body* b : m_bodies) syncBody(*b);
        // When syncCollider returns false, the collider has moved from place i to the end and its
        // neighbour now stands at i, so the index steps back. At i = 0 the unsigned value wraps
        // and ++i brings it to 0 again. The loop ends because a rebuilt collider has a current
        // version and returns true.
        for (size_t i = 0; i < m_colliders.size(); ++i)
            if (!syncCollider(*m_colliders[i], epoch)) --i;  // re-registered at the end; reached again
        return;
    }
    // Bodies before colliders, as above: a collider's pose is relative to its body's.
    for (SceneObject* o : m_written)
        if (const OnObject* on = findOnObject(*o))
            for (Body* b : on->bodies) syncBody(*b);
    for (SceneObject* o : m_written) {
        OnObject* on = findOnObject(*o);
        if (!on) continue;
        // The pointer on stays good through a rebuild: the object already has its entry, so
        // registering again does not grow the table.
        for (size_t k = 0; k < on->colliders.size(); ++k)
            if (!syncCollider(*on->colliders[k], epoch)) --k;  // re-registered at the end; reached again
    }
}

// Finds or makes the entry for an object, with the handle index as position. A different
// generation means the slot was reused, and the old object's lists are thrown away. The reference
// lasts only until the table next grows.
PhysicsModule::OnObject& PhysicsModule::onObject(const SceneObject& o) {
    const uint32_t i = o.handleIndex();
    if (i >= m_onObject.size()) m_onObject.resize(i + 1);
    OnObject& on = m_onObject[i];
    if (on.generation != o.handleGeneration()) on = OnObject{o.handleGeneration(), {}, {}};
    return on;
}

// Lookup only: it adds no entry and gives null for an object with none or with another generation.
PhysicsModule::OnObject* PhysicsModule::findOnObject(const SceneObject& o) {
    const uint32_t i = o.handleIndex();
    if (i >= m_onObject.size() || m_onObject[i].generation != o.handleGeneration()) return nullptr;
    return &m_onObject[i];
}

void PhysicsModule::syncBody(Body& b) {
    ++m_posesChecked;
    SceneObject& o = b.object();
    // The version matches after registerBody, writeBack or an earlier sync, so only a pose written
    // by someone else since then is pushed.
    if (!b.m_id || o.poseVersion() == b.m_syncedVersion) return;
    m_world->setPose(b.m_id, o.position(), o.rotation());
    b.m_syncedVersion = o.poseVersion();
    ++m_posesPushed;
}

// Brings one collider up to date with its object. False means it was registered again and now
// stands at the end of the lists, which the calling loops must allow for.
bool PhysicsModule::syncCollider(Collider& cr, uint64_t epoch) {
    ++m_posesChecked;
    Collider* c = &cr;
    SceneObject& o = c->object();
    // Stands before the version test, so a change of layer alone is passed on even when the pose
    // is the same.
    if (o.layer() != c->m_builtLayer && c->m_id) {
        m_world->setColliderLayer(c->m_id, o.layer());
        c->m_builtLayer = o.layer();
    }
    if (o.poseVersion() == c->m_syncedVersion) return true;
    c->m_syncedVersion = o.poseVersion();
    if (c->m_isCharacter) {
        // A transform write teleports the capsule.
        auto* cc = static_cast<CharacterCapsule*>(c);
        if (cc->m_character) m_world->setCharacterPosition(cc->m_character, o.position());
        ++m_posesPushed;
        return true;
    }
    if (!c->m_id) return true;
    Body* body = c->m_body.get();
    const bool onBodyObject = body && &body->object() == &o;
    // The size is built into the world shape, so a new scale needs a new collider. The tolerance
    // absorbs rounding: 1 to 1.000001 is ignored, 1 to 1.1 rebuilds.
    if (glm::any(glm::greaterThan(glm::abs(o.lossyScale() - c->m_builtScale), Vec3(1e-5f)))) {
        unregisterCollider(*c);
        registerCollider(*c);  // rebuilt at the new scale and pose
        // registerCollider has set the epoch to zero. Putting the current one back keeps the next
        // sync from going over everything for a mere change of scale.
        m_syncedEpoch = epoch;
        return false;
    }
    // Its offset from the body is the same as before, and syncBody pushes the pose of the object
    // they share.
    if (onBodyObject) return true;  // moves with its body
    ++m_posesPushed;
    // Only the centre is used from this definition; the world keeps the shape it has.
    ColliderDef shapeOnly;
    c->shape(shapeOnly);
    const Vec3 centreWorld = o.transformPoint(shapeOnly.localPosition);
    if (body) {
        const SceneObject& bo = body->object();
        const Quat inv = glm::inverse(bo.rotation());
        m_world->setColliderPose(c->m_id, inv * (centreWorld - bo.position()), glm::normalize(inv * o.rotation()));
    } else {
        m_world->setColliderPose(c->m_id, centreWorld, o.rotation());
    }
    return true;
}

// Copies simulated poses to the scene. Kinematic bodies are left out because the scene moves them,
// and sleeping ones because they did not move. Storing the new version keeps syncBody from pushing
// the same pose back.
void PhysicsModule::writeBack() {
    for (Body* b : m_bodies) {
        if (!b->m_id || b->isKinematic || m_world->isSleeping(b->m_id)) continue;
        SceneObject& o = b->object();
        o.setPositionAndRotation(m_world->position(b->m_id), m_world->rotation(b->m_id));
        b->m_syncedVersion = o.poseVersion();
    }
}

namespace {
// Calls the handler on the components of the collider's object, then on those of its body's
// object. The test for a different object keeps a collider that sits beside its body from hearing
// each event twice.
template <class F>
void toObjectAndBody(Collider* c, F call) {
    SceneObject* o = &c->object();
    if (o->hasContactListeners())
        for (size_t i = 0; i < o->components().size(); ++i) call(*o->components()[i]);
    if (Body* b = c->attachedBody(); b && &b->object() != o && b->object().hasContactListeners()) {
        SceneObject* bo = &b->object();
        for (size_t i = 0; i < bo->components().size(); ++i) call(*bo->components()[i]);
    }
}
}  // namespace

void PhysicsModule::dispatchEvents() {
    // Copy the lists: handlers may create or destroy colliders. The copies keep their storage
    // from step to step (taken out while in use, so nothing sees them half-written).
    const auto te = m_world->triggerEvents();
    std::vector<TriggerEvent> triggers = std::move(m_triggerScratch);
    triggers.assign(te.begin(), te.end());
    const auto ce = m_world->collisionEvents();
    std::vector<CollisionEvent> collisions = std::move(m_collisionScratch);
    collisions.assign(ce.begin(), ce.end());
    // Returns the storage on any way out, also when a handler throws. It is declared after both
    // vectors and so is destroyed before them, while its references still hold.
    struct GiveBack {
        PhysicsModule& m;
        std::vector<TriggerEvent>& t;
        std::vector<CollisionEvent>& c;
        ~GiveBack() {
            m.m_triggerScratch = std::move(t);
            m.m_collisionScratch = std::move(c);
        }
    } giveBack{*this, triggers, collisions};
    for (const TriggerEvent& e : triggers) {
        Collider* t = colliderFromId(e.trigger);
        Collider* o = colliderFromId(e.other);
        // Events for colliders deactivated or marked for destruction are dropped.
        if (!live(t) || !live(o)) continue;
        toObjectAndBody(t, [&](Component& c) {
            if (!live(o)) return;
            e.phase == ContactPhase::Enter  ? c.onTriggerEnter(*o)
            : e.phase == ContactPhase::Stay ? c.onTriggerStay(*o)
                                            : c.onTriggerExit(*o);
        });
        toObjectAndBody(o, [&](Component& c) {
            if (!live(t)) return;
            e.phase == ContactPhase::Enter  ? c.onTriggerEnter(*t)
            : e.phase == ContactPhase::Stay ? c.onTriggerStay(*t)
                                            : c.onTriggerExit(*t);
        });
    }
    for (const CollisionEvent& e : collisions) {
        Collider* a = colliderFromId(e.a);
        Collider* b = colliderFromId(e.b);
        if (!live(a) || !live(b)) continue;
        // Each side is told about the other, and the normal is turned round for b: (0, 1, 0) for a
        // is (0, -1, 0) for b.
        const Collision onA{b, &b->object(), b->attachedBody(), e.point, e.normal};
        const Collision onB{a, &a->object(), a->attachedBody(), e.point, -e.normal};
        auto send = [&](Component& c, const Collision& col) {
            e.phase == ContactPhase::Enter  ? c.onCollisionEnter(col)
            : e.phase == ContactPhase::Stay ? c.onCollisionStay(col)
                                            : c.onCollisionExit(col);
        };
        toObjectAndBody(a, [&](Component& c) {
            if (live(b)) send(c, onA);
        });
        toObjectAndBody(b, [&](Component& c) {
            if (live(a)) send(c, onB);
        });
    }
}

// The order counts: fields and poses set by the scene go in before the step, and simulated poses
// come out before the events, so that handlers find objects where the step left them.
void PhysicsModule::physicsStep(float dt) {
    for (Body* b : m_bodies) b->applyFields();  // public fields written since the last step take effect
    syncTransforms();
    m_world->step(dt);
    if (!m_world->lastStepSkipped()) writeBack();  // a skipped step moved nothing
    dispatchEvents();
}

// A line test that passes through triggers. hit is written only when something was struck.
bool PhysicsModule::segment(const Vec3& from, const Vec3& to, int layerMask, ParticleHit& hit) {
    auto h = linecast(from, to, layerMask, QueryTriggers::Ignore);
    if (!h) return false;
    hit.object = h->object;
    hit.point = h->point;
    hit.normal = h->normal;
    return true;
}

// The collider is null when its component no longer resolves, so the query methods test it before
// they hand the result on.
RayHit PhysicsModule::toRayHit(const RaycastHit& h) const {
    RayHit r;
    r.collider = colliderFromId(h.collider);
    r.object = r.collider ? &r.collider->object() : nullptr;
    r.body = h.body ? unpackHandle<Body>(m_engine, m_world->bodyUserData(h.body)) : nullptr;
    r.point = h.point;
    r.normal = h.normal;
    r.distance = h.distance;
    return r;
}

std::optional<RayHit> PhysicsModule::raycast(const Vec3& o, const Vec3& d, float maxDistance, int32_t mask,
                                             QueryTriggers t) {
    syncTransforms();
    auto h = m_world->raycast(o, d, maxDistance, mask, t);
    if (!h) return std::nullopt;
    RayHit r = toRayHit(*h);
    // A hit whose component is gone counts as a miss; the ray is not cast again to look behind it.
    if (!r.collider) return std::nullopt;
    return r;
}

std::optional<RayHit> PhysicsModule::linecast(const Vec3& a, const Vec3& b, int32_t mask, QueryTriggers t) {
    syncTransforms();
    auto h = m_world->linecast(a, b, mask, t);
    if (!h) return std::nullopt;
    RayHit r = toRayHit(*h);
    if (!r.collider) return std::nullopt;
    return r;
}

std::vector<RayHit> PhysicsModule::raycastAll(const Vec3& o, const Vec3& d, float maxDistance, int32_t mask,
                                              QueryTriggers t) {
    syncTransforms();
    std::vector<RayHit> out;
    for (const RaycastHit& h : m_world->raycastAll(o, d, maxDistance, mask, t)) {
        RayHit r = toRayHit(h);
        // Hits without a component are left out, so the list can be shorter than the world's.
        if (r.collider) out.push_back(r);
    }
    return out;
}

std::vector<Collider*> PhysicsModule::overlapSphere(const Vec3& c, float radius, int32_t mask, QueryTriggers t) {
    syncTransforms();
    std::vector<Collider*> out;
    for (ColliderId id : m_world->overlapSphere(c, radius, mask, t))
        if (Collider* col = colliderFromId(id)) out.push_back(col);
    return out;
}

void PhysicsModule::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    // Does nothing unless both colliders are registered, because the world knows the pair by their
    // ids.
    if (a.m_id && b.m_id) m_world->setIgnoreCollision(a.m_id, b.m_id, ignore);
}
void PhysicsModule::setLayerCollision(int a, int b, bool collide) { m_world->setLayerCollision(a, b, collide); }

// The project's matrix holds for every scene: a pair it keeps apart stays apart (a pair already
// apart costs nothing), and code may still change any pair for the scene it runs in.
void PhysicsModule::sceneBuilt(const std::vector<SceneObject*>& /*roots*/) {
    for (const auto& [a, b] : m_engine.project().layersApart) m_world->setLayerCollision(a, b, false);
}
Vec3 PhysicsModule::gravity() const { return m_world->gravity(); }
void PhysicsModule::setGravity(const Vec3& g) { m_world->setGravity(g); }

}  // namespace eng
