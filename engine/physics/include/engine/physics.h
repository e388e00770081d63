#pragma once
/// Physics as scene components: bodies, colliders, hinges and the character capsule, kept in
/// step with their objects' transforms by the PhysicsModule, plus ray and overlap queries.
///
/// Transforms stay the truth: before every step and query the module pushes the poses of
/// objects that moved (code, parents, clips, agents) into the world; after a step dynamic bodies
/// write their poses back. Trigger and collision events are delivered after each step to the
/// components on both sides' objects (and their bodies' objects).
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics_types.h"
#include "engine/particle_collision.h"

namespace eng {

class PhysicsWorld;
class Body;
class PhysicsModule;

/// Base of every collider component. Its own object carries the shape; a Body on the object or
/// an ancestor makes it move with that body, else it is static.
class Collider : public Component {
public:
    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0.0f;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    /// The body this collider moves with, or null (static).
    Body* attachedBody() const { return m_body.get(); }
    ColliderId id() const { return m_id; }
    void setTrigger(bool trigger);
    /// Re-creates the shape after a change of its fields (size, radius, …).
    void refresh();

protected:
    friend class PhysicsModule;
    friend class Body;
    /// Fills the shape part of a definition (object-space, unscaled).
    virtual void shape(ColliderDef& def) const = 0;
    ColliderId m_id;
    Ref<Body> m_body;
    Vec3 m_builtScale{1};
    int m_builtLayer = 0;
    bool m_isCharacter = false;
    uint64_t m_syncedVersion = 0;
};

class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)
public:
    Vec3 center{0};
    Vec3 size{1};
    void describe(Fields& f) override;

protected:
    void shape(ColliderDef& def) const override;
};

class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)
public:
    Vec3 center{0};
    float radius = 0.5f;
    void describe(Fields& f) override;

protected:
    void shape(ColliderDef& def) const override;
};

class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)
public:
    Vec3 center{0};
    float radius = 0.5f;
    float height = 2.0f;
    void describe(Fields& f) override;

protected:
    void shape(ColliderDef& def) const override;
};

/// A collider from one of the primitive meshes ("box", "plane", "cylinder", "sphere",
/// "capsule", "stairs"); `convex` uses its hull (needed on moving bodies).
class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider)
public:
    std::string mesh = "box";
    bool convex = false;
    void describe(Fields& f) override;

protected:
    void shape(ColliderDef& def) const override;
};

/// A rigid body: dynamic (simulated) or kinematic (moved by its transform).
class Body : public Component {
    ENGINE_COMPONENT(Body)
public:
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    /// A force for the next step.
    void addForce(const Vec3& force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint);
    void addImpulse(const Vec3& impulse);
    void addTorque(const Vec3& torque);
    /// Switching off kinematic wakes the body at its current pose with zero velocity.
    void setKinematic(bool kinematic);
    void setUseGravity(bool use);
    bool isSleeping() const;
    void wakeUp();
    BodyId id() const { return m_id; }

private:
    friend class PhysicsModule;
    friend class Collider;
    /// Pushes field changes made since the last step (isKinematic, useGravity, mass, drag).
    void applyFields();
    BodyId m_id;
    uint64_t m_syncedVersion = 0;
    struct Applied {
        float mass, drag, angularDrag;
        bool useGravity, isKinematic;
    } m_applied{};
};

/// A hinge between this object's body and the world or another body. Anchor and axis are in
/// this object's space.
class Hinge : public Component {
    ENGINE_COMPONENT(Hinge)
public:
    Ref<Body> connectedBody;
    Vec3 anchor{0};
    Vec3 axis{0, 1, 0};
    bool useLimits = false;
    float minAngle = -90.0f;
    float maxAngle = 90.0f;
    bool useMotor = false;
    float motorSpeed = 0.0f;  // degrees per second
    float motorForce = 0.0f;

    void describe(Fields& f) override;
    void start() override;
    void onDisable() override;
    void onEnable() override;
    /// Degrees from the pose at creation.
    float angle() const;
    void setLimits(bool use, float minDeg, float maxDeg);
    void setMotor(bool use, float speedDeg, float force);

private:
    void create();
    JointId m_id;
    bool m_started = false;
};

/// The player's capsule: moved only by move(), never pushes bodies, touches triggers.
class CharacterCapsule : public Collider {
    ENGINE_COMPONENT(CharacterCapsule)
public:
    float radius = 0.5f;
    float height = 2.0f;
    Vec3 center{0};
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;
    float skinWidth = 0.01f;

    void describe(Fields& f) override;

    /// Collide-and-slide by `displacement`; returns CharacterFlags bits.
    uint32_t move(const Vec3& displacement);
    bool isGrounded() const;
    /// Actual displacement of the last move per second of frame time.
    Vec3 velocity() const;
    uint32_t collisionFlags() const;
    /// Keeps the capsule's centre; penetration is resolved upward on the next move.
    void setHeight(float h);
    void setCenter(const Vec3& c);
    /// Whether a capsule of height `h` would fit here (before leaving a crouch).
    bool canStandUp(float h);
    CharacterId characterId() const { return m_character; }

protected:
    void shape(ColliderDef&) const override {}

private:
    friend class PhysicsModule;
    CharacterId m_character;
};

/// What onCollisionEnter/Stay/Exit receive.
struct Collision {
    Collider* collider = nullptr;   // the other collider
    SceneObject* object = nullptr;  // its object
    Body* body = nullptr;           // its body, if any
    Vec3 point{0};
    Vec3 normal{0};
};

/// What onControllerHit receives: a collider the capsule touched during a move.
struct ControllerHit {
    CharacterCapsule* controller = nullptr;
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    Vec3 point{0};
    Vec3 normal{0};
    Vec3 moveDirection{0};
    float moveLength = 0;
};

/// A ray or overlap result in scene terms.
struct RayHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;  // the collider's own object
    Body* body = nullptr;           // which may sit on an ancestor
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    const std::string& tag() const;
};

/// Owns the physics world and keeps it in step with the scene.
class PhysicsModule : public EngineModule, public ParticleCollisionQuery {
public:
    explicit PhysicsModule(Engine& engine);
    ~PhysicsModule() override;

    PhysicsWorld& world() { return *m_world; }
    Engine& engine() { return m_engine; }

    // --- queries (poses are synced first) ---
    std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                  int32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    std::optional<RayHit> linecast(const Vec3& from, const Vec3& to, int32_t layerMask = kAllLayers,
                                   QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<RayHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                   int32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<Collider*> overlapSphere(const Vec3& centre, float radius, int32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Hit);

    /// Two colliders pass through each other (the character capsule counts); false undoes it.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    void setLayerCollision(int a, int b, bool collide);
    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    /// Pushes moved transforms into the world (done before every step and query).
    void syncTransforms();
    /// Poses (bodies, colliders, capsules) the last syncTransforms() pushed into the world, and
    /// those it looked at (the last sync that found anything written): only written objects'.
    int posesPushed() const { return m_posesPushed; }
    int posesChecked() const { return m_posesChecked; }

    void physicsStep(float dt) override;
    /// Applies the project's layer pairs that do not collide (`ProjectInfo::layersApart`).
    void sceneBuilt(const std::vector<SceneObject*>& roots) override;
    /// Particle collisions: the first solid collider on the segment.
    bool segment(const Vec3& from, const Vec3& to, int layerMask, ParticleHit& hit) override;

    // Used by the components.
    void registerCollider(Collider& c);
    void unregisterCollider(Collider& c);
    void registerBody(Body& b);
    void unregisterBody(Body& b);
    Collider* colliderFromId(ColliderId id) const;

private:
    void createCollider(Collider& c);
    void syncBody(Body& b);
    /// False when the collider was rebuilt (re-registered at the end of the list).
    bool syncCollider(Collider& c, uint64_t epoch);
    void writeBack();
    void dispatchEvents();
    RayHit toRayHit(const RaycastHit& h) const;

    Engine& m_engine;
    std::unique_ptr<PhysicsWorld> m_world;
    // Components remove themselves when disabled or destroyed, so these stay valid.
    std::vector<Collider*> m_colliders;
    std::vector<Body*> m_bodies;
    uint64_t m_syncedEpoch = 0;  // the engine's pose epoch at the last full sync
    int m_posesPushed = 0;
    int m_posesChecked = 0;
    std::vector<SceneObject*> m_written;  // scratch for the engine's pose writes
    /// The registered bodies and colliders on each object, by the object's handle index (a
    /// generation other than the object's means none): a written object's are found at once.
    struct OnObject {
        uint32_t generation = 0;
        std::vector<Body*> bodies;
        std::vector<Collider*> colliders;
    };
    std::vector<OnObject> m_onObject;
    OnObject& onObject(const SceneObject& o);
    OnObject* findOnObject(const SceneObject& o);
    std::vector<TriggerEvent> m_triggerScratch;
    std::vector<CollisionEvent> m_collisionScratch;
};

}  // namespace eng
