/*
 * Gives the maniac its voices and moves creatures between fixed points. Breathing and the
 * first-sight sound set a clip on the component's own audio source, while the sword's hit and the
 * scream are one-shots at its position that leave that source alone. The teleport volumes act on
 * the creature they reference, not on the collider that entered. The two player-driven volumes
 * share teleportCreature(), which leaves a creature that has seen the player where it is.
 */
#include "enemy/maniac_companions.h"

#include "core/refs.h"
#include "doors/door_common.h"
#include "enemy/AIfollow.h"
#include "engine/audio_source.h"

using namespace eng;

void maniacBreath::describe(Fields& f) {
    f.field("breathSlow", breathSlow);
    f.field("breathFast", breathFast);
    f.field("hurt", hurt);
    f.field("freezed", freezed);
    f.op("maniacBreathSlow", &maniacBreath::maniacBreathSlow);
    f.op("maniacBreathFast", &maniacBreath::maniacBreathFast);
    f.op("maniachurt", &maniacBreath::maniachurt);
    f.op("maniafreezed", &maniacBreath::maniafreezed);
}

void maniacBreath::start() {
    auto* source = getComponent<AudioSource>();
    if (!source) return;
    source->play();
    source->setClip(breathSlow);
}

// All four breaths go through the one source, so a new breath takes the place of the one before
// it. Without a source the call does nothing.
void maniacBreath::playClip(const std::string& clip) {
    auto* source = getComponent<AudioSource>();
    if (!source) return;
    source->setClip(clip);
    source->play();
}

void maniacScream::describe(Fields& f) {
    f.field("seePlayerSound", seePlayerSound);
    f.field("hitSword", hitSword);
    f.field("scream", scream);
    f.op("maniacSeePlayer", &maniacScream::maniacSeePlayer);
    f.op("swordHit", &maniacScream::swordHit);
    f.op("ManiacScream", &maniacScream::ManiacScream);
}

void maniacScream::maniacSeePlayer() {
    auto* source = getComponent<AudioSource>();
    if (!source) return;
    source->setClip(seePlayerSound);
    source->play();
}

void maniacScream::swordHit() { doors::playOnceAt(engine(), hitSword, object().position()); }
void maniacScream::ManiacScream() { doors::playOnceAt(engine(), scream, object().position()); }

void teleportAwayTrigger::describe(Fields& f) {
    f.field("teleportPointNOS", teleportPointNOS);
    f.field("NOS", NOS);
    f.looksUpTag("Maniac");
}

void teleportAwayTrigger::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Maniac") || !NOS || !teleportPointNOS) return;
    // The tagged collider only sets this off; what moves is NOS, and it keeps its rotation.
    NOS->setPosition(teleportPointNOS->position());
}

namespace {
// Off, moved and on again (the agent lands on the mesh at the new point), only while the creature
// does not know where the player is.
void teleportCreature(const Ref<SceneObject>& creature, const Ref<SceneObject>& point, const Collider& other) {
    if (!game::isPlayer(other) || !creature || !point) return;
    // AIfollow must sit on the referenced object itself: a creature without it is never moved, as
    // there is no seePlayer to ask.
    auto* ai = creature->getComponent<AIfollow>();
    if (!ai || ai->seePlayer) return;
    creature->setActive(false);
    creature->setPosition(point->position());
    creature->setActive(true);
}
}  // namespace

void TeleportMonster::describe(Fields& f) {
    f.field("monster", monster);
    f.field("teleportPoint", teleportPoint);
}
// The volume stays active afterwards, so each later entry can move the creature again while it has
// not seen the player.
void TeleportMonster::onTriggerEnter(Collider& other) { teleportCreature(monster, teleportPoint, other); }

void MomTeleport::describe(Fields& f) {
    f.field("mom", mom);
    f.field("teleportPoint", teleportPoint);
}
void MomTeleport::onTriggerEnter(Collider& other) { teleportCreature(mom, teleportPoint, other); }
