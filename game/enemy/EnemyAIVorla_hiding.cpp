// The enemy and the hiding places: once she has followed the player to the bed, coffin or car he
// slipped into, she stands at it, turns to it and after three seconds pulls him out; and her side
// of a capture, with the strikes out of a coffin, out of the car and in the open.
#include "audio/music_faders.h"
#include "audio/soundEffects.h"
#include "audio/soundEffectsBeds.h"
#include "car/checkTheCar.h"
#include "core/MyHelper.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/sight_triggers.h"
#include "enemy/spiderControll.h"
#include "player/bedEyes.h"
#include "player/hidingPlaces.h"
#include "player/playerCrawl.h"
#include "player/playerInBeartrap.h"
#include "run/playerCaught.h"
#include "run/playerCaughtUnderBed.h"

using namespace eng;

namespace {
constexpr float kLookSeconds = 3;      // standing at a hiding place before she pulls him out
constexpr float kNearHidingPlace = 4;  // closer than this to her target, she is at it
}  // namespace

// The wait at a hiding place she has reached: she stops, faces it and counts (only while she is
// not already peering under a bed). True once she has stood there for the three seconds.
bool EnemyAIVorla::waitAtHidingPlace(float dt) {
    if (!vorlaLookUnderBed && !standing()) crossFade("idle");
    setAgentSpeed(0);
    facePlayerBed();
    if (!vorlaLookUnderBed) timerBed += dt;
    return timerBed >= kLookSeconds;
}

void EnemyAIVorla::checkHidingPlace(float dt) {
    if (distanceWaypoint >= kNearHidingPlace) {
        if (vorlaIsFollow && !inHidingPlace()) followPlayer();
        return;
    }
    const auto off = [](Obj& o) {
        if (o) o->setActive(false);
    };
    if (playerHidingUnderBed && vorlaIsFollow) {
        if (!waitAtHidingPlace(dt) || !playerHidingUnderBed) return;
        off(optionButton);
        crossFade("lookBed");
        vorlaLookUnderBed = true;
        timerBed = safeTimer = 0;
        off(allBedButtons);
        // The view from under each bed he is in swings to her face, and the bed's sound plays once.
        const struct {
            bool set;
            Obj& cam;
            Obj& sound;
            BedEyesBase* (*eyes)(SceneObject&);
        } beds[] = {
            {hidingUnderBed1, bedCam1, soundHolder1,
             [](SceneObject& o) -> BedEyesBase* { return o.getComponent<bedEyes>(); }},
            {hidingUnderBed2, bedCam2, soundHolder2,
             [](SceneObject& o) -> BedEyesBase* { return o.getComponent<bedEyes2>(); }},
            {hidingUnderBed3, bedCam3, soundHolder3,
             [](SceneObject& o) -> BedEyesBase* { return o.getComponent<bedEyes3>(); }},
        };
        for (const auto& bed : beds) {
            if (!bed.set) continue;
            if (bed.cam)
                if (BedEyesBase* eyes = bed.eyes(*bed.cam)) eyes->lookAtVorla = true;
            if (!soundPlaying) {
                soundPlaying = true;
                if (bed.sound)
                    if (auto* s = bed.sound->getComponent<soundEffectsBeds>()) s->playerCaught();
            }
        }
        if (gameController)
            if (auto* under = gameController->getComponent<playerCaughtUnderBed>())
                startRoutine(under->EndDayUnderBed());
        soundPlaying = false;
        return;
    }
    if ((playerHidingInCoffin || playerHidingInCoffinBackyard) && vorlaIsFollow) {
        if (!waitAtHidingPlace(dt) || !(playerHidingInCoffin || playerHidingInCoffinBackyard)) return;
        off(optionButton);
        timerBed = safeTimer = 0;
        off(allBedButtons);
        startRoutine(Playercaught());
        return;
    }
    if (playerHidingInCar && vorlaIsFollow && vorlaStandBesideCar) {
        auto* car = gameController ? gameController->getComponent<checkTheCar>() : nullptr;
        if (car && car->carMoving) return;  // the car is not looked into while it drives
        if (!waitAtHidingPlace(dt) || !playerHidingInCar) return;
        off(optionButton);
        timerBed = safeTimer = 0;
        off(allBedButtons);
        off(startCarButton);
        off(forwardButton);
        off(reverseButton);
        startRoutine(Playercaught());
        return;
    }
    if (vorlaIsFollow && !inHidingPlace()) followPlayer();
}

// The player's side of the capture begins (the view turns to her and zooms).
void EnemyAIVorla::takePlayer() {
    if (player)
        if (auto* pc = player->getComponent<playerCaught>()) {
            pc->vorlaTakePlayer = true;
            pc->startFOV = true;
        }
}

// Her hands on the player: he stands up, the crouch control goes, she strikes, and the player's
// side of the capture begins. The car adds its own sound.
void EnemyAIVorla::strike(bool fromCar) {
    if (playerHukaKnapp)
        if (auto* crouch = playerHukaKnapp->getComponent<playerCrawl>()) crouch->standUp();
    if (playerHukaKnappParent) playerHukaKnappParent->setActive(false);
    crossFade("Hit");
    takePlayer();
    if (fromCar && playerSounds)
        if (auto* sfx = playerSounds->getComponent<soundEffects>()) sfx->CarOut();
    if (nightmare() && VorlaHuntMusicHolder)
        if (auto* fade = VorlaHuntMusicHolder->getComponent<fadeUpDownVorlaHunt>()) {
            fade->vorlaSmackPlayer = true;
            fade->playerCaught = true;
        }
}

void EnemyAIVorla::showHit() {
    if (gameController)
        if (auto* overlay = gameController->getComponent<playerInBeartrap>()) overlay->playerHit();
}

// Out of a coffin or the car: the player is put beside it and shown, the lid opens, and she
// strikes (or only stands, when he is not to be hit); the hit shows 0.9 s later.
Routine EnemyAIVorla::strikeOutOfHidingPlace(Obj playerAt, Obj lid, bool fromCar) {
    if (Player && playerAt) Player->setPosition(playerAt->position());
    if (Player) Player->setActive(true);
    if (lid) lid->setActive(false);
    setAgentSpeed(0);
    if (dontHitPlayer) {
        crossFade("idle");
    } else {
        strike(fromCar);
        if (fromCar) {
            playerStartCar = false;
            if (engineOnSound) engineOnSound->setActive(false);
            if (engineOffSound) engineOffSound->setActive(true);
            if (engineStartSound) engineStartSound->setActive(false);
            vorlaStandBesideCar = false;
            if (ObjectHolder) ObjectHolder->setActive(true);
        }
    }
    co_await wait(0.6f);
    co_await wait(0.3f);
    showHit();
    if (fromCar && engineOffSound) engineOffSound->setActive(false);
    VorlaGonnaSmack = false;
}

Routine EnemyAIVorla::Playercaught() {
    if (disabled() || playerInHole) co_return;
    if (!playerCaughtLastTime) {
        // The plain capture: she holds the player and the end of the day takes over.
        if (!playerHidingUnderBed && playerHukaKnapp)
            if (auto* crouch = playerHukaKnapp->getComponent<playerCrawl>()) crouch->standUp();
        if (playerHukaKnappParent) playerHukaKnappParent->setActive(false);
        if (standing()) crossFade("idle");
        takePlayer();
        VorlaGonnaSmack = false;
        setAgentSpeed(0);
        co_return;
    }
    if (playerHidingUnderBed) {
        setAgentSpeed(0);
        co_return;
    }
    if (playerHidingInCoffin) {
        if (coffinLock) coffinLock->setLocalEulerAngles({-153.846f, 0, 0});
        co_await strikeOutOfHidingPlace(PlayerCoffinPos, coffinHead1, false);
    } else if (playerHidingInCoffinBackyard) {
        if (coffinLockBY) coffinLockBY->setLocalEulerAngles({165.669f, 0, 0});
        co_await strikeOutOfHidingPlace(PlayerCoffinBYPos, coffinHead2, false);
    } else if (playerHidingInCar) {
        co_await strikeOutOfHidingPlace(PlayerCarPos, carHead, true);
    } else {
        // In the open.
        playerNearVorla = VorlaGonnaSmack = false;
        setAgentSpeed(0);
        if (dontHitPlayer) {
            crossFade("idle");
        } else {
            strike(false);
            if (Spider && Spider->activeInHierarchy())
                if (auto* spider = Spider->getComponent<spiderControll>()) spider->vorlaCaughtPlayer();
        }
        co_await wait(0.6f);
        if (playerSounds)
            if (auto* sfx = playerSounds->getComponent<soundEffects>()) sfx->playerGetHit();
        co_await wait(0.3f);
        showHit();
    }
    setAgentSpeed(0);
}
