/*
 * Drives the spider from a handful of flags that update() reads every frame. Trigger volumes set
 * and clear those flags: one starts the hunt, others report that the player left or that the
 * spider reached the back-off point, the nest or the plate. update() turns them into steps along
 * the spider's own forward axis, animator states and switching of its two colliders. A bite goes
 * through playerDead(), which latches SpiderBitePlayer and starts the routine that later puts the
 * spider back and releases the latch. Once spiderDead is set, update() only counts down to
 * switching the objects off.
 */
#include "enemy/spiderControll.h"

#include "core/MyHelper.h"
#include "core/refs.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/spider_parts.h"
#include "enemy/vorlaRestart.h"
#include "player/playerCrawl.h"
#include "player/playerInBeartrap.h"
#include "run/playerCaught.h"

using namespace eng;
using game::setActive;

void spiderControll::describe(Fields& f) {
    f.field("gameController", gameController);
    f.field("playerCaught", playerCaught);
    f.field("spiderDead", spiderDead);
    f.field("spiderParent", spiderParent);
    f.field("spiderStartPosition", spiderStartPosition);
    f.field("spiderPlayerPosition", spiderPlayerPosition);
    f.field("huntPlayer", huntPlayer);
    f.field("foodTime", foodTime);
    f.field("spiderDeadTimer", spiderDeadTimer);
    f.field("spiderEatTimer", spiderEatTimer);
    f.field("beforeBackToNestTimer", beforeBackToNestTimer);
    f.field("spiderStartEat", spiderStartEat);
    f.field("SpiderBitePlayer", SpiderBitePlayer);
    f.field("PlayerPos", PlayerPos);
    f.field("Player", Player);
    f.field("Vorla", Vorla);
    f.field("FoodPlate", FoodPlate);
    f.field("spiderSpeed", spiderSpeed);
    f.field("spider2AnimHolder", spider2AnimHolder);
    f.field("foodCollider", foodCollider);
    f.field("playerCollider", playerCollider);
    f.field("damping", damping);
    f.field("soundSeePlayed", soundSeePlayed);
    f.field("soundAttackPlayed", soundAttackPlayed);
    f.field("spiderResetNow", spiderResetNow);
    f.field("spiderRunToNest", spiderRunToNest);
    f.field("spiderBackoff", spiderBackoff);
    f.field("spiderInNest", spiderInNest);
    f.field("soundEffectHolder", soundEffectHolder);
    f.field("playerHukaKnapp", playerHukaKnapp);
    f.field("playerHukaKnappParent", playerHukaKnappParent);
    f.field("inactivateSpider", inactivateSpider);
    f.field("inactivateSpiderTrigger", inactivateSpiderTrigger);
    f.field("spiderTrigger2", spiderTrigger2);
    f.field("meatOnPlate", meatOnPlate);
    f.field("leavetrigger", leavetrigger);
    f.field("spiderNestPosition", spiderNestPosition);
    f.field("spiderNotHuntPosition", spiderNotHuntPosition);
    f.optional("spider2AnimHolder");  // its own animator, taken at start
    f.op("running", &spiderControll::running);
    f.op("attack", &spiderControll::attack);
    f.op("idle", &spiderControll::idle);
    f.op("playerDead", &spiderControll::playerDead);
    f.op("spiderToStartPos", &spiderControll::spiderToStartPos);
    f.op("vorlaCaughtPlayer", &spiderControll::vorlaCaughtPlayer);
    f.op("vorlaCaughtPlayerReset", &spiderControll::vorlaCaughtPlayerReset);
    f.op("spiderIsDead", &spiderControll::spiderIsDead);
}

void spiderControll::start() {
    // Taken before idle(), which plays through this holder; playState() does nothing while it is
    // empty.
    spider2AnimHolder = getComponent<Animator>();
    idle();
}

void spiderControll::playState(const char* state) {
    if (spider2AnimHolder) spider2AnimHolder->play(state);
}

void spiderControll::running() {
    if (!spiderDead) playState("Walk");
}

// playerDead() starts the same state but returns early after a bite, so starting it here shows the
// attack even when no new bite counts.
void spiderControll::attack() {
    if (spiderDead) return;
    playState("attack");
    playerDead();
}

void spiderControll::idle() {
    if (!spiderDead) playState("idle");
}

// The spider keeps to the floor it stands on: it turns about the vertical toward a target (the
// player's own position is at his chest), so running straight ahead never lifts it off the boards.
namespace {
// The result is not normalised and is zero when the target is straight above or below, so a caller
// that needs a direction must test its length. From (0, 0, 0) to (3, 1.5, 4) it gives (3, 0, 4).
Vec3 levelDirection(const SceneObject& from, const SceneObject& to) {
    Vec3 d = to.position() - from.position();
    d.y = 0;
    return d;
}
}  // namespace

// Steps first and turns afterwards, so a new heading counts from the next frame: at speed 5 and dt
// 0.02 the step is 0.1 units along the old forward. Without a target it still walks straight on.
// The food collider has to be on, because the back-off point and the nest notice the spider
// through it.
void spiderControll::walkToward(const Obj& target, float dt) {
    SceneObject& self = object();
    self.setPosition(self.position() + self.forward() * (dt * spiderSpeed));
    if (target) MyHelper::LookAtTarget(levelDirection(self, *target), &self, damping);
    setActive(foodCollider, true);
    setActive(playerCollider, false);
    running();
}

void spiderControll::update() {
    const float dt = deltaTime();
    if (spiderDead) {
        // Counts down from whatever the field held at death. The return below keeps a dead spider
        // from moving or eating.
        spiderDeadTimer -= dt;
        if (spiderDeadTimer <= 0) {
            setActive(inactivateSpider, false);
            setActive(inactivateSpiderTrigger, false);
        }
        return;
    }
    SceneObject& self = object();
    // 1. The hunt and the run to the plate.
    if (!spiderResetNow) {
        // playerCaught suspends the hunt but leaves huntPlayer set; vorlaCaughtPlayerReset()
        // clears both together.
        if (huntPlayer && !playerCaught) {
            // Cleared as soon as it sets out, because playerLeft() refuses to act while the spider
            // counts as home.
            spiderInNest = false;
            self.setPosition(self.position() + self.forward() * (dt * spiderSpeed));
            if (PlayerPos) MyHelper::LookAtTarget(levelDirection(self, *PlayerPos), &self, damping);
            // With the food collider off, the back-off point, the nest and the plate do not react
            // to a spider that is chasing the player.
            setActive(foodCollider, false);
            setActive(playerCollider, true);
            running();
            // Stays set until a bite, a capture or death resets it, so breaking off one hunt and
            // starting another does not repeat the sound.
            if (!soundSeePlayed) {
                soundSeePlayed = true;
                if (auto* s = game::on<spiderSoundEffects>(soundEffectHolder)) s->spiderSeePlayer();
            }
        }
        if (foodTime) {
            spiderInNest = false;
            self.setPosition(self.position() + self.forward() * (dt * kFoodSpeed));
            if (FoodPlate) {
                const Vec3 d = levelDirection(self, *FoodPlate);
                // Toward the plate it turns fully in one frame, without damping. The squared
                // length is tested because a zero vector has no direction: (0.3, 0, 0.4) gives
                // 0.25 and turns, while standing right on the plate gives about 0 and keeps the
                // old rotation.
                if (glm::dot(d, d) > 1e-10f) self.setRotation(lookRotation(d));
            }
            setActive(foodCollider, true);
            setActive(playerCollider, false);
            running();
        }
    }
    // 2. Backing off to the point after the player left; 3. home.
    if (spiderResetNow && !spiderStartEat && !huntPlayer) walkToward(spiderNotHuntPosition, dt);
    // A meal or a new hunt only suspends the way home: the flag stays set until resetSpider clears
    // it at the nest.
    if (spiderRunToNest && !spiderStartEat && !huntPlayer) walkToward(spiderNestPosition, dt);
    // 4. Eating; 5. waiting at the back-off point.
    if (spiderStartEat) {
        spiderEatTimer += dt;
        if (spiderEatTimer >= kEatSeconds) {
            spiderStartEat = false;
            setActive(spiderTrigger2, true);
            setActive(meatOnPlate, false);
            spiderRunToNest = true;
        }
    }
    // Begins when SpiderBackoff reports the arrival. The counter returns to 0 so that the next
    // wait also lasts the full 7 seconds.
    if (spiderBackoff) {
        beforeBackToNestTimer += dt;
        if (beforeBackToNestTimer >= kBackoffWait) {
            beforeBackToNestTimer = 0;
            spiderRunToNest = true;
            spiderBackoff = false;
        }
    }
}

// Refuses after a bite, when the routine is already bringing the spider back, and at home, where
// there is nothing to back off from. Otherwise spiderResetNow shuts off both the hunt and the
// plate run in update() until SpiderBackoff clears it. That volume must be active to do so, which
// is why the caller needs the answer.
bool spiderControll::playerLeft() {
    if (SpiderBitePlayer || spiderInNest) return false;
    huntPlayer = false;
    spiderResetNow = true;
    return true;
}

// SpiderBitePlayer lets one bite through. It is set before the consequences follow and holds until
// the routine has the spider home, or until a capture or its death clears it.
void spiderControll::playerDead() {
    if (spiderDead || SpiderBitePlayer) return;
    setActive(foodCollider, false);
    SpiderBitePlayer = true;
    auto* ai = game::on<EnemyAIVorla>(Vorla);
    if (ai) ai->playerGetCaught = ai->playerFallDeath = true;  // she stops where she is
    // The bite brings her back at once only when she is out and a return is pending; set at any
    // other time the flag would lie in wait and cut short her next knock-out.
    if (auto* back = game::on<vorlaRestart>(gameController);
        back && (back->startTimer || back->startTimer2 || (ai && ai->ragdollSpawn)))
        back->playerFallDead = true;
    // Without this update() would go on taking hunting steps while the routine waits.
    huntPlayer = false;
    playState("attack");
    if (auto* crawl = game::on<playerCrawl>(playerHukaKnapp)) crawl->standUp();
    setActive(playerHukaKnappParent, false);
    if (!soundAttackPlayed) {
        soundAttackPlayed = true;
        if (auto* s = game::on<spiderSoundEffects>(soundEffectHolder)) s->spiderAttackPlayer();
        if (auto* overlay = game::on<playerInBeartrap>(gameController)) overlay->playerBiten();
    }
    startRoutine(spiderToStartPos());
}

// Counted from the bite: at 1 s the spider is put at spiderPlayerPosition, at 1 + 7 = 8 s at
// spiderStartPosition. A missing marker skips that move but not the waiting or the resets.
Routine spiderControll::spiderToStartPos() {
    if (spiderDead) co_return;
    co_await wait(kPutBackAfter);
    if (spiderParent && spiderPlayerPosition)
        spiderParent->setPositionAndRotation(spiderPlayerPosition->position(), spiderPlayerPosition->rotation());
    co_await wait(kHomeAfter);
    if (spiderParent && spiderStartPosition)
        spiderParent->setPositionAndRotation(spiderStartPosition->position(), spiderStartPosition->rotation());
    // The latch opens only after the move home, so for those 8 seconds the zone starts no hunt and
    // a second contact is no second bite.
    spiderInNest = true;
    SpiderBitePlayer = false;
    soundSeePlayed = soundAttackPlayed = false;
    setActive(spiderTrigger2, false);
    setActive(inactivateSpiderTrigger, true);
    idle();
}

// Leaves the spider standing where it is, although it already counts as home; the move itself
// waits for vorlaCaughtPlayerReset().
void spiderControll::vorlaCaughtPlayer() {
    if (spiderDead) return;
    playerCaught = true;
    idle();
    spiderInNest = true;
    SpiderBitePlayer = false;
    soundSeePlayed = soundAttackPlayed = false;
    setActive(spiderTrigger2, false);
    setActive(inactivateSpiderTrigger, true);
}

void spiderControll::vorlaCaughtPlayerReset() {
    if (spiderParent && spiderStartPosition)
        spiderParent->setPositionAndRotation(spiderStartPosition->position(), spiderStartPosition->rotation());
    // Both go together: with playerCaught alone cleared, a hunt from before the capture would
    // resume on the next frame.
    playerCaught = huntPlayer = false;
    idle();
}

void spiderControll::spiderIsDead() {
    // Set first, since from here on running(), idle() and playerDead() refuse. The death state
    // therefore goes straight through playState().
    spiderDead = true;
    playState("die");
    SpiderBitePlayer = soundSeePlayed = soundAttackPlayed = false;
    setActive(foodCollider, false);
    setActive(playerCollider, false);
    setActive(spiderTrigger2, false);
    // The two flags are set as a pair, and vorlaRestart::noArrow() clears them as a pair. While
    // her ragdoll is out neither is touched.
    if (auto* ai = game::on<EnemyAIVorla>(Vorla); ai && !ai->ragdollSpawn)
        ai->playerHaveTeddy = ai->spiderIsDead = true;
    setActive(leavetrigger, false);
    if (auto* s = game::on<spiderSoundEffects>(soundEffectHolder)) s->spiderDie();
}
