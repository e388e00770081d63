#pragma once
// The noise makers: things that fall, get dropped or get walked over and tell the enemy where to
// go. Each one that makes a noise raises her hearing flags on `EnemyAIVorla` and leaves a marker
// "TempNavObjects(Clone)" where the noise was; the marker it finds from an earlier noise is
// renamed "TempNavObjects(Clone)Old" and removed half a second later. Pieces of furniture that
// came down get "(Clone)" appended to their names so the tidy-up puts them back.
#include <string>
#include <vector>

#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/physics.h"

class EnemyAIVorla;

namespace noise {
inline constexpr const char* kMarker = "TempNavObjects(Clone)";
inline constexpr const char* kMarkerOld = "TempNavObjects(Clone)Old";
inline constexpr const char* kMarkerTemplate = "TempNavObjects";
}  // namespace noise

/// What the falling members share. Not a component of its own.
class FallingNoise : public eng::Behaviour {
public:
    using Obj = eng::Ref<eng::SceneObject>;

    Obj Vorla;                   // "VorlaParent", looked up at start
    eng::PrefabRef spawnObject;  // the marker template ("TempNavObjects" when left empty)
    Obj ParentObject;            // the visible object whose fall makes the noise
    std::string ObjectLjud;      // impact clip
    bool touchGround = false;
    bool haveMakedSound = false;
    Obj objectResetPos;  // "ObjectResetPoint", looked up at start

    void start() override;
    void onTriggerEnter(eng::Collider& other) override;

    /// Wait 2 s, then haveMakedSound = true.
    eng::Routine HaveMakedSound();

protected:
    void describeCommon(eng::Fields& f);
    /// One contact with an object of this tag; the member's own sequence as a timed routine.
    virtual eng::Routine contact(std::string tag) = 0;
    /// Raises her hearing flags; false when she is missing (a broken scene).
    bool alertEnemy(bool clearResetSafeTimer);
    /// Contract step 2 at this object's pose. True when a current marker was renamed: the
    /// caller then removes the old one half a second later.
    bool placeMarker();
    eng::Routine removeOldMarkerLater();
    void playImpact(const std::string& clip);
    void ownVolumesOff();
    /// ParentObject's volume off (also its capsule when asked), its body kinematic, "(Clone)"
    /// appended to its name.
    void knockedOver(bool capsuleToo = false);
    /// Collisions between ParentObject and the player's capsule are ignored from now on.
    void ignorePlayer(eng::Collider& player);
    void moveParentToReset();
    bool isFloor(const std::string& tag) const { return tag == "golv"; }
};

/// Makes noise on its first floor contact.
class objectFallFloor : public FallingNoise {
    ENGINE_COMPONENT(objectFallFloor)
public:
    void describe(eng::Fields& f) override;

protected:
    eng::Routine contact(std::string tag) override;
};

/// Makes noise on every floor contact until its volume goes off.
class ObjectFallFloorMultiple : public FallingNoise {
    ENGINE_COMPONENT(ObjectFallFloorMultiple)
public:
    void describe(eng::Fields& f) override;

protected:
    eng::Routine contact(std::string tag) override;
};

/// Once; the piece is removed 13 s after it landed.
class ObjectFallFloorDestroys : public FallingNoise {
    ENGINE_COMPONENT(ObjectFallFloorDestroys)
public:
    void describe(eng::Fields& f) override;

protected:
    eng::Routine contact(std::string tag) override;
};

/// A picture coming off the wall: a random clip of its list on every floor contact.
class objectsFallFloorTavla : public FallingNoise {
    ENGINE_COMPONENT(objectsFallFloorTavla)
public:
    std::vector<std::string> ObjectLjudList;
    bool notMore = false;
    void describe(eng::Fields& f) override;
    /// Appends "(Clone)" to ParentObject's name, once.
    void nameIt();

protected:
    eng::Routine contact(std::string tag) override;
};

/// A candlestick: every floor contact.
class ljusstakeFallFloar : public FallingNoise {
    ENGINE_COMPONENT(ljusstakeFallFloar)
public:
    void describe(eng::Fields& f) override;

protected:
    eng::Routine contact(std::string tag) override;
};

/// Floor or gravel, silently; its own object goes 5 s later.
class noiceObjectFalls : public FallingNoise {
    ENGINE_COMPONENT(noiceObjectFalls)
public:
    void describe(eng::Fields& f) override;
    /// Wait 5 s, then this object is removed.
    eng::Routine destroy();

protected:
    eng::Routine contact(std::string tag) override;
};

/// A dropped item: every floor contact; it stops pushing the player; the reset floor puts it back.
class HandObjectFalls : public FallingNoise {
    ENGINE_COMPONENT(HandObjectFalls)
public:
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;

protected:
    eng::Routine contact(std::string tag) override;
};

/// An arrow that dropped: every floor contact; the reset floor puts it back.
class arrowFalls : public FallingNoise {
    ENGINE_COMPONENT(arrowFalls)
public:
    void describe(eng::Fields& f) override;

protected:
    eng::Routine contact(std::string tag) override;
};

/// Boxes, planks and the like: every floor contact; once it has made its sound it stops pushing
/// the player.
class SettlingNoise : public FallingNoise {
public:
    void onTriggerEnter(eng::Collider& other) override;

protected:
    eng::Routine settle(std::string tag, bool soundFirst, bool removeParent);
};

class KartongMakeSound : public SettlingNoise {
    ENGINE_COMPONENT(KartongMakeSound)
public:
    void describe(eng::Fields& f) override;

protected:
    eng::Routine contact(std::string tag) override;
};

class PlanksMakesSound : public SettlingNoise {
    ENGINE_COMPONENT(PlanksMakesSound)
public:
    void describe(eng::Fields& f) override;

protected:
    eng::Routine contact(std::string tag) override;
};

class objectSoundAndDestroys : public SettlingNoise {
    ENGINE_COMPONENT(objectSoundAndDestroys)
public:
    void describe(eng::Fields& f) override;

protected:
    eng::Routine contact(std::string tag) override;
};

/// A volume the player walks into (a creaking floor): she hears him there.
class VorlaHear : public eng::Behaviour {
    ENGINE_COMPONENT(VorlaHear)
public:
    eng::Ref<eng::SceneObject> Vorla;  // from the scene
    eng::PrefabRef spawnObject;
    std::string PlayerLjud;
    void describe(eng::Fields& f) override;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The clock: the player walks in front of it, it strikes, and she comes to look.
class klockaTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(klockaTrigger)
public:
    eng::Ref<eng::SceneObject> Vorla;  // from the scene
    eng::PrefabRef spawnObject;
    eng::Ref<eng::SceneObject> ljudHolder;  // has klockaRinger
    void describe(eng::Fields& f) override;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The clock's strike: its sound and its clip "Klocka".
class klockaRinger : public eng::Behaviour {
    ENGINE_COMPONENT(klockaRinger)
public:
    bool startKlock = false;
    std::string klockljud;
    eng::Ref<eng::ClipPlayer> anim;
    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
};

/// A box that only sounds for the player when it meets the terrain.
class boxFall : public eng::Behaviour {
    ENGINE_COMPONENT(boxFall)
public:
    std::string boxLjud;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onCollisionEnter(const eng::Collision& c) override;
};

namespace noise {
/// The trigger members' marker: the current one becomes old and a new one appears here (true);
/// else an old one is removed and nothing appears (false); else a new one appears (true).
bool triggerMarker(eng::Engine& e, const eng::PrefabRef& tmpl, const eng::SceneObject& at);
/// Raises her hearing flags as the trigger members do.
void hearTrigger(EnemyAIVorla& ai);
}  // namespace noise
