#pragma once
/// Plain value types of the physics world: ids, definitions, hits and events.
/// Nothing here depends on the physics library, so game code can include it freely.
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace eng {

/// Generational handle: `index` names a slot, `generation` tells a live object from a
/// destroyed one that used the same slot. A default-constructed id is never valid.
template <class Tag>
struct PhysicsId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = null id; live objects start at 1
    bool isNull() const { return generation == 0; }
    explicit operator bool() const { return generation != 0; }
    bool operator==(const PhysicsId&) const = default;
};

struct BodyTag {};
struct ColliderTag {};
struct JointTag {};
struct CharacterTag {};
using BodyId = PhysicsId<BodyTag>;
using ColliderId = PhysicsId<ColliderTag>;
using JointId = PhysicsId<JointTag>;
using CharacterId = PhysicsId<CharacterTag>;

inline constexpr int kPhysicsLayerCount = 32;
/// Layer masks are int32: bit L set means layer L is included, so -1 is every layer and
/// ~(1 << 8) == -257 is every layer but 8.
inline constexpr int32_t kAllLayers = -1;

enum class BodyType : uint8_t { Static, Dynamic, Kinematic };

struct BodyDef {
    BodyType type = BodyType::Dynamic;
    Vec3 position{0.0f};
    Quat rotation = identityQuat();
    float mass = 1.0f;
    /// Fraction of linear / angular velocity lost per second (0..1, clamped).
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    uint64_t userData = 0;
};

/// Surface response. Two touching colliders use the average of their values.
struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

struct ColliderDef {
    ShapeType shape = ShapeType::Box;
    Vec3 halfExtents{0.5f};  // box
    float radius = 0.5f;     // sphere, capsule
    float height = 2.0f;     // capsule: full height including both caps, along local Y
    /// Triangle mesh (shape == Mesh): three indices per triangle. Static only unless
    /// `convex` is set, which uses the convex hull of the vertices instead.
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    bool convex = false;
    /// Pose within the body, or the world pose when the collider has no body.
    Vec3 localPosition{0.0f};
    Quat localRotation = identityQuat();
    /// Baked into the shape at creation (sphere uses the largest component, capsule
    /// radius the largest of x/z and height y).
    Vec3 scale{1.0f};
    bool isTrigger = false;
    int layer = 0;  // 0..31
    bool enabled = true;
    uint64_t userData = 0;
    PhysicsMaterial material;
};

enum class QueryTriggers : uint8_t { Hit, Ignore };

struct RaycastHit {
    ColliderId collider;
    BodyId body;  // null for standalone colliders and character capsules
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    uint64_t userData = 0;  // the collider's user data
};

enum class ContactPhase : uint8_t { Enter, Stay, Leave };

struct TriggerEvent {
    ContactPhase phase = ContactPhase::Enter;
    ColliderId trigger;
    ColliderId other;
};

struct CollisionEvent {
    ContactPhase phase = ContactPhase::Enter;
    ColliderId a;
    ColliderId b;
    /// Deepest contact point of the pair; normal points from b towards a. Leave events
    /// repeat the last values seen while touching.
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

struct HingeDef {
    BodyId bodyA;
    BodyId bodyB;                 // null: hinged to the world
    Vec3 anchor{0.0f};            // world space, at creation
    Vec3 axis{0.0f, 1.0f, 0.0f};  // world space, at creation
    bool useLimits = false;
    float lowerDegrees = -90.0f;
    float upperDegrees = 90.0f;
    bool useMotor = false;
    float motorTargetVelocity = 0.0f;  // degrees per second
    float motorMaxForce = 0.0f;
    bool collideConnected = false;
};

struct CharacterDef {
    /// `position` is the controller's origin; the capsule centre is position + center.
    Vec3 position{0.0f};
    float radius = 0.5f;
    float height = 2.0f;  // full height including both caps
    Vec3 center{0.0f};
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.01f;
    int layer = 0;
    uint64_t userData = 0;
};

/// Result bits of CharacterController moves.
enum CharacterFlags : uint32_t {
    kCharacterNone = 0,
    kCharacterSides = 1u << 0,
    kCharacterAbove = 1u << 1,
    kCharacterBelow = 1u << 2,
};

struct CharacterHit {
    ColliderId collider;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 moveDirection{0.0f};
    float moveLength = 0.0f;
};

}  // namespace eng
