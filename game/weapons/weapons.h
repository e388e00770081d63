#pragma once
// The player's weapons, each held like any item: the shotgun (assembled at the workbench from
// three parts, loaded with shells, one shot), the crossbow (loaded with a tranquilliser dart) and
// the pepper spray (five one-second sprays over the whole game). A fire button only sets a
// request; the weapon's component acts on it in its next frame. What a hit does belongs to the
// hit object: the weapon sets a flag or calls an operation on it.
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/ui.h"

class PickUp;

namespace weapons {

/// The operation a shot calls, by name, on every component of the object it hits (and of that
/// object's body, when the body sits on an ancestor). A trap, a switch or anything else that a shot
/// should set off gives itself this operation; the shotgun knows nothing about it.
inline constexpr const char* kShotOp = "shotByGun";

/// Calls kShotOp on what the ray hit.
void reportShot(const eng::RayHit& hit);

/// The shotgun in the hand: its loaded or empty look, its button and ray.
void shotgunPickedUp(PickUp& p);
/// The pepper spray in the hand: no spray running, its button on.
void pepperSprayPickedUp(PickUp& p);
/// The ray rests on a dart ("arrow") or shells ("ammo"): the button and hint, and on a press the
/// crossbow or the shotgun is loaded (or the need-hint shows).
void loadWeapon(PickUp& p, const std::string& tag, eng::SceneObject& hit);

}  // namespace weapons

/// The shotgun's shot, on the gun's ray object (active while a loaded gun is held).
class shootGun : public eng::Behaviour {
    ENGINE_COMPONENT(shootGun)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    static constexpr float kRange = 13;
    // Every layer but 2 and 8: layer 8 holds the house's volumes (hers round her body among them),
    // which a shot passes through to what stands inside.
    static constexpr int kLayerMask = ~((1 << 2) | (1 << 8));

    Obj SeeRay1;  // origin and forward of the shot
    Obj Vorla;
    Obj playerShootAnim;  // the arms: "shootGun"
    bool shooting = false;
    Obj shootButton;
    int power = 0;                  // 500 once started
    Obj ammoCheckHolder;            // has PickUp
    Obj shotgunAnim;                // the gun: "Shoot"
    Obj soundHolder;                // has soundEffects
    eng::PrefabRef vorlaHearSound;  // the shot's noise object
    Obj noiceDP;                    // where the noise object appears
    Obj Spider;
    bool shootingOnGascan = false;
    Obj rat1, rat2;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

private:
    void hitByTag(const eng::RayHit& hit);
};

/// The shotgun's fire button.
class shootGunButton : public eng::Behaviour {
    ENGINE_COMPONENT(shootGunButton)
public:
    eng::Ref<eng::SceneObject> shootHolder;  // has shootGun
    eng::Ref<eng::Button> btn1;
    void describe(eng::Fields& f) override;
    void start() override;
    void TaskOnClick();
};

/// The crossbow's fire button.
class shootArrowButton : public eng::Behaviour {
    ENGINE_COMPONENT(shootArrowButton)
public:
    eng::Ref<eng::SceneObject> shootHolder;  // has ShootArrow
    eng::Ref<eng::Button> btn1;
    void describe(eng::Fields& f) override;
    void start() override;
    void TaskOnClick();
};

/// The crossbow's shot, on its ray object (active while a loaded crossbow is held): the dart flies
/// from its spawn point toward what the aim rests on, or along the aim when it rests on nothing.
class ShootArrow : public eng::Behaviour {
    ENGINE_COMPONENT(ShootArrow)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    static constexpr float kRange = 100;
    static constexpr float kDartSpeed = 30;

    Obj SeeRay;
    eng::PrefabRef arrow;  // the flying dart
    Obj bulletSpawn;
    bool shooting = false;
    Obj shootButton;
    Obj arrowCheckHolder;  // has PickUp
    Obj laddad, Oladdad;   // the loaded and unloaded looks
    Obj Arrow;             // the dart on the crossbow
    Obj soundHolder;

    void describe(eng::Fields& f) override;
    void update() override;
};

/// The spray button: a press sprays for one second while sprays are left.
class sprayPepper : public eng::Behaviour {
    ENGINE_COMPONENT(sprayPepper)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    Obj spray;        // the particle emitter
    Obj soundHolder;  // the spray's sound object
    eng::Ref<eng::Button> btn1;
    bool sprayTime = false;  // a spray is running
    Obj checkSpray;          // has checkSprayCounter

    void describe(eng::Fields& f) override;
    void start() override;
    /// The button going away (the spray dropped or swapped, the day over) ends a running spray.
    void onDisable() override;
    void TaskOnClick();
    /// One second of spray, then it stops.
    eng::Routine time();

private:
    void stopSpray();
    eng::RoutineHandle running_;
};

/// The sprays left, for the whole game, and the empty text.
class checkSprayCounter : public eng::Behaviour {
    ENGINE_COMPONENT(checkSprayCounter)
public:
    eng::Ref<eng::SceneObject> sprayEmptyText;
    float sprayCounter = 5;
    bool textTimerOnOff = false;
    float textTimer = 0;

    void describe(eng::Fields& f) override;
    void update() override;
    /// Shows the empty text for 3 seconds.
    void checkingSpray();
};

/// The workbench: the player standing there with a part puts it on the bench; all three make the
/// gun and its shells appear.
class DeliverShotgunParts : public eng::Behaviour {
    ENGINE_COMPONENT(DeliverShotgunParts)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    Obj Player;  // has PickUp
    bool shotgunPart1 = false, shotgunPart2 = false, shotgunPart3 = false;
    Obj shotgunPart1Table, shotgunPart2Table, shotgunPart3Table;
    Obj shotgunPart1Hand, shotgunPart2Hand, shotgunPart3Hand;
    Obj dropObjectButton;
    Obj Shotgun;   // the assembled gun on the bench
    Obj moreAmmo;  // shells on the bench
    std::string placeObjectSound;

    void describe(eng::Fields& f) override;
    void onTriggerStay(eng::Collider& other) override;
};

/// A gasoline can that a shot sets off.
class explode : public eng::Behaviour {
    ENGINE_COMPONENT(explode)
public:
    eng::Ref<eng::SceneObject> explosion;
    eng::Ref<eng::SceneObject> parent;  // the can's visible object

    void describe(eng::Fields& f) override;
    void explodeNow();
};
