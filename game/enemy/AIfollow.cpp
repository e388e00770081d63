/*
 * Moves a hunting enemy between numbered waypoints and, while seePlayer holds, sends it after the
 * player. Each frame update handles freezing and injury first, then measures distances, picks the
 * clip and footsteps, chooses between striking and chasing, sets the destination and casts a sight
 * ray and a door ray. Knowledge of the player is a countdown that the sight ray refills; when it
 * runs out, stopfollowPlayer and then randomNavAfterAttack lead back to patrol. The steps share
 * flags and clocks, stopFollow, timerOnOff and target above all, so their order within the frame
 * matters.
 */
#include "enemy/AIfollow.h"

#include <cmath>
#include <string>

#include "core/MyHelper.h"
#include "core/refs.h"
#include "doors/door_common.h"
#include "enemy/maniac_companions.h"
#include "engine/physics.h"
#include "engine/random.h"

using namespace eng;

namespace {
// Compared with a squared speed, so it stands for about 0.00001 units per second.
constexpr float kStandingEpsilon = 9.99999944e-11f;
constexpr float kDoorRayLength = 6;
constexpr float kWaypointNear = 7;    // within this of its target it waits
constexpr float kWaypointArrive = 3;  // the clip refresh at the waypoint
constexpr float kWaitSeconds = 10;
constexpr float kStuckSeconds = 40;
constexpr float kDoorWait = 3;
constexpr int32_t kRayMask = -257;  // every layer but the volumes' layer 8

// A missing object yields 0, which reads as very near. For a missing target that is useful: 0 is
// below 7, so the waypoint wait starts and ends in a new draw.
float distanceBetween(const SceneObject& a, const Ref<SceneObject>& b) {
    return b ? glm::length(b->position() - a.position()) : 0.0f;
}
}  // namespace

void AIfollow::describe(Fields& f) {
    f.field("target", target);
    f.field("player", player);
    f.field("navComponent", navComponent);
    for (int k = 1; k <= kWaypoints; ++k) f.field("nav" + std::to_string(k), *navAt(k));
    f.field("animationHolder", animationHolder);
    f.field("monsterHeadAnim", monsterHeadAnim);
    f.field("yellowRay1", yellowRay1);
    f.field("yellowRayLenght", yellowRayLenght);
    f.field("yellowRay2", yellowRay2);
    f.field("maniacHandSmash", maniacHandSmash);
    f.field("monsterHand", monsterHand);
    f.field("breathSoundHolder", breathSoundHolder);
    f.field("screamSoundHolder", screamSoundHolder);
    f.field("maniacFootstepsWalk", maniacFootstepsWalk);
    f.field("maniacFootstepsFollow", maniacFootstepsFollow);
    f.field("number", number);
    f.field("seeRange", seeRange);
    f.field("attackRange", attackRange);
    f.field("distance", distance);
    f.field("distanceWaypoint", distanceWaypoint);
    f.field("seePlayer", seePlayer);
    f.field("PlayerVisible", PlayerVisible);
    f.field("playerVisibleTimer", playerVisibleTimer);
    f.field("playerHiding", playerHiding);
    f.field("reduseraTimerHiding", reduseraTimerHiding);
    f.field("FollowPlayer", FollowPlayer);
    f.field("stopFollow", stopFollow);
    f.field("attackingPlayer", attackingPlayer);
    f.field("startHittingPlayer", startHittingPlayer);
    f.field("stopHittingPlayer", stopHittingPlayer);
    f.field("maniacSeePlayer", maniacSeePlayer);
    f.field("maniacMoving", maniacMoving);
    f.field("footstepPlaying", footstepPlaying);
    f.field("timer", timer);
    f.field("timerOnOff", timerOnOff);
    f.field("timerStop", timerStop);
    f.field("waypointStop", waypointStop);
    f.field("Stucktimer", Stucktimer);
    f.field("StucktimerOnOff", StucktimerOnOff);
    f.field("seeClosedDoorTimer", seeClosedDoorTimer);
    f.field("seeClosedGarderobDoorTimer", seeClosedGarderobDoorTimer);
    f.field("RobotRotatespeed", RobotRotatespeed);
    f.field("monsterHurt", monsterHurt);
    f.field("timerCount2", timerCount2);
    f.field("monsterIsFreezed", monsterIsFreezed);
    f.field("disableMonster", disableMonster);
    f.field("ManiacSeeLocker", ManiacSeeLocker);
    f.field("ManiacOpenLocker", ManiacOpenLocker);
    f.field("seeLockerDoor", seeLockerDoor);
    f.op("followPlayer", &AIfollow::followPlayer);
    f.op("stopfollowPlayer", &AIfollow::stopfollowPlayer);
    f.op("attackPlayer", &AIfollow::attackPlayer);
    f.op("randomNavAfterAttack", &AIfollow::randomNavAfterAttack);
    f.op("randomNav", &AIfollow::randomNav);
    f.op("newNav", &AIfollow::newNav);
    // The start-up fills these itself.
    for (const char* r : {"target", "player", "navComponent"}) f.optional(r);
    f.looksUp("Player", "player");
    for (int k = 1; k <= kWaypoints; ++k) {
        const std::string name = kNavPrefix + std::to_string(k);
        f.looksUp(name, "nav" + std::to_string(k));
    }
    for (const char* tag : {"Player", "doorClosed", "doorLeftClosed", "garderobDoorV", "garderobDoorH"})
        f.looksUpTag(tag);
}

// Numbers start at 1: navAt(1) is nav1 and navAt(19) is nav19. Outside that range the result is
// null, so loops over 1 to kWaypoints may dereference it directly while other callers must test
// it.
AIfollow::Obj* AIfollow::navAt(int k) {
    Obj* all[kWaypoints] = {&nav1,  &nav2,  &nav3,  &nav4,  &nav5,  &nav6,  &nav7,  &nav8,  &nav9, &nav10,
                            &nav11, &nav12, &nav13, &nav14, &nav15, &nav16, &nav17, &nav18, &nav19};
    return k >= 1 && k <= kWaypoints ? all[k - 1] : nullptr;
}

SceneObject* AIfollow::waypointNamed(int k) { return engine().find(kNavPrefix + std::to_string(k)); }

void AIfollow::setSpeed(float s) {
    if (navComponent) navComponent->speed = s;
}

// Without an agent the enemy counts as standing, so the callers fall back to the idle clip.
bool AIfollow::standing() const {
    if (!navComponent) return true;
    const Vec3 v = navComponent->velocity();
    return glm::dot(v, v) < kStandingEpsilon;
}

void AIfollow::crossFade(const char* clip) { MyHelper::CrossFade(m_anim.get(), clip); }

void AIfollow::setClipSpeed(const char* clip, float speed) {
    if (ClipState* s = MyHelper::AnimState(m_anim.get(), clip)) s->speed = speed;
}

void AIfollow::stopLoop() {
    if (m_source && m_source->isPlaying()) m_source->stop();
    footstepPlaying = false;
}

// Chooses by actual velocity, not by the speed just set: right after setSpeed(0) the agent can
// still be moving and get the walk clip. Unlike the loop in update it sets and starts the walking
// sound even if one is already playing.
void AIfollow::refreshClip() {
    if (standing()) {
        crossFade("idle");
        stopLoop();
    } else {
        crossFade("Walk");
        setClipSpeed("Walk", kPatrolClipSpeed);
        if (m_source) {
            m_source->setClip(maniacFootstepsWalk);
            m_source->play();
        }
    }
}

// --- start-up --------------------------------------------------------------------------------

void AIfollow::start() {
    // 1. ranges and timers
    seeRange = 10;
    // With seeRange at 10 this splits the space around the player: strike below 4 units, chase
    // between 4 and 10. These assignments replace the described values.
    attackRange = 4;
    RobotRotatespeed = 0.1f;
    seeClosedDoorTimer = kDoorWait;
    seeClosedGarderobDoorTimer = kDoorWait;
    // Must be exactly 2, because update recognises the first frame of an injury by comparing with
    // that value.
    timerCount2 = 2;
    timerOnOff = true;
    // 2. the patrol footsteps on its own source
    m_source = getComponent<AudioSource>();
    if (m_source) {
        m_source->setClip(maniacFootstepsWalk);
        m_source->play();
    }
    stopFollow = true;
    // 3. the first waypoint, among all nineteen
    number = static_cast<float>(engine().random().randomInt(1, 2 * kWaypoints));
    // Halving and rounding up gives each waypoint two draws: 1 and 2 lead to waypoint 1, 37 and 38
    // to waypoint 19. It is looked up by name because the nav references are not filled until step
    // 5.
    target = waypointNamed(static_cast<int>(std::ceil(number / 2)));
    // 4. the head's clip, the walk's pace
    MyHelper::PlayAnim(monsterHeadAnim.get(), "ManiacHeadAnim");
    // Has to come before the clip speed is set, as setClipSpeed and crossFade work through m_anim.
    // In the same way standing() below needs navComponent.
    if (animationHolder) m_anim = animationHolder->getComponent<ClipPlayer>();
    setClipSpeed("Walk", kPatrolClipSpeed);
    navComponent = getComponent<NavAgent>();
    if (!standing()) crossFade("Walk");
    // 5. the rest of its references
    timer = 15;
    // A player assigned beforehand is kept, whereas the nav references are overwritten by the
    // lookup by name.
    if (!player) player = engine().find("Player");
    for (int k = 1; k <= kWaypoints; ++k) *navAt(k) = waypointNamed(k);
    StucktimerOnOff = true;
    if (auto* b = game::on<maniacBreath>(breathSoundHolder)) b->maniacBreathSlow();
    for (int k = 1; k <= kWaypoints; ++k)
        if (!*navAt(k))
            logWarn("AIfollow on '", object().path(), "': no waypoint \"", kNavPrefix, k, "\" in the scene");
    if (!player) logWarn("AIfollow on '", object().path(), "': no \"Player\" in the scene");
    if (!navComponent) logWarn("AIfollow on '", object().path(), "': no navigation agent on its object");
}

// --- every frame -----------------------------------------------------------------------------

void AIfollow::update() {
    const float dt = deltaTime();
    // 1. Freeze: applied once.
    if (monsterIsFreezed && !disableMonster) {
        // The latch for this block. With agent and clip speeds at zero the enemy holds its pose,
        // and the return further down skips the rest of every frozen frame.
        disableMonster = true;
        setSpeed(0);
        setClipSpeed("attack", 0);
        setClipSpeed("Walk", 0);
        if (auto* b = game::on<maniacBreath>(breathSoundHolder)) b->maniafreezed();
        logInfo("NOS!!!");
    }
    // 2. Hurt: two seconds of "hurt" with the hand's volume off; the frame ends here while hurt
    // or frozen.
    if (monsterHurt) {
        if (!monsterIsFreezed) {
            // True on the first hurt frame, before anything has been subtracted, so the clip and
            // the collider change happen once per injury.
            if (timerCount2 == 2) {
                crossFade("hurt");
                if (auto* c = monsterHand ? monsterHand->getComponent<Collider>() : nullptr) c->setEnabled(false);
            }
            setSpeed(0);
        }
        // Counts down while frozen as well, so an injury can end and give the hand its collider
        // back during the freeze.
        timerCount2 -= dt;
        if (timerCount2 < 0) {
            monsterHurt = false;
            if (auto* c = monsterHand ? monsterHand->getComponent<Collider>() : nullptr) c->setEnabled(true);
            timerCount2 = 2;
        }
    }
    // On the frame in which the injury ends monsterHurt is already false, so normal behaviour
    // resumes without losing a frame.
    if (monsterHurt || monsterIsFreezed) return;

    // 3. The agent turns the body as it walks; the distances.
    distance = distanceBetween(object(), player);
    distanceWaypoint = distanceBetween(object(), target);

    // 4. Clip and footstep loop.
    if (standing()) {
        maniacMoving = false;
        crossFade("idle");
        if (m_source && m_source->isPlaying()) {
            m_source->stop();
            footstepPlaying = false;
        }
    } else {
        maniacMoving = true;
        crossFade("Walk");
        setClipSpeed("Walk", kPatrolClipSpeed);
        // The sound is chosen when the loop starts. A loop that is already playing is left alone
        // here, even if stopFollow has changed since.
        if (m_source && !m_source->isPlaying()) {
            footstepPlaying = true;
            m_source->setClip(stopFollow ? maniacFootstepsWalk : maniacFootstepsFollow);
            m_source->play();
        }
    }

    // 5. The smashing hand is out exactly while it knows where the player is.
    if (maniacHandSmash && maniacHandSmash->activeSelf() != seePlayer) maniacHandSmash->setActive(seePlayer);

    // 6. Knowledge runs out (it stands still while striking).
    if (seePlayer && !attackingPlayer) playerVisibleTimer -= dt;
    // The countdown is refilled as it expires, so the next sighting begins with the full time.
    if (seePlayer && playerVisibleTimer <= 0) {
        seePlayer = false;
        playerVisibleTimer = kKnowledgeSeconds;
        logInfo("Timer på 0");
    }

    // 7. Strike or chase.
    if (!playerHiding) {
        reduseraTimerHiding = false;
        // Distances of exactly 4 or exactly 10 match neither branch and leave the current
        // behaviour as it is. seeLockerDoor blocks the strike but still keeps the chase branch
        // from running.
        if (distance < attackRange && seePlayer) {
            if (!seeLockerDoor) {
                attackingPlayer = true;
                target = player;
                // Cleared before the routine starts, because attackPlayer gives up at its
                // beginning when this is set.
                stopHittingPlayer = false;
                startRoutine(attackPlayer());
            }
        } else if (attackRange < distance && distance < seeRange && seePlayer) {
            attackingPlayer = false;
            followPlayer();
            // Starts the sound once per chase. followPlayer has to run first, since it puts the
            // chase footsteps on the source.
            if (!FollowPlayer) {
                FollowPlayer = true;
                if (m_source) m_source->play();
            }
        }
    } else {
        // Hiding shortens what is left of the countdown, once per hiding spell; a shorter
        // remainder is kept. The flag is reset above when the player comes out, and without it
        // each refill by the sight ray would be cut again.
        if (!reduseraTimerHiding && playerVisibleTimer > kHidingKnowledgeSeconds) {
            playerVisibleTimer = kHidingKnowledgeSeconds;
            reduseraTimerHiding = true;
        }
        // While the player hides, three cases count: knowledge lost ends the strike, knowledge
        // without sight keeps the enemy walking to him, and sight within attackRange lets it
        // strike.
        if (!seePlayer) {
            if (!PlayerVisible) {
                attackingPlayer = false;
                if (seeLockerDoor) stopHittingPlayer = true;
            }
        } else if (!PlayerVisible) {
            attackingPlayer = false;
            followPlayer();
            // At the locker the enemy asks for it to be opened; elsewhere it is told to stop
            // hitting, as it cannot reach what it does not see.
            if (ManiacSeeLocker) {
                ManiacOpenLocker = true;
                logInfo("Står vid skåpet");
            } else {
                stopHittingPlayer = true;
            }
        } else if (distance < attackRange) {
            stopHittingPlayer = false;
            attackingPlayer = true;
            startRoutine(attackPlayer());
        } else if (seeLockerDoor) {
            stopHittingPlayer = true;
        }
    }

    // 8. Waypoint wait: ten seconds within 7 units of its target, then the next one.
    if (timerOnOff && !timerStop) timer += dt;
    // Arriving starts the clock, and randomNav does nothing until it reaches 10. It must run
    // before the reset below: on the frame the timer passes 10 it picks the new target, and then
    // the clock is stopped and zeroed. A new target more than 7 units away leaves it stopped until
    // the next arrival.
    if (distanceWaypoint < kWaypointNear && !attackingPlayer && stopFollow) {
        timerOnOff = true;
        randomNav();
    }
    // start leaves the timer at 15, so this also triggers on the first full frame and the first
    // real wait begins from zero.
    if (timer >= kWaitSeconds) {
        timerOnOff = false;
        timer = 0;
    }

    // 9. Destination.
    if (target && navComponent) navComponent->setDestination(target->position());
    if (seePlayer) {
        // Set after the destination was handed to the agent, so a target changed here reaches the
        // agent on the next frame.
        target = player;
        if (distance < seeRange) {
            stopFollow = false;
            if (!attackingPlayer) followPlayer();
        }
    } else {
        // waypointStop pairs the two refreshes: one within 3 units while the clock runs, one
        // beyond 3 after it has stopped. Without the flag the footsteps would restart on every
        // frame in between.
        if (distanceWaypoint < kWaypointArrive && timerOnOff && waypointStop) {
            refreshClip();
            waypointStop = false;
            logInfo("15");
        } else if (distanceWaypoint > kWaypointArrive && !timerOnOff && !waypointStop) {
            refreshClip();
            waypointStop = true;
        }
        // Reached on the frame in which a chase ends; setting stopFollow makes it run once. The
        // enemy stops here, and by this route patrol speed returns after 5 seconds in
        // stopfollowPlayer plus 10 in randomNavAfterAttack.
        if (!stopFollow) {
            startRoutine(stopfollowPlayer());
            stopFollow = true;
            crossFade("idle");
            stopLoop();
            setSpeed(0);
            FollowPlayer = false;
        }
    }

    // 10. Sight ray: only while it knows where the player is.
    auto* physics = engine().module<PhysicsModule>();
    if (yellowRay1 && physics) {
        const auto hit = physics->raycast(yellowRay1->position(), yellowRay1->forward(), yellowRayLenght, kRayMask);
        // A ray that meets nothing leaves PlayerVisible as it was; it takes another object in the
        // way to clear it.
        if (hit && seePlayer) {
            if (doors::hitObject(*hit).compareTag("Player")) {
                PlayerVisible = true;
                // Each frame of sight restores the full countdown, so knowledge fades only after
                // an unbroken spell without seeing him.
                playerVisibleTimer = kKnowledgeSeconds;
            } else {
                PlayerVisible = false;
            }
        }
    }

    // 11. Door ray.
    doorRay();

    // 12. Close by and not seeing him: turn slowly toward the target.
    if (seePlayer && !PlayerVisible && distance < attackRange && target) {
        const Vec3 dir = target->position() - object().position();
        // A direction of almost zero length gives no usable rotation, so the turn is skipped when
        // the two positions coincide.
        if (glm::dot(dir, dir) > 1e-10f) {
            // The share turned per frame is small: with RobotRotatespeed at 0.1 and a frame of
            // 0.02 seconds it is 0.002 of the remaining angle.
            object().setRotation(slerpClamped(object().rotation(), lookRotation(dir), dt * RobotRotatespeed));
        }
        if (navComponent) navComponent->stoppingDistance = kChaseStoppingDistance;
    }

    // 13. Re-target every 40 s without a chase.
    if (StucktimerOnOff) Stucktimer += dt;
    // The clock also runs during a chase, so after a long one this can fire on the first frame
    // FollowPlayer is false. randomNavAfterAttack zeroes the clock again after its 10 seconds, so
    // undisturbed repeats come about 50 seconds apart, not 40.
    if (Stucktimer > kStuckSeconds && !FollowPlayer) {
        Stucktimer = 0;
        startRoutine(randomNavAfterAttack());
    }
}

// Opens doors in the enemy's way after it has faced them for 3 seconds. The wait is spent only
// while the ray rests on a door; a ray that meets nothing returns early and keeps what has already
// been counted.
void AIfollow::doorRay() {
    auto* physics = engine().module<PhysicsModule>();
    if (!yellowRay2 || !physics) return;
    const auto hit = physics->raycast(yellowRay2->position(), yellowRay2->forward(), kDoorRayLength, kRayMask);
    if (!hit) return;
    SceneObject& door = doors::hitObject(*hit);
    const float dt = deltaTime();
    if (seePlayer) {
        const bool closedDoor = door.compareTag("doorClosed");
        const bool garderobV = door.compareTag("garderobDoorV");
        const bool garderobH = door.compareTag("garderobDoorH");
        if (closedDoor) {
            logInfo("See Closed Door");
            seeClosedDoorTimer -= dt;
            if (standing()) {
                crossFade("idle");
                stopLoop();
            }
            // During a chase the wait is not restored here, so the clip is requested each frame
            // until the ray meets something other than a closed or wardrobe door.
            if (seeClosedDoorTimer < 0) {
                MyHelper::PlayAnim(&door, "InnerdoorOpen");
                if (stopFollow) {
                    crossFade("idle");
                    stopLoop();
                    seeClosedDoorTimer = kDoorWait;
                }
            }
        } else if (garderobV || garderobH) {
            logInfo("See garderobDoor");
            seeClosedGarderobDoorTimer -= dt;
            if (standing()) crossFade("idle");
            if (seeClosedGarderobDoorTimer < 0) {
                // Restored before the clip is played, so a wardrobe door that keeps its tag is
                // tried again every 3 seconds.
                seeClosedGarderobDoorTimer = kDoorWait;
                MyHelper::PlayAnim(&door, garderobV ? "VgarderobDoorOpen" : "HgarderobDoorOpen");
                logInfo("Öppnar flera ggr!!!");
            }
        } else {
            seeClosedDoorTimer = kDoorWait;
        }
        if ((closedDoor || garderobV || garderobH) && !stopFollow) {
            crossFade("idle");
            stopLoop();
        }
        // What follows applies just when the player's whereabouts are unknown. That part also
        // opens left doors, but not wardrobes.
        return;
    }
    const bool closed = door.compareTag("doorClosed");
    if (!closed && !door.compareTag("doorLeftClosed")) return;
    seeClosedDoorTimer -= dt;
    crossFade("idle");
    if (seeClosedDoorTimer >= 0) return;
    MyHelper::PlayAnim(&door, closed ? "InnerdoorOpen" : "InnerdoorLeftOpen");
    // Holds whenever update gets this far without seePlayer, because step 9 has already set
    // stopFollow in the same frame. The wait is therefore restored for the next door.
    if (stopFollow) {
        crossFade("idle");
        stopLoop();
        seeClosedDoorTimer = kDoorWait;
    }
}

// --- operations ------------------------------------------------------------------------------

void AIfollow::followPlayer() {
    if (monsterIsFreezed) return;
    // Called on every frame of a chase, so this flag limits the scream and the fast breathing to
    // its start. stopfollowPlayer clears it.
    if (!maniacSeePlayer) {
        maniacSeePlayer = true;
        if (auto* b = game::on<maniacBreath>(breathSoundHolder)) b->maniacBreathFast();
        if (auto* s = game::on<maniacScream>(screamSoundHolder)) s->maniacSeePlayer();
    }
    // Only changes the clip; starting it is left to update, which does so once per chase or when
    // the loop has stopped.
    if (m_source) m_source->setClip(maniacFootstepsFollow);
    if (navComponent) navComponent->stoppingDistance = kChaseStoppingDistance;
    setSpeed(kChaseSpeed);
    if (standing()) {
        crossFade("idle");
        if (m_source) m_source->stop();
    } else {
        crossFade("Walk");
        setClipSpeed("Walk", kChaseClipSpeed);
    }
    startHittingPlayer = false;
}

// First half of the return to patrol: breathing calms at once, and after 5 seconds the second half
// picks a waypoint.
Routine AIfollow::stopfollowPlayer() {
    if (monsterIsFreezed) co_return;
    if (maniacSeePlayer) {
        maniacSeePlayer = false;
        if (auto* b = game::on<maniacBreath>(breathSoundHolder)) b->maniacBreathSlow();
    }
    timerStop = false;
    co_await wait(5);
    startRoutine(randomNavAfterAttack());
    FollowPlayer = false;
}

Routine AIfollow::attackPlayer() {
    if (monsterIsFreezed) co_return;
    FollowPlayer = false;
    // Tested once, at the start. Setting the flag during the half second below no longer cancels
    // this strike.
    if (stopHittingPlayer) {
        startHittingPlayer = false;
        if (m_source) m_source->stop();
        setSpeed(0);
        co_return;
    }
    setClipSpeed("attack", 1.2f);
    crossFade("attack");
    co_await wait(0.5f);
    if (m_source) m_source->stop();
    // Raised half a second into the strike, so the swing is under way before hits count.
    startHittingPlayer = true;
    setSpeed(0);
}

Routine AIfollow::randomNavAfterAttack() {
    if (monsterIsFreezed) co_return;
    FollowPlayer = false;
    stopFollow = true;
    // Draws from 1 to 36 give waypoints 1 to 18 by halving and rounding up, for example 5 gives 3.
    // The remaining values are sorted out below.
    number = static_cast<float>(engine().random().randomInt(1, 2 * kWaypoints + 1));
    const int n = static_cast<int>(number);
    if (n <= 2 * kWaypoints - 2)
        target = waypointNamed(static_cast<int>(std::ceil(number / 2)));
    else if (n != 2 * kWaypoints)  // 37 and 39; a draw of 38 keeps the target
        target = waypointNamed(kWaypoints);
    // The target is already set, but the agent gets its patrol speed back only after this pause.
    co_await wait(10);
    setSpeed(kPatrolSpeed);
    if (standing()) {
        crossFade("idle");
        if (m_source) m_source->stop();
    } else {
        crossFade("Walk");
        setClipSpeed("Walk", kPatrolClipSpeed);
        if (m_source) {
            m_source->setClip(maniacFootstepsWalk);
            m_source->play();
        }
    }
    attackingPlayer = false;
    Stucktimer = 0;
    logInfo("Now Move On!!");
}

// update calls this on each frame near a waypoint; the timer test turns those calls into one draw
// per ten-second wait. Called through the operation at another time, it returns without effect.
void AIfollow::randomNav() {
    if (monsterIsFreezed || !timerOnOff || timer < kWaitSeconds) return;
    setSpeed(0);
    refreshClip();
    // The draw stays within 1 to 7 and is used directly, not halved, so routine patrol keeps to
    // the low-numbered waypoints. The draws at start and after a chase reach all nineteen.
    number = static_cast<float>(engine().random().randomInt(1, 7));
    newNav();
}

void AIfollow::newNav() {
    setSpeed(kPatrolSpeed);
    // Reads whatever number holds. A value above 19, such as 30 left by randomNavAfterAttack,
    // finds no waypoint and keeps the current target.
    if (Obj* n = navAt(static_cast<int>(number))) target = *n;
}
