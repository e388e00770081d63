/*
 * Runs an enemy that patrols waypoints, walks to noises, hunts the player and grabs him at close
 * range. The physics step drives it: it sends the agent to the target, then settles sight, giving
 * up, searching, the grab, hearing and hiding places in that order, so a later rule can overwrite
 * the speed or target an earlier one chose. The rules pass state on through shared flags and
 * timers, some of which other components write, such as the sauna volume. Slow acts, such as
 * dropping a trap, run as routines beside the step. startUp must come first, because the step does
 * nothing without the agent it looks up.
 */
#include "enemy/EnemyAIVorla.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "audio/music_faders.h"
#include "core/MyHelper.h"
#include "core/difficulty.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "enemy/BastuTrigger.h"
#include "enemy/EnemyEye.h"
#include "enemy/VorlaSounds.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "player/playerCrawl.h"
#include "run/furnitureControlls.h"
#include "run/playerCaught.h"

using namespace eng;

namespace {
constexpr float kStandingEpsilon = 9.99999944e-11f;
constexpr float kSmallestTurn = 1e-4f;  // radians; anything less is already facing
constexpr Color kTeddyEyes{0.2264151f, 0, 0, 1};
constexpr Color kGreyEyes{0.5882353f, 0.5882353f, 0.5882353f, 1};
constexpr const char* kMarker = "TempNavObjects(Clone)";
constexpr const char* kPlayerMarker = "TempNav(Clone)";
constexpr const char* kPlayerMarkerOld = "TempNav(Clone)Old";
// Storeys are 3.6 m apart: a target more than half a storey above or below her is on another
// floor, however close it is in a straight line.
constexpr float kHalfStorey = 1.8f;

void setEyeColour(SceneObject* eyes, const Color& c) {
    if (!eyes) return;
    if (auto* r = eyes->getComponent<MeshRenderer>(); r && r->materialCount() > 0) r->material(0).color = c;
}

// A noise in the sauna counts as reached only from inside it. The sauna is a small room walled in
// beside the storage room and the cellar hall: 5 m from a noise at its far end she would stop on
// the far side of its wall, or in the cellar hall short of the doorway, and never go in, and a
// player could not call her in to shut her in. (Elsewhere a noise counts within 5 m, as it is.)
bool noiseInTheSaunaFromOutside(Engine& e, const Vec3& noise, bool vorlaInBastu) {
    if (vorlaInBastu) return false;
    auto* physics = e.module<PhysicsModule>();
    // Without the physics module the sauna exception is dropped and the plain 5 m rule decides.
    if (!physics) return false;
    // The 5 cm sphere stands for the noise point itself. Only a trigger volume that carries a
    // BastuTrigger marks the sauna, so a solid wall or another trigger at that point does not
    // count.
    for (Collider* c : physics->overlapSphere(noise, 0.05f))
        if (c->isTrigger && c->object().getComponent<BastuTrigger>()) return true;
    return false;
}
}  // namespace

void EnemyAIVorla::describe(Fields& f) {
    f.field("vorlaEye", vorlaEye);
    f.field("vorlaLock", vorlaLock);
    f.field("bedtargetTemp1", bedtargetTemp1);
    f.field("bedtargetTemp2", bedtargetTemp2);
    f.field("bedtargetTemp3", bedtargetTemp3);
    f.field("coffintargetTemp4", coffintargetTemp4);
    f.field("coffintargetTempBY", coffintargetTempBY);
    f.field("cartargetTemp", cartargetTemp);
    f.field("bedCam1", bedCam1);
    f.field("bedCam2", bedCam2);
    f.field("bedCam3", bedCam3);
    f.field("coffinHead1", coffinHead1);
    f.field("coffinHead2", coffinHead2);
    f.field("carHead", carHead);
    f.field("bastuDoor", bastuDoor);
    f.field("bastuDoorCarv", bastuDoorCarv);
    f.field("bastuBom", bastuBom);
    f.field("player", player);
    // A separate field from player, which differs only in case: startUp looks up player, while
    // grabLineClear reads Player.
    f.field("Player", Player);
    f.field("playerPos", playerPos);
    f.field("navComponent", navComponent);
    // Name and slot come from the same index, so they cannot drift apart. The dereference holds
    // because navAt gives null only outside 1..16.
    for (int k = 1; k <= 16; ++k) f.field("nav" + std::to_string(k), *navAt(k));
    f.field("animationHolder", animationHolder);
    f.field("animH", animH);
    f.field("doorRay", doorRay);
    f.field("checkGround", checkGround);
    f.field("gameController", gameController);
    f.field("playerHukaKnapp", playerHukaKnapp);
    f.field("playerHukaKnappParent", playerHukaKnappParent);
    f.field("optionButton", optionButton);
    f.field("allBedButtons", allBedButtons);
    f.field("startCarButton", startCarButton);
    f.field("forwardButton", forwardButton);
    f.field("reverseButton", reverseButton);
    f.field("PlayerCoffinPos", PlayerCoffinPos);
    f.field("PlayerCoffinBYPos", PlayerCoffinBYPos);
    f.field("PlayerCarPos", PlayerCarPos);
    f.field("coffinLock", coffinLock);
    f.field("coffinLockBY", coffinLockBY);
    f.field("Spider", Spider);
    f.field("bearTrap", bearTrap);
    f.field("bearTrapOrganic", bearTrapOrganic);
    f.field("bearTrapSP", bearTrapSP);
    f.field("soundHolder1", soundHolder1);
    f.field("soundHolder2", soundHolder2);
    f.field("soundHolder3", soundHolder3);
    f.field("playerSounds", playerSounds);
    f.field("vorlaSounds", vorlaSounds);
    f.field("vorlaRagdoll", vorlaRagdoll);
    f.field("vorlaForceRagdoll", vorlaForceRagdoll);
    f.field("vorlaDisaper", vorlaDisaper);
    f.field("vorlaGoneNormalText1", vorlaGoneNormalText1);
    f.field("vorlaGoneEasyText1", vorlaGoneEasyText1);
    f.field("vorlaGoneHardText1", vorlaGoneHardText1);
    f.field("vorlaGoneExtremeText1", vorlaGoneExtremeText1);
    f.field("vorlaGoneEasyShotText", vorlaGoneEasyShotText);
    f.field("vorlaGoneNormalShotText", vorlaGoneNormalShotText);
    f.field("vorlaGoneHardShotText", vorlaGoneHardShotText);
    f.field("vorlaGoneExtremeShotText", vorlaGoneExtremeShotText);
    f.field("vorlaEyeColor", vorlaEyeColor);
    f.field("teddyMusicHolder", teddyMusicHolder);
    f.field("VorlaHuntMusicHolder", VorlaHuntMusicHolder);
    f.field("engineOnSound", engineOnSound);
    f.field("engineOffSound", engineOffSound);
    f.field("engineStartSound", engineStartSound);
    f.field("ObjectHolder", ObjectHolder);
    f.field("vorlaCloseTrigger", vorlaCloseTrigger);
    f.field("speed", speed);
    f.field("attackDistance", attackDistance);

    f.field("target", target);
    f.field("number", number);
    f.field("vorlasVarSpeed", vorlasVarSpeed);
    f.field("vorlasAnimSpeed", vorlasAnimSpeed);
    f.field("distanceWaypoint", distanceWaypoint);
    f.field("distance", distance);
    f.field("waypointStop", waypointStop);
    f.field("waypointStart", waypointStart);
    f.field("timer", timer);
    f.field("safeTimer", safeTimer);
    f.field("resetSafeTimer", resetSafeTimer);
    f.field("droppingBeartrap", droppingBeartrap);
    f.field("NPoints", NPoints);

    f.field("seePlayer", seePlayer);
    f.field("seePlayerTimer", seePlayerTimer);
    f.field("timerSee", timerSee);
    f.field("huntPlayer", huntPlayer);
    f.field("vorlaIsFollow", vorlaIsFollow);
    f.field("playerNearVorla", playerNearVorla);
    f.field("VorlaGonnaSmack", VorlaGonnaSmack);
    f.field("vorlaHearPlayer", vorlaHearPlayer);
    f.field("vorlaHearObject", vorlaHearObject);
    f.field("startTimerSearch", startTimerSearch);
    f.field("VorlaSearching", VorlaSearching);
    f.field("timerSearch", timerSearch);
    f.field("stopWalk", stopWalk);
    f.field("attackingPlayer", attackingPlayer);
    f.field("VorlaSearch", VorlaSearch);

    f.field("playerInPrison", playerInPrison);
    f.field("prisondoorClosed", prisondoorClosed);
    f.field("playerHaveTeddy", playerHaveTeddy);
    f.field("spiderIsDead", spiderIsDead);
    f.field("playerStartCar", playerStartCar);
    f.field("vorlaEyeColorTimerOn", vorlaEyeColorTimerOn);
    f.field("vorlaEyeColorTimer", vorlaEyeColorTimer);

    f.field("seeClosedDoorTimer", seeClosedDoorTimer);
    f.field("vorlaSeeDoor", vorlaSeeDoor);
    f.field("vorlaSeeLockedDoor", vorlaSeeLockedDoor);
    f.field("stopSeeLockedDoor", stopSeeLockedDoor);
    f.field("seeStairs", seeStairs);

    f.field("hidingUnderBed1", hidingUnderBed1);
    f.field("hidingUnderBed2", hidingUnderBed2);
    f.field("hidingUnderBed3", hidingUnderBed3);
    f.field("hidingInCoffin4", hidingInCoffin4);
    f.field("hidingInCoffinBY", hidingInCoffinBY);
    f.field("hidingInCar", hidingInCar);
    f.field("playerHiding", playerHiding);
    f.field("playerInHole", playerInHole);
    f.field("playerHidingUnderBed", playerHidingUnderBed);
    f.field("playerHidingInCoffin", playerHidingInCoffin);
    f.field("playerHidingInCoffinBackyard", playerHidingInCoffinBackyard);
    f.field("playerHidingInCar", playerHidingInCar);
    f.field("vorlaStandBesideCar", vorlaStandBesideCar);
    f.field("vorlaLookUnderBed", vorlaLookUnderBed);
    f.field("timerBed", timerBed);
    f.field("soundPlaying", soundPlaying);

    f.field("playerGetCaught", playerGetCaught);
    f.field("playerFallDeath", playerFallDeath);
    f.field("dontHitPlayer", dontHitPlayer);
    f.field("playerCaughtLastTime", playerCaughtLastTime);

    f.field("hitByArrow", hitByArrow);
    f.field("hitByGun", hitByGun);
    f.field("hitByCar", hitByCar);
    f.field("hitByPepper", hitByPepper);
    f.field("hitByPepperStart", hitByPepperStart);
    f.field("bastuKilled", bastuKilled);
    f.field("ragdollSpawn", ragdollSpawn);
    f.field("blindTimer", blindTimer);
    f.field("vorlaPepperReact", vorlaPepperReact);
    f.field("vorlaInBastu", vorlaInBastu);
    f.field("bastuswitchOn", bastuswitchOn);
    f.field("bastuBomNere", bastuBomNere);
    f.field("bastuTimeOff", bastuTimeOff);
    f.field("bastuTimer", bastuTimer);
    f.field("bastuDoorTimer", bastuDoorTimer);
    f.field("StartbastuSafeTimer", StartbastuSafeTimer);
    f.field("bastuSafeTimer", bastuSafeTimer);

    f.op("dropBearTrap", &EnemyAIVorla::dropBearTrap);
    f.op("VorlaDecisions", &EnemyAIVorla::VorlaDecisions);
    f.op("facePlayer", &EnemyAIVorla::facePlayer);
    f.op("facePlayerBed", &EnemyAIVorla::facePlayerBed);
    f.op("Playercaught", &EnemyAIVorla::Playercaught);
    f.op("followPlayer", &EnemyAIVorla::followPlayer);
    f.op("newNav", &EnemyAIVorla::newNav);
    f.op("cleaning", &EnemyAIVorla::cleaning);
    f.op("vorlaHitByPepper", &EnemyAIVorla::vorlaHitByPepper);
    f.op("pepperAnimDone", &EnemyAIVorla::pepperAnimDone);
    f.op("vorlaHitByArrow", &EnemyAIVorla::vorlaHitByArrow);
    f.op("vorlaHitByCar", &EnemyAIVorla::vorlaHitByCar);
    f.op("vorlaHitByGun", &EnemyAIVorla::vorlaHitByGun);
    f.looksUp("Player", "player");
    f.looksUp("Main Camera", "playerPos");
    // These repeat the names startUp builds as "Nav" + k, so renaming a waypoint in the scene
    // means changing both places.
    for (const char* nav : {"Nav1", "Nav2", "Nav3", "Nav4", "Nav5", "Nav6", "Nav7", "Nav8", "Nav9", "Nav10", "Nav11",
                            "Nav12", "Nav13", "Nav14", "Nav15", "Nav16"})
        f.looksUp(nav);
    f.optional("target");  // where she is heading, set as she goes
    f.looksUpTag("noiseobject", "NPoints");
    // Her probes: the doors she opens or waits at, the stairs and floor under her, the gravel.
    for (const char* tag : {"innerdoorClosed", "smalldoorClosed", "innerdoorLocked", "garde1Closed", "grus", "golv"})
        f.looksUpTag(tag);
    f.looksUp("StairColliderC");
    f.looksUp("Golv");
}

// --- small helpers ---------------------------------------------------------------------------

EnemyAIVorla::Obj* EnemyAIVorla::navAt(int k) {
    // The order of this table is the numbering: entry k - 1 is waypoint k, so the entries must
    // stay sorted.
    Obj* all[] = {&nav1, &nav2,  &nav3,  &nav4,  &nav5,  &nav6,  &nav7,  &nav8,
                  &nav9, &nav10, &nav11, &nav12, &nav13, &nav14, &nav15, &nav16};
    return k >= 1 && k <= 16 ? all[k - 1] : nullptr;
}

// The first number is the agent's chase speed, the second the speed of the "Walk" clip during a
// chase; the middle tier gives 4.3 and 2. A level without rules gives 0 for both.
std::pair<float, float> EnemyAIVorla::chaseSpeeds(int diffData) {
    const difficulty::Rules* r = difficulty::forEnemy(diffData);
    if (!r) return {0.0f, 0.0f};
    switch (r->enemySpeed) {
        case difficulty::Tier::Low: return {3.0f, 1.5f};
        case difficulty::Tier::Middle: return {4.3f, 2.0f};
        case difficulty::Tier::High: return {5.0f, 2.7f};
        case difficulty::Tier::Highest: return {7.0f, 3.3f};
    }
    return {0.0f, 0.0f};
}

bool EnemyAIVorla::standing() const {
    // A missing agent counts as standing, so crossFadeIdleOrWalk then picks "idle".
    if (!navComponent) return true;
    const Vec3 v = navComponent->velocity();
    return glm::dot(v, v) < kStandingEpsilon;
}

bool EnemyAIVorla::practice() const {
    // The level on which she neither hunts without seeing, nor drops traps, nor probes doors.
    const difficulty::Rules* r = difficulty::of(storedInt(engine(), keys::DiffData));
    // A stored level without rules is not practice, so the hunting, trap and door rules stay on
    // for it.
    return r && !r->enemyHunts;
}

bool EnemyAIVorla::nightmare() const { return storedInt(engine(), keys::NightMareOnOff) == 1; }

bool EnemyAIVorla::grabLineClear() {
    // Her sight may still say yes from an earlier look; she grabs only a player she can reach
    // along an open line from her eye to his eyes, never round a door edge or through a wall.
    constexpr int kSightMask = -1025;  // what her eye sees: every layer but 10
    // With one of these references missing the line cannot be tested, and the grab rests on its
    // other conditions alone.
    if (!vorlaEye || !playerPos || !Player) return true;
    return EnemyEye::lineClear(engine(), vorlaEye->position(), playerPos->position(), &object(), *Player, kSightMask);
}

// The number is later halved and rounded up, so two neighbouring draws share one waypoint: 7 and 8
// both lead to Nav4.
void EnemyAIVorla::drawWaypoint() { number = static_cast<float>(engine().random().randomInt(1, 32)); }

void EnemyAIVorla::setAgentSpeed(float v) {
    if (navComponent) navComponent->speed = v;
}

void EnemyAIVorla::setWalkClipSpeed(float v) {
    if (ClipState* s = MyHelper::AnimState(animH.get(), "Walk")) s->speed = v;
}

void EnemyAIVorla::crossFade(const char* clip) { MyHelper::CrossFade(animH.get(), clip); }

void EnemyAIVorla::crossFadeIdleOrWalk() { crossFade(standing() ? "idle" : "Walk"); }

void EnemyAIVorla::turnToward(const Vec3& direction) {
    // Her forward turns toward the direction by at most speed × frame time radians. She is kept
    // upright, so the turn is about the vertical. Writing her pose re-seats her navigation agent
    // (and drops its path), so her rotation is written only when it really changes.
    const Vec3 flat(direction.x, 0, direction.z);
    // A direction that is zero or points straight up or down has no heading, and normalising it
    // would divide by zero.
    if (glm::dot(flat, flat) < 1e-10f) return;
    const Vec3 to = glm::normalize(flat);
    Vec3 fwd = object().rotation() * Vec3(0, 0, 1);
    fwd.y = 0;
    if (glm::dot(fwd, fwd) < 1e-10f) fwd = to;
    fwd = glm::normalize(fwd);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
    // clamp prevents that.
    const float angle = std::acos(std::clamp(glm::dot(fwd, to), -1.0f, 1.0f));
    if (angle < kSmallestTurn) return;
    // Here speed is a turning rate in radians per second, not a walking speed. At 5 and a step of
    // 0.02 s she turns 0.1 radians, so a quarter turn (1.57) takes 16 steps.
    const float maxAngle = speed * deltaTime();
    Vec3 result = to;
    if (angle > maxAngle) {
        // The sign of the vertical part of the cross product tells which way round is shorter.
        // Facing +Z with the goal at +X it is positive, and a positive turn about the vertical
        // carries +Z toward +X.
        const float side = glm::cross(fwd, to).y >= 0 ? 1.0f : -1.0f;
        result = glm::angleAxis(side * maxAngle, Vec3(0, 1, 0)) * fwd;
    }
    object().setRotation(lookRotation(result));
}

void EnemyAIVorla::setHuntFade(bool on) {
    // Outside nightmare mode this does nothing, so the hunt rules can call it without testing the
    // mode themselves.
    if (!nightmare() || !VorlaHuntMusicHolder) return;
    if (auto* fade = VorlaHuntMusicHolder->getComponent<fadeUpDownVorlaHunt>()) fade->startFade = on;
}

// --- start-up --------------------------------------------------------------------------------

void EnemyAIVorla::start() { startUp(); }

void EnemyAIVorla::startUp() {
    Engine& e = engine();
    waypointStart = true;
    hitByArrow = hitByGun = hitByCar = hitByPepper = hitByPepperStart = false;
    vorlaPepperReact = VorlaGonnaSmack = bastuKilled = vorlaStandBesideCar = playerInPrison = false;
    if (vorlaLock) vorlaLock->setActive(false);

    drawWaypoint();
    // The draw above has to come first, since the name is made from number: 9 halves to 4.5 and
    // rounds up to Nav5. The look-up goes by name because nav1 to nav16 are filled only further
    // down.
    target = e.find("Nav" + std::to_string(static_cast<int>(std::ceil(number / 2))));

    navComponent = getComponent<NavAgent>();
    player = e.find("Player");
    playerPos = e.find("Main Camera");
    for (int k = 1; k <= 16; ++k) *navAt(k) = e.find("Nav" + std::to_string(k));

    setAgentSpeed(kPatrolSpeed);
    // The chase speeds are fixed here from the stored level. A level changed later does not reach
    // them until startUp runs again, whereas practice() reads the setting at every call.
    const auto [chase, clip] = chaseSpeeds(storedInt(e, keys::DiffData));
    vorlasVarSpeed = chase;
    vorlasAnimSpeed = clip;
    if (animationHolder) animH = animationHolder->getComponent<ClipPlayer>();
}

// --- the physics step ------------------------------------------------------------------------

void EnemyAIVorla::fixedUpdate() {
    if (!navComponent) return;  // a broken scene: without her agent she decides nothing
    const float dt = deltaTime();

    // 1. The teddy alarm.
    if (!practice()) teddyAlarm();

    // 2. Upright, and the two distances.
    if (!disabled()) {
        Quat q = object().rotation();
        if (q.x != 0) {  // written only when she leans: a pose write re-seats her agent
            q.x = 0;
            object().setRotation(q);
        }
        if (target) distanceWaypoint = glm::distance(object().position(), target->position());
        // Measured from her eye to the camera, not between their feet; the grab and VorlaDecisions
        // both use this length. Both distances keep their last value while she is disabled.
        if (vorlaEye && playerPos) distance = glm::distance(vorlaEye->position(), playerPos->position());
    }

    // 3. A deadly fall: she stands.
    if (playerGetCaught && playerFallDeath) {
        setAgentSpeed(0);
        crossFade("idle");
    }

    // 4. Walking, waiting, hunting and searching.
    if (!playerGetCaught) {
        // 4.1 A lost target (a removed marker) becomes the first waypoint.
        if (!disabled() && !target) target = nav1;

        // 4.2 The 80-second re-target.
        if (!vorlaIsFollow && !vorlaLookUnderBed && !disabled()) {
            // A hunt, a new waypoint and giving up all put this back to 0, so it comes due only
            // after 80 s without any of them. If she is heading for the player's own object then,
            // the count just starts over.
            safeTimer += dt;
            if (safeTimer >= 80) {
                safeTimer = 0;
                if (!(target && target->name() == "Player")) {
                    // Cleared before newNav, which removes only those markers whose hearing flag
                    // is off.
                    vorlaHearObject = vorlaHearPlayer = false;
                    drawWaypoint();
                    newNav();
                }
            }
        }

        // 4.3 The start of a knock-out.
        if (hitByArrow || hitByGun || hitByCar) knockOutStart();

        // 4.4 Walk and stop clips.
        const bool isStanding = standing();
        if (isStanding && !disabled() && !vorlaLookUnderBed) {
            // stopWalk records that this halt has been dealt with, so the standing clip is faded
            // in once per halt instead of at every step; moving again clears it.
            if (!stopWalk) {
                stopWalk = true;
                if (!attackingPlayer && !huntPlayer) {
                    if (vorlaHearObject || vorlaHearPlayer) {
                        if (!VorlaSearch) crossFade("Look");
                    } else {
                        crossFade("idle");
                    }
                }
            }
        } else if (!isStanding && !disabled() && !vorlaLookUnderBed) {
            stopWalk = false;
            if (vorlaIsFollow && seePlayer) {
                crossFade("Walk");
                setWalkClipSpeed(vorlasAnimSpeed);
                navComponent->stoppingDistance = 2;
            }
            if (!vorlaIsFollow && !vorlaSeeDoor && !vorlaSeeLockedDoor && !droppingBeartrap) {
                crossFade("Walk");
                setWalkClipSpeed(kPatrolClipSpeed);
                // On her way to a noise, step 6 can put the chase speed back later in the same
                // step, so this write has to stay ahead of it. The trap drop is kept out of this
                // branch because its speed of 0 would be undone here.
                setAgentSpeed(kPatrolSpeed);
            }
        }

        // 4.5 Destination and arrival.
        if (!disabled() && target && !vorlaLookUnderBed) {
            // Sent again at every step because the target may be the moving player, and because
            // several rules swap target without telling the agent.
            navComponent->setDestination(target->position());
            if (!seePlayer && !vorlaIsFollow && !VorlaSearching) {
                // A waypoint 4 m away in a straight line but 3.6 m higher is within 5 m, yet not
                // reached, since 3.6 exceeds half a storey.
                const bool sameStorey = std::abs(target->position().y - object().position().y) < kHalfStorey;
                const bool near =
                    distanceWaypoint < 5 && !(target->name() == kMarker &&
                                              noiseInTheSaunaFromOutside(engine(), target->position(), vorlaInBastu));
                // A closed prison door counts as an arrival at whatever distance the target is.
                if (prisondoorClosed || (near && sameStorey)) {
                    // waypointStart means armed for an arrival, waypointStop means waiting.
                    // Swapping them here makes the arrival count once, so the routine below is not
                    // started again at every step she stands there. She is armed again when the
                    // wait ends, or when she is out of reach and not waiting.
                    if (waypointStart && !waypointStop) {
                        waypointStop = true;
                        waypointStart = false;
                        timer = 0;
                        // Both kinds of marker lead to the search, whose startTimerSearch holds
                        // back the 10 s wait of step 4.6. Only an object's marker also schedules
                        // the clean-up.
                        if (target->name() == kMarker) {
                            startTimerSearch = VorlaSearching = true;
                            startRoutine(cleaning());
                        } else if (target->name() == kPlayerMarker) {
                            startTimerSearch = VorlaSearching = true;
                        }
                    }
                } else if (!waypointStop) {
                    waypointStart = true;
                }
            }
        }

        // 4.6 Waiting at the target.
        if (waypointStop && !disabled() && !startTimerSearch && !(vorlaHearObject && vorlaHearPlayer)) {
            timer += dt;
            if (timer >= 10 && !vorlaLookUnderBed) {
                waypointStop = false;
                waypointStart = true;
                timer = 0;
                // A chase that began during the wait keeps its target; only a patrol draws a new
                // one.
                if (!vorlaIsFollow) {
                    drawWaypoint();
                    if (!(vorlaHearObject && vorlaHearPlayer)) newNav();
                }
            }
        }

        // The order matters: sightAndHunt clears timerSee before givingUp adds to it, and the
        // flags givingUp sets are picked up by search in the same step.
        sightAndHunt();                // 4.7
        givingUp();                    // 4.8
        search();                      // 4.9
        if (!practice()) doorProbe();  // 4.10
        floorProbe();                  // 4.11
    }

    // 5. The grab.
    if (!disabled() && distance < attackDistance && seePlayer && !vorlaLookUnderBed && !playerHidingInCoffin &&
        !playerHidingInCoffinBackyard && !playerHidingInCar && !playerInHole && !playerGetCaught && grabLineClear()) {
        // Set before the routine starts. It shuts this branch and keeps steps 4, 6 and 7 from
        // moving or turning her, so one grab starts Playercaught once.
        playerGetCaught = true;
        attackingPlayer = true;
        startRoutine(Playercaught());
        if (playerPos) {
            const Vec3 d = playerPos->position() - object().position();
            // Without the length test, standing at the very same point would hand lookRotation a
            // zero direction.
            if (glm::dot(d, d) > 1e-10f) object().setRotation(lookRotation(d));
        }
    }

    // 6. Following, hearing and the hiding places.
    if (!disabled() && !playerGetCaught) {
        checkHidingPlace(dt);  // 6.1

        // 6.2 Heard the player.
        if (vorlaHearPlayer && !seePlayer && !vorlaIsFollow) {
            // Looked up at every step, since the marker can be replaced or destroyed. If there is
            // none, target is empty until step 4.1 makes it the first waypoint.
            target = engine().find(kPlayerMarker);
            if (!doorAhead() && !searchingStill()) setAgentSpeed(vorlasVarSpeed);
            setWalkClipSpeed(vorlasAnimSpeed);
            // Cleared ahead of 6.3, so when she has heard both, the player's marker wins over the
            // object's.
            vorlaHearObject = false;
            droppingBeartrap = false;
        }

        // 6.3 Heard an object: its marker, or the first waypoint when there is none.
        if (vorlaHearObject && !seePlayer && !vorlaIsFollow) {
            SceneObject* marker = engine().find(kMarker);
            target = marker ? Obj(marker) : nav1;
            if (!doorAhead() && !searchingStill()) setAgentSpeed(vorlasVarSpeed);
            setWalkClipSpeed(vorlasAnimSpeed);
            vorlaHearPlayer = false;
            droppingBeartrap = false;
            // This block runs at every step while the noise lasts. Without the latch safeTimer
            // would be held at 0 and the 80 s re-target could never come due.
            if (!resetSafeTimer) {
                resetSafeTimer = true;
                safeTimer = 0;
            }
        }

        // Has to come before VorlaDecisions, whose facePlayer turns her toward target: within 4 m
        // she then turns to the point beside the hiding place.
        hidingPlaceTargets();  // 6.4
        VorlaDecisions();      // 6.5
    }

    // 7. Facing the player inside her trigger volume.
    if (playerNearVorla && !playerGetCaught && !playerHiding && playerPos) {
        turnToward(playerPos->position() - object().position());
        // Out of her sight he is not kept at the chase's distance: held round a corner (in a trap)
        // she would stand there for good. She comes on until she sees him.
        if (!seePlayer && target == player && navComponent) navComponent->stoppingDistance = 0;
    }

    // 8. The sauna.
    if (vorlaInBastu) saunaStep(dt);
    // 9. Pepper blindness.
    if (hitByPepper) pepperStep(dt);
    // 10. The end of the pepper reaction.
    if (hitByPepperStart) pepperReactionEnd();

    // Kept last so that it judges the speed left over after all the rules above have written
    // theirs.
    walkOnAfterHalt();
}

void EnemyAIVorla::lateUpdate() {
    // Only a speed of 0 that is still there at this point counts as a halt; one set and raised
    // again in between leaves the agent's path alone.
    if (navComponent && navComponent->speed <= 0) agentHeld_ = true;
}

void EnemyAIVorla::walkOnAfterHalt() {
    // An agent held at speed 0 keeps its destination but not its way there: stopping and
    // resuming it plans the way again, as a speed given back should.
    if (!agentHeld_ || !navComponent || navComponent->speed <= 0) return;
    agentHeld_ = false;
    navComponent->setStopped(true);
    navComponent->setStopped(false);
}

void EnemyAIVorla::teddyAlarm() {
    if (playerHaveTeddy) {
        setEyeColour(vorlaEyeColor.get(), kTeddyEyes);
        vorlaEyeColorTimerOn = true;
        // Held at 0 while he has the teddy, so the 7 s run from the moment he no longer has it,
        // and taking it again starts them over.
        vorlaEyeColorTimer = 0;
        if (teddyMusicHolder)
            if (auto* fade = teddyMusicHolder->getComponent<fadeUpDownTeddyMusic>()) fade->startFade = true;
    } else if (vorlaEyeColorTimerOn) {
        vorlaEyeColorTimer += deltaTime();
        if (vorlaEyeColorTimer > 7) {
            vorlaEyeColorTimerOn = false;
            vorlaEyeColorTimer = 0;
            setEyeColour(vorlaEyeColor.get(), kGreyEyes);
            if (teddyMusicHolder)
                if (auto* fade = teddyMusicHolder->getComponent<fadeUpDownTeddyMusic>()) fade->startFade = false;
        }
    }
}

void EnemyAIVorla::huntCase() {
    vorlaHearObject = vorlaHearPlayer = false;
    // Cleared at every call, not just the first, so neither giving up nor the 80 s re-target can
    // come due while a reason to hunt lasts.
    timerSee = 0;
    safeTimer = 0;
    // huntPlayer is the latch for a hunt: the music and followPlayer start once, although this
    // method is called step after step.
    if (!huntPlayer) {
        huntPlayer = true;
        setHuntFade(true);
        if (!vorlaIsFollow) {
            vorlaIsFollow = true;
            followPlayer();
        }
    }
}

void EnemyAIVorla::sightAndHunt() {
    if (seePlayer) {
        if (!vorlaLookUnderBed && !disabled()) huntCase();
    } else if (playerHaveTeddy) {
        // She knows where the teddy is: she hunts without seeing.
        if (!practice() && !vorlaLookUnderBed && !disabled()) huntCase();
    } else if (playerStartCar) {
        // The running engine gives the player away.
        if (!practice() && !vorlaLookUnderBed && !disabled()) {
            huntCase();
            // Marking him as seen matters beyond the hunt itself: the grab and the hiding-place
            // targets both ask for seePlayer.
            seePlayer = true;
        }
    }
    if (vorlaIsFollow && !disabled()) {
        // The count toward giving up is switched on only during a chase. With the teddy in his
        // hands it still gets nowhere, because huntCase has just set timerSee back to 0.
        if (seePlayer) {
            seePlayerTimer = false;
            timerSee = safeTimer = 0;
        } else {
            seePlayerTimer = true;
        }
    }
}

void EnemyAIVorla::givingUp() {
    if (!seePlayerTimer || disabled()) return;
    timerSee += deltaTime();
    // After 6 s without sight the chase turns into a search of 8 s, so about 14 s pass between
    // losing him and walking a new patrol leg.
    if (timerSee >= 6) {
        seePlayerTimer = huntPlayer = vorlaIsFollow = false;
        setHuntFade(false);
        timerSee = safeTimer = 0;
        startTimerSearch = VorlaSearching = true;
    }
}

void EnemyAIVorla::search() {
    if (!startTimerSearch || vorlaLookUnderBed || disabled()) return;
    if (VorlaSearching) {
        // Written at every step of the search, because step 4.4 gives her the patrol speed for as
        // long as she is still moving.
        setAgentSpeed(0);
        if (standing() && !VorlaSearch) crossFade("Look");
    }
    timerSearch += deltaTime();
    if (timerSearch >= 8) {
        crossFadeIdleOrWalk();
        setWalkClipSpeed(kPatrolClipSpeed);
        // Cleared before newNav so that it removes the markers of the noise she has just searched
        // for.
        vorlaHearObject = vorlaHearPlayer = false;
        if (!vorlaIsFollow) {
            startTimerSearch = VorlaSearching = false;
            timerSearch = 0;
            if (!doorAhead()) setAgentSpeed(kPatrolSpeed);
            drawWaypoint();
            newNav();
            // The routine waits 10 s and then pauses for another before the trap appears, so it
            // lies there about 11 s after the search and somewhere along her next leg.
            if (!practice()) startRoutine(dropBearTrap());
            speak();
        }
    }
}

void EnemyAIVorla::speak() {
    if (!vorlaSounds) return;
    auto* voice = vorlaSounds->getComponent<VorlaSounds>();
    if (!voice) return;
    // Both flags are needed: a prisoner behind an open door gets the ordinary voice.
    if (playerInPrison && prisondoorClosed)
        voice->vorlaSkrattar();
    else
        voice->startVorlaSound();
}

void EnemyAIVorla::hidingPlaceTargets() {
    // Seen getting into a hiding place: she makes for the point beside it.
    if (!vorlaIsFollow || !seePlayer) return;
    if (playerHidingUnderBed) {
        // If several bed flags are on, the highest number wins; if none is, she keeps her present
        // target.
        if (hidingUnderBed3)
            target = bedtargetTemp3;
        else if (hidingUnderBed2)
            target = bedtargetTemp2;
        else if (hidingUnderBed1)
            target = bedtargetTemp1;
        // With this off, the method returns early until she sees him again, and the grab, which
        // needs seePlayer, cannot reach a player under a bed. The coffins and the car leave it on;
        // there the grab is barred by their own hiding flags.
        seePlayer = false;
        navComponent->stoppingDistance = 2;
        droppingBeartrap = false;
    } else if (playerHidingInCoffin) {
        target = coffintargetTemp4;
    } else if (playerHidingInCoffinBackyard) {
        target = coffintargetTempBY;
    } else if (playerHidingInCar) {
        target = cartargetTemp;
    }
}

// --- operations ------------------------------------------------------------------------------

Routine EnemyAIVorla::dropBearTrap() {
    co_await wait(10);
    // Tested after the wait, not before it, since a chase, a hit or the sauna may have begun
    // during those 10 s.
    if (vorlaIsFollow || hitByArrow || hitByGun || vorlaInBastu || bastuKilled || hitByCar || hitByPepperStart)
        co_return;
    setAgentSpeed(0);
    // Keeps step 4.4 from fading in "Walk" and restoring the patrol speed while she comes to a
    // stop.
    droppingBeartrap = true;
    co_await wait(1);
    const PrefabRef& tmpl = storedInt(engine(), keys::NightMareOnOff) != 0 ? bearTrapOrganic : bearTrap;
    // With no template or no drop point the trap is left out, but the pause runs its full length
    // all the same.
    if (tmpl && bearTrapSP) engine().spawn(*tmpl, bearTrapSP->position(), bearTrapSP->rotation());
    co_await wait(1);
    droppingBeartrap = false;
    setAgentSpeed(kPatrolSpeed);
    crossFadeIdleOrWalk();
}

void EnemyAIVorla::onTriggerStay(Collider& other) {
    if (other.object().tag() != "Player" || disabled() || playerHiding) return;
    // Leaving the volume does not clear this; VorlaDecisions does so once he is more than 6 m
    // away. Until then step 7 goes on turning her toward him.
    playerNearVorla = true;
    VorlaGonnaSmack = true;
    target = player;
}

void EnemyAIVorla::onTriggerExit(Collider& other) {
    if (other.object().tag() == "Player") VorlaGonnaSmack = false;
}

void EnemyAIVorla::VorlaDecisions() {
    if (disabled()) return;
    if (vorlaIsFollow) {
        // The gap between the two limits avoids flicker at an edge: at 5 m neither branch runs and
        // playerNearVorla keeps its value.
        if (distance < 4)
            facePlayer();
        else if (distance > 6)
            playerNearVorla = false;
    } else if (distance > 6 && target != player && !VorlaGonnaSmack) {
        playerNearVorla = false;
    }
}

void EnemyAIVorla::facePlayer() {
    if (disabled() || !target) return;
    // The goal is target, whatever it is now, so this may turn her toward a bed or coffin point
    // and not toward the player.
    turnToward(target->position() - object().position());
}

void EnemyAIVorla::facePlayerBed() {
    const std::pair<bool, Obj*> places[] = {
        {hidingUnderBed1, &bedtargetTemp1},      {hidingUnderBed2, &bedtargetTemp2},
        {hidingUnderBed3, &bedtargetTemp3},      {hidingInCoffin4, &coffintargetTemp4},
        {hidingInCoffinBY, &coffintargetTempBY}, {hidingInCar, &cartargetTemp}};
    // She is turned at once, without the limit turnToward applies. Each place whose flag is on
    // writes her rotation, so with several on the last one in the table decides.
    for (const auto& [set, point] : places) {
        if (!set || !*point) continue;
        const Vec3 d = (*point)->position() - object().position();
        if (glm::dot(d, d) > 1e-10f) object().setRotation(lookRotation(d));
    }
}

void EnemyAIVorla::followPlayer() {
    if (disabled()) return;
    droppingBeartrap = false;
    // With a door ahead the speed is left as the door rules have it, so a chase does not push her
    // on against it.
    if (!doorAhead()) setAgentSpeed(vorlasVarSpeed);
    navComponent->stoppingDistance = 2;
    crossFadeIdleOrWalk();
    setWalkClipSpeed(vorlasAnimSpeed);
    target = player;
    // Ends any search under way, which would otherwise set her speed to 0 at every step of the
    // chase.
    startTimerSearch = VorlaSearching = false;
    timerSearch = 0;
}

void EnemyAIVorla::newNav() {
    if (disabled()) return;
    Engine& e = engine();
    droppingBeartrap = false;
    // A marker goes only when its noise no longer matters: with the hearing flag still on she may
    // be walking to it. Callers that want a clean slate clear both flags first.
    if (!vorlaHearPlayer) {
        if (SceneObject* m = e.find(kPlayerMarker)) e.destroy(*m);
        if (SceneObject* m = e.find(kPlayerMarkerOld)) e.destroy(*m);
    }
    if (!vorlaHearObject) {
        NPoints.clear();
        // The list is rebuilt from the scene at each call, so noise objects added since the last
        // one are found, and it is complete before the first is destroyed.
        for (SceneObject* o : e.findAllWithTag("noiseobject")) NPoints.emplace_back(o);
        for (Obj& o : NPoints)
            if (o) e.destroy(*o);
        startRoutine(cleaning());
    }
    setWalkClipSpeed(kPatrolClipSpeed);
    // This is still the old target. The waypoint chosen below reaches the agent through step 4.5
    // of fixedUpdate.
    if (target && navComponent) navComponent->setDestination(target->position());
    setAgentSpeed(kPatrolSpeed);
    safeTimer = 0;
    // Only whole numbers from 1 to 32 choose a waypoint: 32 gives Nav16, while 0 or 2.5 leaves the
    // target as it is.
    if (number >= 1 && number <= 32 && number == std::floor(number))
        if (Obj* next = navAt(static_cast<int>(std::ceil(number / 2)))) target = *next;
}

Routine EnemyAIVorla::cleaning() {
    co_await wait(15);
    // Without the controller the routine ends after its wait; otherwise cleanUp runs as a routine
    // of its own.
    if (!gameController) co_return;
    if (auto* fc = gameController->getComponent<furnitureControlls>()) startRoutine(fc->cleanUp());
}
