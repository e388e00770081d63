// Her knock-outs (arrow, shot, car, sauna), the ragdoll and the gone text, the pepper blindness
// and the sauna's timers: steps 4.3, 8, 9 and 10 of her physics step.
#include <cmath>

#include "audio/music_faders.h"
#include "core/MyHelper.h"
#include "core/refs.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "doors/door_common.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/EnemyEye.h"
#include "engine/physics.h"
#include "run/playerDead.h"
#include "ui/VorlaGoneText.h"

using namespace eng;

namespace {
constexpr float kArrowClipSpeed = 0.8f;
constexpr float kRagdollDelay = 3;  // seconds of "arrowHit" before she falls
}  // namespace

// The music holder is told of her death before the latch is tested, so a repeated hit sets that
// flag again, while only the first hit stops her and returns true. Callers start their fall only
// on true.
bool EnemyAIVorla::knockOutOnce() {
    if (VorlaHuntMusicHolder)
        if (auto* fade = VorlaHuntMusicHolder->getComponent<fadeUpDownVorlaHunt>()) fade->vorlaDead = true;
    if (ragdollSpawn) return false;  // one knock-out until she is back
    ragdollSpawn = true;
    setAgentSpeed(0);
    huntPlayer = false;
    return true;
}

// When several hit flags are set, the arrow goes before the gun and the gun before the car. The
// arrow leaves her on her feet through its clip, while gun and car drop her within this same call.
void EnemyAIVorla::knockOutStart() {
    if (hitByArrow) {
        if (!knockOutOnce()) return;
        object().setTag("Untagged");
        crossFade("arrowHit");
        if (ClipState* s = MyHelper::AnimState(animH.get(), "arrowHit")) s->speed = kArrowClipSpeed;
        startRoutine(vorlaHitByArrow());
    } else if (hitByGun) {
        if (knockOutOnce()) vorlaHitByGun();
    } else if (hitByCar) {
        if (!knockOutOnce()) return;
        object().setTag("Untagged");
        vorlaHitByCar();
    }
}

// The sauna starts this routine too, without the arrow clip, so there she also falls three seconds
// after the knock-out.
Routine EnemyAIVorla::vorlaHitByArrow() {
    co_await wait(kRagdollDelay);
    spawnRagdoll(false);
}

void EnemyAIVorla::vorlaHitByCar() { spawnRagdoll(false); }

void EnemyAIVorla::vorlaHitByGun() { spawnRagdoll(true); }

void EnemyAIVorla::spawnRagdoll(bool shot) {
    // With the end scene running, nothing below happens: no ragdoll, no text, and her body keeps
    // its colliders, though ragdollSpawn stays set.
    if (auto* dead = game::on<playerDead>(gameController); dead && dead->endSceneRunning) return;
    if (const PrefabRef& tmpl = shot ? vorlaForceRagdoll : vorlaRagdoll)
        engine().spawn(*tmpl, object().position(), object().rotation());
    game::setActive(vorlaDisaper, false);
    // She is gone until she comes back: her body neither blocks the way nor pushes her ragdoll.
    for (Collider* c : object().getComponents<Collider>())
        if (!c->isTrigger) c->setEnabled(false);
    Obj* text = nullptr;
    // The level and the kind of hit pick one text. A stored 5 with a shot gives
    // vorlaGoneExtremeShotText, as 3 does; a stored 4 leaves the pointer null and shows nothing.
    switch (storedInt(engine(), keys::DiffData)) {
        case 0: text = shot ? &vorlaGoneNormalShotText : &vorlaGoneNormalText1; break;
        case 1: text = shot ? &vorlaGoneEasyShotText : &vorlaGoneEasyText1; break;
        case 2: text = shot ? &vorlaGoneHardShotText : &vorlaGoneHardText1; break;
        case 3:
        case 5: text = shot ? &vorlaGoneExtremeShotText : &vorlaGoneExtremeText1; break;
        default: break;  // practice shows none
    }
    if (text)
        if (auto* t = game::on<VorlaGoneText>(*text)) t->textOnOff = true;
}

// --- the sauna -------------------------------------------------------------------------------

void EnemyAIVorla::saunaStep(float dt) {
    // With the switch on but bastuBomNere false, no branch runs and the timers keep their values.
    if (bastuswitchOn && bastuBomNere) {
        bastuTimer -= dt;
        bastuDoorTimer -= dt;
        // The timer stays at or below zero afterwards, so this block runs again on later steps
        // with the same flags.
        if (bastuTimer <= 0) {
            vorlaInBastu = false;
            bastuKilled = true;
            // The same once-only start as every knock-out: a dart in the heat starts no second one.
            if (knockOutOnce()) startRoutine(vorlaHitByArrow());
        }
        // bastuTimeOff lets the door give way once, although its timer goes on falling.
        if (bastuDoorTimer <= 0 && !bastuTimeOff) saunaDoorGivesWay();
    } else if (!bastuswitchOn && bastuBomNere) {
        if (!bastuTimeOff) {
            // The door's countdown goes on from where it stood when the heat was switched off.
            bastuDoorTimer -= dt;
            if (bastuDoorTimer <= 0) {
                saunaDoorGivesWay();
                StartbastuSafeTimer = true;
            }
        }
        if (StartbastuSafeTimer) {
            bastuSafeTimer += dt;
            if (bastuSafeTimer >= 30) {
                StartbastuSafeTimer = false;
                MyHelper::PlayAnim(bastuDoor.get(), "InnerdoorOpen");
            }
        }
    } else if (!bastuswitchOn && !bastuBomNere) {
        bastuDoorTimer = 20;
    }
}

void EnemyAIVorla::saunaDoorGivesWay() {
    bastuTimeOff = true;
    // On this tag doorProbe rattles the door and from four seconds on plays its opening clip; on
    // "bastudoorLocked" it plays none.
    if (bastuDoor) bastuDoor->setTag("innerdoorLocked");  // now a locked inner door to her
    doors::setCarve(bastuDoorCarv.get(), false);
}

// --- pepper ----------------------------------------------------------------------------------

void EnemyAIVorla::setBlindParts(bool seeing) {
    // Triggers are switched too, unlike in spawnRagdoll, which leaves them on.
    for (Collider* c : object().getComponents<Collider>()) c->setEnabled(seeing);
    if (vorlaEye)
        if (auto* eye = vorlaEye->getComponent<EnemyEye>()) eye->setEnabled(seeing);
}

void EnemyAIVorla::pepperStep(float dt) {
    huntPlayer = false;
    setHuntFade(false);
    game::setActive(vorlaLock, true);
    // Cleared again on each blind step, so a sighting or chase set in between does not last.
    seePlayer = vorlaIsFollow = playerNearVorla = false;
    setBlindParts(false);
    blindTimer -= dt;
    // The reaction plays twice: on the first blind step, if vorlaPepperReact is still false, and
    // again here as her sight returns. The timer is refilled to 30 for the next dose.
    if (blindTimer < 0) {
        setBlindParts(true);
        game::setActive(vorlaCloseTrigger, false);
        game::setActive(vorlaLock, false);
        hitByPepper = false;
        blindTimer = 30;
        vorlaPepperReact = true;
        vorlaHitByPepper();
    } else if (!vorlaPepperReact) {
        vorlaPepperReact = true;
        vorlaHitByPepper();
    }
}

void EnemyAIVorla::pepperReactionEnd() {
    // While the clip still plays this returns early, so it has to be called again until the clip
    // is over; only then does she get a new waypoint.
    if (MyHelper::IsPlaying(animH.get(), "pepperHit")) return;
    hitByPepperStart = false;
    pepperAnimDone();
}

void EnemyAIVorla::vorlaHitByPepper() {
    setAgentSpeed(0);
    crossFade("pepperHit");
}

void EnemyAIVorla::pepperAnimDone() {
    drawWaypoint();
    newNav();
}
