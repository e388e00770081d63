// Her two probes, cast every physics step while the player is free: a short ray ahead that finds
// doors and the wardrobe in her way, and a ray down that tells the stairs from the floor and
// gravel from boards.
//
// She opens a door by playing the door's own clip on the door's animation player; the door's
// controller notices the clip and moves the door, its tag and its obstacle. A moving door is
// tagged "Untagged", so she never acts on it twice.
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/MyHelper.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/VorlaFootstep.h"
#include "engine/navigation.h"
#include "engine/physics.h"

using namespace eng;

namespace {
constexpr float kDoorRayLength = 3;
constexpr float kFloorRayLength = 5;
constexpr float kDoorPause = 2;      // seconds before she opens a closed door
constexpr float kLockedRattle = 2;   // a locked door is rattled up to here
constexpr float kLockedOpen = 4;     // and tried from here on
constexpr float kLockedGiveUp = 10;  // then she walks elsewhere
// Walking along a shut door, she can be held by its obstacle before she faces it: her ray ahead
// runs beside the leaf. While she makes no headway on a path she looks along it and to either
// side too.
constexpr float kPinnedSpeed = 0.1f;  // m/s: slower than this on a path, she is held
constexpr float kSideRayLength = 1.5f;
constexpr float kSideRayDegrees[] = {45, -45, 90, -90, 135, -135};

bool shutDoorTag(const std::string& tag) {
    return tag == "innerdoorClosed" || tag == "smalldoorClosed" || tag == "innerdoorLocked" || tag == "bastudoorLocked";
}
}  // namespace

void EnemyAIVorla::halt() {
    if (seePlayer) return;
    if (playerHaveTeddy || playerStartCar)
        crossFade("idle");
    else
        setAgentSpeed(0);
}

void EnemyAIVorla::resume() {
    if (vorlaIsFollow) {
        setAgentSpeed(vorlasVarSpeed);
        crossFadeIdleOrWalk();
        setWalkClipSpeed(vorlasAnimSpeed);
    } else {
        setAgentSpeed(kPatrolSpeed);
        crossFadeIdleOrWalk();
        setWalkClipSpeed(kPatrolClipSpeed);
    }
}

void EnemyAIVorla::clearDoorFlags() {
    // A door that held her has gone from her way (opened by someone else, or opening): she walks
    // on instead of standing at speed 0 until the next re-target. A search or a trap drop keeps
    // her standing by itself.
    const bool wasHeld = vorlaSeeDoor || vorlaSeeLockedDoor;
    vorlaSeeDoor = vorlaSeeLockedDoor = stopSeeLockedDoor = false;
    if (wasHeld && !disabled() && !VorlaSearching && !droppingBeartrap) resume();
}

bool EnemyAIVorla::pinned() const {
    // Held in place while she means to walk on (a search or a trap drop stands her still on
    // purpose; a door she halted for keeps her path and her zero speed).
    if (!navComponent || VorlaSearching || droppingBeartrap || !navComponent->hasPath()) return false;
    if (navComponent->remainingDistance() <= navComponent->stoppingDistance + 0.5f) return false;
    const Vec3 v = navComponent->velocity();
    return glm::dot(v, v) < kPinnedSpeed * kPinnedSpeed;
}

void EnemyAIVorla::doorProbe() {
    if (!doorRay) return;
    const float dt = deltaTime();
    PhysicsModule* physics = engine().module<PhysicsModule>();
    const Vec3 forward = doorRay->rotation() * Vec3(0, 0, 1);
    std::optional<RayHit> hit = physics->raycast(doorRay->position(), forward, kDoorRayLength);
    if ((!hit || !hit->object || !shutDoorTag(hit->object->tag())) && pinned()) {
        // Look along her path instead, toward its next corner, and to either side.
        std::vector<Vec3> directions;
        if (NavModule* nav = engine().module<NavModule>(); nav && navComponent->destination()) {
            const Vec3 at = object().position();
            for (const Vec3& c : nav->findPath(at, *navComponent->destination()).corners) {
                Vec3 d = c - at;
                d.y = 0;
                if (glm::length(d) > 0.1f) {
                    directions.push_back(glm::normalize(d));
                    break;
                }
            }
        }
        for (float deg : kSideRayDegrees)
            directions.push_back(glm::angleAxis(glm::radians(deg), Vec3(0, 1, 0)) * forward);
        for (size_t i = 0; i < directions.size(); ++i) {
            const float length =
                i == 0 && directions.size() > std::size(kSideRayDegrees) ? kDoorRayLength : kSideRayLength;
            const std::optional<RayHit> sideHit = physics->raycast(doorRay->position(), directions[i], length);
            if (sideHit && sideHit->object && shutDoorTag(sideHit->object->tag())) {
                hit = sideHit;
                break;
            }
        }
    }
    if (!hit || !hit->object) {
        clearDoorFlags();
        if (!disabled() && !standing()) crossFade("Walk");
        return;
    }
    if (disabled()) return;
    SceneObject* door = hit->object;
    const std::string& tag = door->tag();

    if (tag == "innerdoorClosed" || tag == "smalldoorClosed") {
        vorlaSeeDoor = true;
        halt();
        seeClosedDoorTimer += dt;
        if (standing()) crossFade("idle");
        if (seeClosedDoorTimer >= kDoorPause) {
            MyHelper::PlayAnim(door, tag == "innerdoorClosed" ? "InnerdoorOpen" : "SmallDoorOpen");
            resume();
            seeClosedDoorTimer = 0;
        }
    } else if (tag == "innerdoorLocked") {
        if (stopSeeLockedDoor) return;
        vorlaSeeLockedDoor = true;
        seeClosedDoorTimer += dt;
        halt();
        if (standing()) {
            crossFade("idle");
            setAgentSpeed(0);
        }
        if (seeClosedDoorTimer <= kLockedRattle) MyHelper::PlayAnim(door, "InnerdoorLocked");
        if (seeClosedDoorTimer >= kLockedOpen) {
            MyHelper::PlayAnim(door, "InnerdoorOpen");
            resume();
        }
        if (seeClosedDoorTimer >= kLockedGiveUp) {
            vorlaSeeLockedDoor = false;
            stopSeeLockedDoor = true;
            seeClosedDoorTimer = 0;
            vorlaHearObject = vorlaHearPlayer = false;
            drawWaypoint();
            newNav();
        }
    } else if (tag == "bastudoorLocked") {
        if (stopSeeLockedDoor) return;
        vorlaSeeLockedDoor = true;
        seeClosedDoorTimer += dt;
        if (!seePlayer) {
            crossFade("idle");
            setAgentSpeed(0);
        }
        if (standing()) crossFade("idle");
        if (seeClosedDoorTimer >= kLockedOpen) resume();
        if (seeClosedDoorTimer >= kLockedGiveUp) {
            vorlaSeeLockedDoor = false;
            seeClosedDoorTimer = 0;
            vorlaHearObject = vorlaHearPlayer = false;
            drawWaypoint();
            newNav();
        }
    } else if (tag == "garde1Closed") {
        // The wardrobe: opened only when she hunts a player she no longer sees who hides inside.
        vorlaSeeDoor = true;
        if (!vorlaIsFollow) return;
        if (seePlayer) {
            seePlayerTimer = false;
            timerSee = safeTimer = 0;
            return;
        }
        if (playerHiding) {
            setAgentSpeed(0);
            seeClosedDoorTimer += dt;
            if (standing()) crossFade("idle");
            if (seeClosedDoorTimer >= kDoorPause) {
                MyHelper::PlayAnim(door, "Garde1Open");
                resume();
                seeClosedDoorTimer = 0;
            }
        }
        seePlayerTimer = true;
    } else if (tag == "Untagged") {
        clearDoorFlags();
        if (!standing()) crossFade("Walk");
    }
    // Any other tag (an open door, the player, furniture): the door flags keep their values.
}

void EnemyAIVorla::floorProbe() {
    if (!checkGround) return;
    const std::optional<RayHit> hit =
        engine().module<PhysicsModule>()->raycast(checkGround->position(), Vec3(0, -1, 0), kFloorRayLength);
    if (!hit || !hit->object) return;
    VorlaFootstep* steps = animationHolder ? animationHolder->getComponent<VorlaFootstep>() : nullptr;
    const std::string& name = hit->object->name();
    if (name == "StairColliderC") {
        if (!seeStairs) {
            seeStairs = true;
            attackDistance = 4.5f;
        }
    } else if (name == "Golv" && seeStairs) {
        seeStairs = false;
        attackDistance = 4;
        if (steps) steps->walkGrus = false;
    }
    const std::string& tag = hit->object->tag();
    if (steps && tag == "grus") steps->walkGrus = true;
    if (steps && tag == "golv") steps->walkGrus = false;
}
