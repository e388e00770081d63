#pragma once
// The held item used on the house's other locks and sockets: the safe and the weapon cabinet with
// their keys, the playhouse's padlock and the big cog that takes the two cogwheels, the picture
// frame (its pieces go in through tavelbitTrigger), the guillotine's block that takes the melon,
// the shelf that takes the book and moves the secret wall, and the attic lock of the special key.
// PickUp hands the ray's target to useHouseTarget.
#include <string>

#include "engine/engine.h"

class PickUp;

/// The scene objects and clips of these targets, part of PickUp (set in the scene).
struct HouseTargetFields {
    using Obj = eng::Ref<eng::SceneObject>;
    Obj playhouseDoor;                         // tagged an ordinary closed door once its padlock is off
    Obj kugg1inPlace, kugg2inPlace;            // the cogwheels on the big cog's axles
    Obj playHouseLucka;                        // the playhouse's hatch ("openToyLock")
    Obj giljoCutArea, melonInPlace, giljotin;  // the block's socket, the melon on it, the trap's volume
    Obj specialkeyLock, specialkeyDoor;        // the attic lock and its door, each with its clip and sound
    Obj specialkeyInPlace;                     // the key in the lock
    Obj secretWall, bookInPlace;               // the wall that moves aside, the book on its shelf
    std::string safeDoordoorLocked, safeDoorOpen, vapenDoorOpen, placeMelon, vind2Lockopen, vind2Dooropen;

    void describeHouseTargets(eng::Fields& f);
};

/// The house target of the tag, if it is one: shows the button (or, at a complete picture, hides
/// it) and on a press uses the held item or shows what is needed. False when the tag is none of
/// them.
bool useHouseTarget(PickUp& pu, const std::string& tag, eng::SceneObject& hit);
