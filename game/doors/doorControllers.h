#pragma once
// The door and drawer controllers. A controller never decides when its door moves: actors play
// one of the door's clips on its own clip player, and the controller sees the clip playing and
// makes the side effects happen (sound, moving state, collider and carving, and a moment later
// the settled tag). The tag is the door's published state; "Untagged" while it moves.
#include <string>

#include "doors/door_common.h"
#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/navigation.h"
#include "engine/physics.h"

struct DoorRules;

/// What every swing door, hatch, cabinet door and drawer shares. Each family lists the fields
/// it uses; the rest stay unused on it.
class DoorController : public eng::Behaviour {
public:
    bool DoorOpen = false;
    bool DoorMoving = false;
    bool doorLocked = false;               // a locked rattle is playing
    eng::Ref<eng::NavObstacle> Innerdoor;  // carving switched with the door
    eng::Ref<eng::NavObstacle> obs;        // the door's own obstacle, off in practice
    eng::Ref<eng::ClipPlayer> anim;        // cached when the object starts
    // Sound clips.
    std::string doorOpen, doorClose, doorLockedLjud, doorUnLockedLjud;
    std::string doorLjud, doorLjud2;
    std::string LodaUt, LodaIn;

    void start() override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerStay(eng::Collider& other) override;

    eng::Routine timerDooropen();
    eng::Routine timerDoorclosed();
    eng::Routine timerDoorlocked();

    const DoorRules& rules() const { return *m_rules; }

protected:
    explicit DoorController(const DoorRules& r) : m_rules(&r) {}
    /// The fields every family has, then the ones its rules use.
    void describeDoor(eng::Fields& f);

private:
    void setDoorCollider(bool on);
    /// Lets the player through a moving door and restores collisions with a settled one, for
    /// whatever stands in the door's volume: one who was there before the swing began too.
    void sweepRule(eng::Collider& other);
    const DoorRules* m_rules;
    doors::SolidCollider m_solid;
};

struct DoorRules {
    const char* openClip;
    const char* closeClip;
    const char* lockedClip;  // null: no locked rattle
    const char* openTag;
    const char* closedTag;  // the tag after a close (the attic and back doors re-lock)
    float openWait;         // seconds from the open clip starting to the open tag
    float closeWait;
    float lockedWait;        // the rattle blocks repeating it this long
    bool unlockSound;        // opening from "innerdoorLocked" plays the unlock sound
    bool practiceSwitch;     // practice switches the door's own obstacle off
    bool moving;             // DoorMoving, and a trigger volume that lets the player through
    bool playerCapsuleOnly;  // that trigger reacts only to the player and uses its capsule
    bool colliderOff;        // the door's collider is off while it moves
    bool carving;            // Innerdoor carves while open
    bool closeClearsLocked;
    float selfCloseAfter;  // > 0: closes itself this long after settling open
    const char* selfCloseClip;
    std::string DoorController::*openSound;  // null: silent
    std::string DoorController::*closeSound;
};

#define DOOR_FAMILY(Name)                                           \
    class Name : public DoorController {                            \
        ENGINE_COMPONENT(Name)                                      \
    public:                                                         \
        static const DoorRules kRules;                              \
        Name() : DoorController(kRules) {}                          \
        void describe(eng::Fields& f) override { describeDoor(f); } \
    };

DOOR_FAMILY(OpenCloseDoors)     // inner doors
DOOR_FAMILY(OpenCloseDoorVind)  // the attic door: closes itself and re-locks
DOOR_FAMILY(OpenCloseBackdoor)  // the back door: the same with its own clips
DOOR_FAMILY(OpenCloseSmallDoors)
DOOR_FAMILY(openCloseBaklucka)  // the car's boot lid
DOOR_FAMILY(openCloseMotorhuv)  // the car's bonnet
DOOR_FAMILY(OpenCloseKitchenDoor1)
DOOR_FAMILY(OpenCloseKitchenDoor2)
DOOR_FAMILY(OpenCloseKyl)          // the fridge
DOOR_FAMILY(openCloseVitrindoorL)  // hall cabinet
DOOR_FAMILY(openCloseVitrindoorR)
DOOR_FAMILY(openCloseVitrindoorVRL)
DOOR_FAMILY(openCloseVitrindoorVRR)
DOOR_FAMILY(OpenCloseGarde1)  // wardrobe door
DOOR_FAMILY(OpenCloseLoda1)   // drawers
DOOR_FAMILY(OpenCloseLoda2)

#undef DOOR_FAMILY
