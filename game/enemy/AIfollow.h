#pragma once
// The maniac: a second chaser with its own nineteen waypoints. It patrols between them, learns
// where the player is only from the bats' volume, keeps that knowledge for ten seconds after its
// sight ray last rested on him (four once he shuts himself in the wardrobe), runs after him within
// `seeRange`, strikes within `attackRange`, and opens the doors and wardrobe doors its door ray
// rests on. Every rule runs in the frame step; "standing" means its agent's velocity is zero.
//
// Its waypoints are named "ManiacNav1".."ManiacNav19": the enemy's own are "Nav1".."Nav16", and a
// look-up by a shared name would hand both of them whichever set the scene made first.
#include <string>

#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/navigation.h"

class AIfollow : public eng::Behaviour {
    ENGINE_COMPONENT(AIfollow)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    /// The prefix of the maniac's waypoint names: waypoint k is "ManiacNav" + k.
    static constexpr const char* kNavPrefix = "ManiacNav";
    static constexpr int kWaypoints = 19;

    // --- Scene references (the start-up fills player, navComponent and nav1..nav19)
    Obj target;
    Obj player;  // "Player"
    eng::Ref<eng::NavAgent> navComponent;
    Obj nav1, nav2, nav3, nav4, nav5, nav6, nav7, nav8, nav9, nav10, nav11, nav12, nav13, nav14, nav15, nav16, nav17,
        nav18, nav19;
    Obj animationHolder;  // its clip player: "idle", "Walk", "attack", "hurt"
    Obj monsterHeadAnim;  // the head's clip player: "ManiacHeadAnim"
    Obj yellowRay1;       // origin and forward of the sight ray
    float yellowRayLenght = 12;
    Obj yellowRay2;                            // origin and forward of the door ray
    Obj maniacHandSmash;                       // on exactly while it knows where the player is
    Obj monsterHand;                           // its collision volume is off while hurt
    Obj breathSoundHolder, screamSoundHolder;  // maniacBreath, maniacScream
    std::string maniacFootstepsWalk, maniacFootstepsFollow;

    // --- Ranges and distances
    float number = 0;  // last waypoint draw
    float seeRange = 10;
    float attackRange = 4;
    float distance = 0;          // to the player
    float distanceWaypoint = 0;  // to the target

    // --- Knowledge, chase and strike
    bool seePlayer = false;      // written by the bats' volume
    bool PlayerVisible = false;  // the sight ray rests on the player
    float playerVisibleTimer = 10;
    bool playerHiding = false;  // written by the wardrobe pair
    bool reduseraTimerHiding = false;
    bool FollowPlayer = false;
    bool stopFollow = false;
    bool attackingPlayer = false;
    bool startHittingPlayer = false;
    bool stopHittingPlayer = false;
    bool maniacSeePlayer = false;
    bool maniacMoving = false;
    bool footstepPlaying = false;

    // --- Waypoint wait, re-target, doors
    float timer = 0;
    bool timerOnOff = false;
    bool timerStop = false;
    bool waypointStop = false;
    float Stucktimer = 0;
    bool StucktimerOnOff = false;
    float seeClosedDoorTimer = 3;
    float seeClosedGarderobDoorTimer = 3;
    float RobotRotatespeed = 0.1f;

    // --- Hurt, freeze, locker (set only by the scene or a future component)
    bool monsterHurt = false;
    float timerCount2 = 2;
    bool monsterIsFreezed = false;
    bool disableMonster = false;
    bool ManiacSeeLocker = false;
    bool ManiacOpenLocker = false;
    bool seeLockerDoor = false;

    static constexpr float kPatrolSpeed = 3.8f;
    static constexpr float kChaseSpeed = 7.6f;
    static constexpr float kPatrolClipSpeed = 1.4f;
    static constexpr float kChaseClipSpeed = 2.0f;
    static constexpr float kChaseStoppingDistance = 4.5f;
    static constexpr float kKnowledgeSeconds = 10;
    static constexpr float kHidingKnowledgeSeconds = 4;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    /// Runs after the player: fast breath and the scream the first time in a chase, the chase
    /// footsteps, speed 7.6, "Walk" at 2.
    void followPlayer();
    /// A lost chase: slow breath, 5 s standing, then a new waypoint among all nineteen.
    eng::Routine stopfollowPlayer();
    /// A strike: "attack" at 1.2 and, after 0.5 s, standing still (or only standing still while
    /// strikes are suppressed).
    eng::Routine attackPlayer();
    /// Draws among all nineteen waypoints (38 keeps the target), waits 10 s and walks on.
    eng::Routine randomNavAfterAttack();
    /// After its 10 s at a waypoint: draws among the first seven.
    void randomNav();
    /// Speed 3.8 and the waypoint `number` (1..19) as the target; other values keep it.
    void newNav();

    /// Waypoint k (1..19); null outside that range.
    Obj* navAt(int k);

private:
    void setSpeed(float s);
    bool standing() const;
    void crossFade(const char* clip);
    void setClipSpeed(const char* clip, float speed);
    void stopLoop();
    /// Standing: "idle" and the loop stops; moving: "Walk" at 1.4 and the patrol loop from the
    /// beginning.
    void refreshClip();
    eng::SceneObject* waypointNamed(int k);
    void doorRay();

    eng::Ref<eng::ClipPlayer> m_anim;
    eng::Ref<eng::AudioSource> m_source;
};
