#pragma once
// The attic spider. It sits in its nest until the player walks into its zone, then runs straight
// at him (no navigation mesh: forward along its own axis, turning toward him) and bites; the bite
// ends the day like a capture. When he leaves the zone it backs off to a point, waits there and
// goes home; meat on the plate lures it away to eat for 10 seconds; a shot kills it; a shot at
// the hatch button while it sits at home shuts it away. Its companions (the volumes, the bite,
// the sounds, the hatch) live in spider_parts.h.
#include <string>

#include "engine/animator.h"
#include "engine/engine.h"

class spiderControll : public eng::Behaviour {
    ENGINE_COMPONENT(spiderControll)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    static constexpr float kFoodSpeed = 10;    // units a second on the way to the plate
    static constexpr float kEatSeconds = 10;   // at the plate
    static constexpr float kBackoffWait = 7;   // at the back-off point before going home
    static constexpr float kPutBackAfter = 1;  // after a bite: to the bite position ...
    static constexpr float kHomeAfter = 7;     // ... and then home

    Obj gameController;  // carries playerInBeartrap and vorlaRestart
    bool playerCaught = false;
    bool spiderDead = false;
    Obj spiderParent;  // the object put back (the spider itself)
    Obj spiderStartPosition, spiderPlayerPosition;
    bool huntPlayer = false;
    bool foodTime = false;
    float spiderDeadTimer = 0;
    float spiderEatTimer = 0;
    float beforeBackToNestTimer = 0;
    bool spiderStartEat = false;
    bool SpiderBitePlayer = false;
    Obj PlayerPos;
    Obj Player, Vorla;
    Obj FoodPlate;
    float spiderSpeed = 0;
    eng::Ref<eng::Animator> spider2AnimHolder;
    Obj foodCollider, playerCollider;
    float damping = 0;
    bool soundSeePlayed = false, soundAttackPlayed = false;
    bool spiderResetNow = false;
    bool spiderRunToNest = false;
    bool spiderBackoff = false;
    bool spiderInNest = true;
    Obj soundEffectHolder;  // carries spiderSoundEffects
    Obj playerHukaKnapp, playerHukaKnappParent;
    Obj inactivateSpider, inactivateSpiderTrigger, spiderTrigger2, meatOnPlate, leavetrigger;
    Obj spiderNestPosition, spiderNotHuntPosition;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    /// The animator state "Walk" (nothing once dead).
    void running();
    /// The animator state "attack", then the bite.
    void attack();
    /// The animator state "idle" (nothing once dead).
    void idle();
    /// The bite: the day ends as in a capture (nothing when dead or already bitten today).
    void playerDead();
    /// After a bite: to the bite position after 1 s, home 7 s later.
    eng::Routine spiderToStartPos();
    /// The enemy struck the player: the spider stands still.
    void vorlaCaughtPlayer();
    /// Back to its start after the player was caught.
    void vorlaCaughtPlayerReset();
    /// Shot dead: the enemy hunts the player (unless she is knocked out).
    void spiderIsDead();
    /// The player left the zone: it backs off to the point, unless it bit him today or sits at
    /// home. True when it does (the caller switches the back-off point on).
    bool playerLeft();

private:
    void playState(const char* state);
    /// Forward by dt × speed and a turn toward the target, with the food volume on.
    void walkToward(const Obj& target, float dt);
};
