/*
 * Trigger volumes that each turn an entry by the player, or by a tagged volume, into a small
 * change on other objects. Components are looked up through the scene references at the moment of
 * the event, and a missing one skips just its own step. Some handlers can run again and again,
 * while others switch off or destroy an object so that the event is spent.
 */
#include "core/refs.h"
#include "player/player_triggers.h"

#include "audio/backgroundSound.h"
#include "audio/soundEffects.h"
#include "doors/openDoors.h"
#include "items/mechanisms.h"
#include "player/FPSControllerNEW.h"

using namespace eng;

using game::isPlayer;
using game::on;

void stratFallTimer::describe(Fields& f) {
    f.field("player", player);
    f.field("Sound1", Sound1);
    f.field("Sound2", Sound2);
}
void stratFallTimer::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* c = on<FPSControllerNEW>(player)) c->fallTimerStarted = true;
    if (auto* s = on<backgroundSound>(Sound1)) s->fadeDown = true;
    if (auto* s = on<backgroundSound>(Sound2)) s->fadeUp = true;
}

void CanJumpOut::describe(Fields& f) { f.field("player", player); }
void CanJumpOut::onTriggerEnter(Collider& other) {
    // d is tested first, so a player reference without openDoors leaves the event without effect.
    // Enter sets the permission and exit takes it back, so the two handlers must write the same
    // flag.
    if (auto* d = on<openDoors>(player); d && isPlayer(other)) d->canJumpOut = true;
}
void CanJumpOut::onTriggerExit(Collider& other) {
    if (auto* d = on<openDoors>(player); d && isPlayer(other)) d->canJumpOut = false;
}

void CanJumpIn::describe(Fields& f) { f.field("player", player); }
void CanJumpIn::onTriggerEnter(Collider& other) {
    if (auto* d = on<openDoors>(player); d && isPlayer(other)) d->canJumpIn = true;
}
void CanJumpIn::onTriggerExit(Collider& other) {
    if (auto* d = on<openDoors>(player); d && isPlayer(other)) d->canJumpIn = false;
}

void playerResetFloor::describe(Fields& f) {
    f.field("player", player);
    f.field("playerResetPos", playerResetPos);
    f.looksUpTag("resetfloor");
}
void playerResetFloor::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("resetfloor") || !player || !playerResetPos) return;
    player->setPosition(playerResetPos->position());
}

void resetFloorTrigger::describe(Fields& f) {
    f.field("bats", bats);
    f.field("triggerHolder", triggerHolder);
}
void resetFloorTrigger::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    if (bats) bats->setActive(true);
    if (triggerHolder) engine().destroy(*triggerHolder);
}

void playerLandBR::describe(Fields& f) { f.field("soundHolder", soundHolder); }
void playerLandBR::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* fx = on<soundEffects>(soundHolder)) fx->playerLandBRSound();
    // Reached even when no soundEffects was found: the one entry is used up either way.
    object().setActive(false);
}

void triggerFallFloor::describe(Fields& f) {
    f.field("bit1", bit1);
    f.field("bit2", bit2);
    f.field("bit3", bit3);
    f.field("bit4", bit4);
    f.field("soundHolder", soundHolder);
    f.field("placePlankTrigger", placePlankTrigger);
}
void triggerFallFloor::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    // A board without a Body is skipped and the others still fall.
    for (const Ref<SceneObject>* bit : {&bit1, &bit2, &bit3, &bit4})
        if (auto* b = on<Body>(*bit)) b->setKinematic(false);
    if (auto* hole = on<placePlanka>(placePlankTrigger)) hole->holeOpen = true;
    if (auto* fx = on<soundEffects>(soundHolder)) fx->playerFallFloor();
    // Comes last, after the references held by this component have been used; with the object gone
    // the floor cannot give way twice.
    engine().destroy(object());
}
