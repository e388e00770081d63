#pragma once
// The enemy's decision component on "VorlaParent" (with her navigation agent and trigger volume,
// tagged "vorla"). She has no state variable: every physics step decides where she walks, how
// fast, which clip plays, when she waits, searches, hunts, gives up or drops a bear trap, from
// public flags and timers that the noise makers, her eye, the hiding places, the weapons, the
// traps, the car and the day cycle write.
//
// "Disabled" below means one of the knock-out flags hitByArrow, hitByGun, bastuKilled, hitByCar,
// hitByPepperStart is set; "standing" means her agent's velocity is the zero vector.
#include <string>
#include <vector>

#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/navigation.h"

class EnemyAIVorla : public eng::Behaviour {
    ENGINE_COMPONENT(EnemyAIVorla)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    // --- Scene references (the start-up assigns player, playerPos, navComponent, nav1..nav16, animH)
    Obj vorlaEye;   // carries EnemyEye; distances to the player are measured from it
    Obj vorlaLock;  // shown while she is blinded by pepper; off at start
    Obj bedtargetTemp1, bedtargetTemp2, bedtargetTemp3, coffintargetTemp4, coffintargetTempBY, cartargetTemp;
    Obj bedCam1, bedCam2, bedCam3, coffinHead1, coffinHead2, carHead;
    Obj bastuDoor;
    eng::Ref<eng::NavObstacle> bastuDoorCarv;
    Obj bastuBom;
    Obj player;     // "Player"
    Obj Player;     // the player object, re-activated after a capture from a hiding place
    Obj playerPos;  // "Main Camera"
    eng::Ref<eng::NavAgent> navComponent;
    Obj nav1, nav2, nav3, nav4, nav5, nav6, nav7, nav8, nav9, nav10, nav11, nav12, nav13, nav14, nav15, nav16;
    Obj animationHolder;  // her clip player and VorlaFootstep
    eng::Ref<eng::ClipPlayer> animH;
    Obj doorRay;      // origin and forward of the door probe
    Obj checkGround;  // origin of the floor probe
    Obj gameController;
    Obj playerHukaKnapp, playerHukaKnappParent, optionButton, allBedButtons, startCarButton, forwardButton,
        reverseButton;
    Obj PlayerCoffinPos, PlayerCoffinBYPos, PlayerCarPos, coffinLock, coffinLockBY;
    Obj Spider;
    eng::PrefabRef bearTrap, bearTrapOrganic;  // the trap templates (prefabs: a copy is active)
    Obj bearTrapSP;                            // where a dropped trap appears
    Obj soundHolder1, soundHolder2, soundHolder3, playerSounds, vorlaSounds;
    eng::PrefabRef vorlaRagdoll, vorlaForceRagdoll;  // the falling body: arrow, car, sauna; the shot
    Obj vorlaDisaper;                                // her visible body, off while she is knocked out
    Obj vorlaGoneNormalText1, vorlaGoneEasyText1, vorlaGoneHardText1, vorlaGoneExtremeText1;
    Obj vorlaGoneEasyShotText, vorlaGoneNormalShotText, vorlaGoneHardShotText, vorlaGoneExtremeShotText;
    Obj vorlaEyeColor;  // its renderer's colour shows the teddy alarm
    Obj teddyMusicHolder, VorlaHuntMusicHolder;
    Obj engineOnSound, engineOffSound, engineStartSound, ObjectHolder;
    Obj vorlaCloseTrigger;
    float speed = 0;           // turning rate, radians per second
    float attackDistance = 0;  // eye-to-camera distance below which a seen player is grabbed

    // --- Movement and patrol
    Obj target;
    float number = 0;  // last waypoint draw, 1..32
    float vorlasVarSpeed = 0;
    float vorlasAnimSpeed = 0;
    float distanceWaypoint = 0;
    float distance = 0;
    bool waypointStop = false;
    bool waypointStart = false;
    float timer = 0;
    float safeTimer = 0;
    bool resetSafeTimer = false;
    bool droppingBeartrap = false;
    std::vector<Obj> NPoints;

    // --- Sight, hunt and hearing
    bool seePlayer = false;  // written by her eye; cleared by the window jump
    bool seePlayerTimer = false;
    float timerSee = 0;
    bool huntPlayer = false;
    bool vorlaIsFollow = false;
    bool playerNearVorla = false;
    bool VorlaGonnaSmack = false;
    bool vorlaHearPlayer = false;
    bool vorlaHearObject = false;
    bool startTimerSearch = false;
    bool VorlaSearching = false;
    float timerSearch = 0;
    bool stopWalk = false;
    bool attackingPlayer = false;
    bool VorlaSearch = false;  // set only in the scene: the stop and search skip their "Look"

    // --- Situation
    bool playerInPrison = false;
    bool prisondoorClosed = false;
    bool playerHaveTeddy = false;
    bool spiderIsDead = false;
    bool playerStartCar = false;
    bool vorlaEyeColorTimerOn = false;
    float vorlaEyeColorTimer = 0;

    // --- Door and floor probes
    float seeClosedDoorTimer = 0;
    bool vorlaSeeDoor = false;
    bool vorlaSeeLockedDoor = false;
    bool stopSeeLockedDoor = false;
    bool seeStairs = false;

    // --- Hiding
    bool hidingUnderBed1 = false, hidingUnderBed2 = false, hidingUnderBed3 = false;
    bool hidingInCoffin4 = false, hidingInCoffinBY = false, hidingInCar = false;
    bool playerHiding = false;
    bool playerInHole = false;
    bool playerHidingUnderBed = false;
    bool playerHidingInCoffin = false;
    bool playerHidingInCoffinBackyard = false;
    bool playerHidingInCar = false;
    bool vorlaStandBesideCar = false;
    bool vorlaLookUnderBed = false;
    float timerBed = 0;  // put back every morning
    bool soundPlaying = false;

    // --- Capture
    bool playerGetCaught = false;  // also set by a deadly fall
    bool playerFallDeath = false;  // set by a deadly fall
    bool dontHitPlayer = false;
    bool playerCaughtLastTime = false;

    // --- Knock-out, blindness and sauna
    bool hitByArrow = false, hitByGun = false, hitByCar = false, hitByPepper = false, hitByPepperStart = false;
    bool bastuKilled = false;
    bool ragdollSpawn = false;
    float blindTimer = 30;
    bool vorlaPepperReact = false;
    bool vorlaInBastu = false;
    bool bastuswitchOn = false;
    bool bastuBomNere = false;
    bool bastuTimeOff = false;
    float bastuTimer = 15;
    float bastuDoorTimer = 20;
    bool StartbastuSafeTimer = false;
    float bastuSafeTimer = 0;

    // Patrol pace, the same on every level.
    static constexpr float kPatrolSpeed = 1.2f;
    static constexpr float kPatrolClipSpeed = 0.9f;

    void describe(eng::Fields& f) override;
    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    /// Ten seconds after a search: stand still, drop a trap at bearTrapSP, walk on.
    eng::Routine dropBearTrap();
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    /// Per-step distance decisions about facing and playerNearVorla.
    void VorlaDecisions();
    /// Turns toward the target by at most speed × frame time radians.
    void facePlayer();
    /// Turns at once toward the point beside the hiding place the player is in.
    void facePlayerBed();
    /// Her side of a capture.
    eng::Routine Playercaught();
    /// Starts or refreshes following the player.
    void followPlayer();
    /// Leaves the current target and goes to the waypoint of `number`.
    void newNav();
    /// Fifteen seconds later, the furniture tidy-up on the game controller.
    eng::Routine cleaning();

    // --- Knock-out, blindness and the sauna (EnemyAIVorla_knockout.cpp)
    /// Blinded: she stands and plays "pepperHit".
    void vorlaHitByPepper();
    /// The reaction clip is over: she wanders blind to a new waypoint.
    void pepperAnimDone();
    /// Three seconds of "arrowHit", then the ragdoll (the arrow and the sauna).
    eng::Routine vorlaHitByArrow();
    /// The ragdoll at once (the car).
    void vorlaHitByCar();
    /// The shot ragdoll at once (the gun and the explosion).
    void vorlaHitByGun();
    /// Her start-up: a new waypoint, patrol pace, the level's chase speeds. Runs at her first
    /// start and again when she comes back after a knock-out (a start runs only once).
    void startUp();

    /// One of the knock-out flags is set.
    bool disabled() const { return hitByArrow || hitByGun || bastuKilled || hitByCar || hitByPepperStart; }
    /// Her agent's velocity is the zero vector.
    bool standing() const;
    /// The waypoint object nav1..nav16 of index k (1..16), or null.
    Obj* navAt(int k);
    /// Chase speeds of a stored "DiffData" value: {agent speed, "Walk" clip speed}; {0, 0} outside 0..5.
    static std::pair<float, float> chaseSpeeds(int diffData);

private:
    void drawWaypoint();
    void setAgentSpeed(float v);
    void setWalkClipSpeed(float v);
    void crossFade(const char* clip);
    void crossFadeIdleOrWalk();
    bool doorAhead() const { return vorlaSeeDoor || vorlaSeeLockedDoor; }
    /// An open line from her eye to the player's camera (the grab needs one).
    bool grabLineClear();
    // She stands and looks while a search runs: the heard-noise rules keep their chase pace for
    // after it (a new noise clears the search first).
    bool searchingStill() const { return startTimerSearch && VorlaSearching && !vorlaLookUnderBed; }
    bool inHidingPlace() const {
        return playerHidingUnderBed || playerHidingInCoffin || playerHidingInCoffinBackyard || playerHidingInCar;
    }
    bool practice() const;
    bool nightmare() const;
    void turnToward(const eng::Vec3& direction);
    void teddyAlarm();
    void sightAndHunt();
    void huntCase();
    void givingUp();
    void search();
    void speak();
    void hidingPlaceTargets();
    // The hiding places (EnemyAIVorla_hiding.cpp): the look into the place she reached, and the
    // strikes of a capture.
    void checkHidingPlace(float dt);
    bool waitAtHidingPlace(float dt);
    void strike(bool fromCar);
    eng::Routine strikeOutOfHidingPlace(Obj playerAt, Obj lid, bool fromCar);
    void showHit();
    void takePlayer();
    void setHuntFade(bool on);
    // Door and floor probes.
    void doorProbe();
    /// True while she has a path to walk but makes no headway on it (held by an obstacle).
    bool pinned() const;
    void floorProbe();
    void halt();
    void resume();
    // Knock-out, blindness and the sauna.
    void knockOutStart();
    /// The once-only start of a knock-out; false when one has already started.
    bool knockOutOnce();
    void spawnRagdoll(bool shot);
    void saunaStep(float dt);
    void saunaDoorGivesWay();
    void pepperStep(float dt);
    void pepperReactionEnd();
    void setBlindParts(bool seeing);
    void clearDoorFlags();
    void walkOnAfterHalt();

    // Navigation plumbing, not behaviour: her agent was held at speed 0 in a navigation phase,
    // which leaves it without its path; it is asked to walk on once a speed is given back.
    bool agentHeld_ = false;
};
