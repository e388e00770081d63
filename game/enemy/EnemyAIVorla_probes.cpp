// Her two probes, cast every physics step while the player is free: a short ray ahead that finds
// doors and the wardrobe in her way, and a ray down that tells the stairs from the floor and
// gravel from boards.
//
// She opens a door by playing the door's own clip on the door's animation player; the door's
// controller notices the clip and moves the door, its tag and its obstacle. A moving door is
// tagged "Untagged", so she never acts on it twice.
#include <optional>
#include <string>

#include "core/MyHelper.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/VorlaFootstep.h"
#include "engine/physics.h"

using namespace eng;

namespace {
constexpr float kDoorRayLength = 3;
constexpr float kFloorRayLength = 5;
constexpr float kDoorPause = 2;      // seconds before she opens a closed door
constexpr float kLockedRattle = 2;   // a locked door is rattled up to here
constexpr float kLockedOpen = 4;     // and tried from here on
constexpr float kLockedGiveUp = 10;  // then she walks elsewhere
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

void EnemyAIVorla::doorProbe() {
    if (!doorRay) return;
    const float dt = deltaTime();
    const Vec3 forward = doorRay->rotation() * Vec3(0, 0, 1);
    const std::optional<RayHit> hit = engine().module<PhysicsModule>()->raycast(doorRay->position(), forward, kDoorRayLength);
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
