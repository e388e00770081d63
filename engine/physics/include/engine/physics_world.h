#pragma once
/// A self-contained rigid-body world: bodies, colliders, hinges, a character capsule,
/// contact/trigger events and scene queries, addressed by generational ids.
///
/// Every call taking an id checks it: a stale or null id logs one warning and the call does
/// nothing (getters return a neutral value). Pose writes are cheap; they are applied to the
/// broadphase before the next step or query.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics_types.h"

namespace eng {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- world -------------------------------------------------------------------------
    /// Advances by exactly dt (no sub-stepping), then rebuilds the event lists. A step in which
    /// nothing can change (every dynamic body asleep, no pose written, nothing added, removed or
    /// re-filtered since the last step) is skipped: no simulation, no event diff; the touching
    /// pairs of the last step are reported again as stays.
    void step(float dt);
    /// Whether the last step was skipped as nothing could change.
    bool lastStepSkipped() const;
    /// Whether the last step only worked out contacts again: every body slept and only
    /// objects that push nothing (triggers, character capsules) had moved.
    bool lastStepContactsOnly() const;
    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    /// Events of the last step. Valid until the next step.
    std::span<const TriggerEvent> triggerEvents() const;
    std::span<const CollisionEvent> collisionEvents() const;
    /// Pairs (bounds overlapping) whose contacts the last step worked out. A pair with no dynamic body whose
    /// two sides kept their poses keeps last step's contacts and is not counted.
    int pairsWorkedOut() const;

    /// Layer matrix: whether colliders on layers a and b interact (default: all do).
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    /// Makes two specific colliders pass through each other; `ignore = false` undoes it.
    void setIgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
    bool isIgnoringCollision(ColliderId a, ColliderId b) const;

    // --- bodies ------------------------------------------------------------------------
    BodyId createBody(const BodyDef& def);
    /// Destroys the body, its colliders and its joints.
    void destroyBody(BodyId id);
    bool isValid(BodyId id) const;

    BodyType bodyType(BodyId id) const;
    Vec3 position(BodyId id) const;
    Quat rotation(BodyId id) const;
    /// Teleports; for a dynamic body it also wakes it.
    void setPose(BodyId id, const Vec3& position, const Quat& rotation);
    Vec3 velocity(BodyId id) const;
    void setVelocity(BodyId id, const Vec3& v);
    Vec3 angularVelocity(BodyId id) const;  // radians per second
    void setAngularVelocity(BodyId id, const Vec3& w);
    /// Forces act during the next step only.
    void addForce(BodyId id, const Vec3& force);
    void addForceAtPoint(BodyId id, const Vec3& force, const Vec3& worldPoint);
    void addImpulse(BodyId id, const Vec3& impulse);
    void addTorque(BodyId id, const Vec3& torque);
    bool isSleeping(BodyId id) const;
    void wakeUp(BodyId id);
    /// Switching a dynamic body to kinematic freezes it; switching back wakes it at its
    /// current pose with zero velocity.
    void setKinematic(BodyId id, bool kinematic);
    void setMass(BodyId id, float mass);
    void setUseGravity(BodyId id, bool use);
    uint64_t bodyUserData(BodyId id) const;

    // --- colliders ---------------------------------------------------------------------
    /// Attaches to `body`, or creates a standalone static collider when body is null.
    /// Returns a null id (and logs) on bad definitions.
    ColliderId createCollider(const ColliderDef& def, BodyId body = {});
    void destroyCollider(ColliderId id);
    bool isValid(ColliderId id) const;
    /// Deactivating ends the collider's overlaps without leave events; activating it while
    /// it still overlaps sends enter again on the next step.
    void setColliderEnabled(ColliderId id, bool enabled);
    bool isColliderEnabled(ColliderId id) const;
    void setColliderTrigger(ColliderId id, bool trigger);
    void setColliderLayer(ColliderId id, int layer);
    int colliderLayer(ColliderId id) const;
    void setColliderMaterial(ColliderId id, const PhysicsMaterial& m);
    /// Moves a standalone collider (world pose) or changes the offset within its body.
    void setColliderPose(ColliderId id, const Vec3& position, const Quat& rotation);
    BodyId colliderBody(ColliderId id) const;
    /// Colliders attached to a body, in creation order.
    std::vector<ColliderId> bodyColliders(BodyId id) const;
    uint64_t colliderUserData(ColliderId id) const;
    bool isTrigger(ColliderId id) const;

    // --- joints ------------------------------------------------------------------------
    JointId createHinge(const HingeDef& def);
    void destroyJoint(JointId id);
    bool isValid(JointId id) const;
    /// Current hinge angle in degrees relative to the pose at creation.
    float hingeAngle(JointId id) const;
    void setHingeLimits(JointId id, bool use, float lowerDegrees, float upperDegrees);
    void setHingeMotor(JointId id, bool use, float targetVelocityDegrees, float maxForce);

    // --- queries (each first applies pending pose writes) -------------------------------
    /// Colliders containing the origin are skipped, so a ray from inside the player's
    /// capsule or a room trigger sees past them.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      int32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    std::optional<RaycastHit> linecast(const Vec3& from, const Vec3& to, int32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Hit);
    /// Every collider hit once (its nearest point), sorted by distance.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       int32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<ColliderId> overlapSphere(const Vec3& center, float radius, int32_t layerMask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Hit);

    // --- character capsule -------------------------------------------------------------
    /// A kinematic capsule moved only by moveCharacter. It blocks on solids (including
    /// dynamic bodies, which it never pushes), and raises trigger events like a body.
    /// Contacts with solids are reported through characterHits, not as collision events.
    CharacterId createCharacter(const CharacterDef& def);
    void destroyCharacter(CharacterId id);
    bool isValid(CharacterId id) const;
    /// Collide-and-slide move by `displacement`; `dt` is only used for velocity()
    /// (actual displacement / dt; zero when dt <= 0). Returns CharacterFlags bits.
    uint32_t moveCharacter(CharacterId id, const Vec3& displacement, float dt);
    bool isGrounded(CharacterId id) const;
    uint32_t characterFlags(CharacterId id) const;
    Vec3 characterVelocity(CharacterId id) const;
    Vec3 characterPosition(CharacterId id) const;
    void setCharacterPosition(CharacterId id, const Vec3& position);
    /// A height change keeps the capsule's world centre where it is; any penetration that
    /// causes is resolved (upwards for floors) on the next move.
    void setCharacterHeight(CharacterId id, float height);
    float characterHeight(CharacterId id) const;
    /// Moves the capsule relative to the controller's origin (resolved on the next move).
    void setCharacterCenter(CharacterId id, const Vec3& center);
    void setCharacterRadius(CharacterId id, float radius);
    /// True when a capsule of `newHeight` standing on the current capsule's bottom would
    /// be free of solids (use before leaving a crouch).
    bool canStandUp(CharacterId id, float newHeight);
    /// Colliders touched during the last move, in order.
    std::span<const CharacterHit> characterHits(CharacterId id) const;
    /// The capsule's collider id: for ignore pairs, layers and trigger events.
    ColliderId characterCollider(CharacterId id) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
