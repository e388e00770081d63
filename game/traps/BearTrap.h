#pragma once
// The bear traps she drops while she searches. A trap the player walks into snaps shut and holds
// him (he can look about and use the remove button, nothing else) while the snap calls her to
// the spot; a dropped item, a shot or a player crawling through a hole springs it harmlessly and
// it goes some seconds later. The nightmare variant (`organicBeartrap`) breathes until it snaps.
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"

class EnemyAIVorla;

namespace traps {
inline constexpr const char* kCaughtTag = "BearTrapActivated";
inline constexpr const char* kSnapClip = "Beartrap";
inline constexpr const char* kLiveClip = "BeartrapLive";
/// Whether an object of this tag springs a trap it touches (the carried items' tags).
bool springsTrap(const std::string& tag);
}  // namespace traps

class BearTrap : public eng::Behaviour {
    ENGINE_COMPONENT(BearTrap)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    bool beartrapOn = false;     // the trap has snapped; it never catches twice
    bool beartrapShot = false;   // request to spring it harmlessly (the gun, or the trap itself)
    Obj Vorla;                   // "VorlaParent", looked up at start
    eng::PrefabRef spawnObject;  // the noise marker ("TempNavObjects" when left empty)
    // Looked up by name every frame.
    Obj joystick, footstepScriptHolder, player, playerHead, VorlaEye, crawlButtonParent, crawlButton, allBedButtons;
    std::string ObjectLjud;       // the snap
    std::string BeartrapOnFloor;  // landing on the floor
    float timer = 120;            // remaining lifetime in seconds
    bool timerStart = false;      // the lifetime counts down
    bool playerStuck = false;     // the player is held; the lifetime stops
    Obj gameController;           // "GameController", carries playerInBeartrap

    static constexpr float kHeldHeight = 2.31f;
    static constexpr float kItemLifetime = 20;
    static constexpr float kShotLifetime = 10;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onDestroy() override;

    /// Springs the trap harmlessly: snaps, calls her, goes 10 s later. Nothing once it has snapped.
    void beartrapDestroyed();
    /// A shot hit the trap: it springs at its next frame (what the gun calls).
    void shot() { beartrapShot = true; }

private:
    void refreshLookups();
    void catchPlayer(EnemyAIVorla& ai);
    /// Kinematic, the snap clip and the snap sound.
    void snap();
    /// Her hearing flags and a marker at the trap (the noise makers' contract).
    void noiseCall(bool clearSearchTimer);
};

/// The nightmare trap: it starts breathing two seconds after it appears and stops once it snaps.
class organicBeartrap : public eng::Behaviour {
    ENGINE_COMPONENT(organicBeartrap)
public:
    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    eng::Routine startLive();
};
