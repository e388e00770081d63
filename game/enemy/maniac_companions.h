#pragma once
// The maniac's companions: its breathing voice and its scream, and the volumes that move it (or a
// second creature that carries AIfollow) to fixed points.
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"

/// The maniac's breath on its own audio source: each operation sets its clip and plays it.
class maniacBreath : public eng::Behaviour {
    ENGINE_COMPONENT(maniacBreath)
public:
    std::string breathSlow, breathFast, hurt, freezed;

    void describe(eng::Fields& f) override;
    void start() override;
    void maniacBreathSlow() { playClip(breathSlow); }
    void maniacBreathFast() { playClip(breathFast); }
    void maniachurt() { playClip(hurt); }
    void maniafreezed() { playClip(freezed); }

private:
    void playClip(const std::string& clip);
};

/// The maniac's scream: the chase's first sight on its own source; the sword's hit and the scream
/// as one-shots at its position (the scene may bind them to clip events).
class maniacScream : public eng::Behaviour {
    ENGINE_COMPONENT(maniacScream)
public:
    std::string seePlayerSound, hitSword, scream;

    void describe(eng::Fields& f) override;
    void maniacSeePlayer();
    void swordHit();
    void ManiacScream();
};

/// An object tagged "Maniac" entering moves the maniac to `teleportPointNOS`.
class teleportAwayTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(teleportAwayTrigger)
public:
    eng::Ref<eng::SceneObject> teleportPointNOS;
    eng::Ref<eng::SceneObject> NOS;  // the maniac

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The player entering moves a creature carrying AIfollow to `teleportPoint` (off, moved, on
/// again), only while it does not know where the player is.
class TeleportMonster : public eng::Behaviour {
    ENGINE_COMPONENT(TeleportMonster)
public:
    eng::Ref<eng::SceneObject> monster;
    eng::Ref<eng::SceneObject> teleportPoint;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The same for the second creature, `mom`.
class MomTeleport : public eng::Behaviour {
    ENGINE_COMPONENT(MomTeleport)
public:
    eng::Ref<eng::SceneObject> mom;
    eng::Ref<eng::SceneObject> teleportPoint;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
