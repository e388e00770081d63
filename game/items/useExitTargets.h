#pragma once
// The held item used on the main door's locks: the three cables (two lamps and the attic fan),
// the two planks (and the planks nailed across the attic's old opening), the hanging lock, the code padlock, the
// battery holder with its lever, the extreme lock's lever and the door itself with the house key. PickUp hands the
// ray's target to useExitTarget; the lock flags it sets live on CheckExitDoor.
#include <string>

#include "engine/engine.h"

class PickUp;

/// The scene objects and clips of the door's locks, part of PickUp (set in the scene).
struct ExitTargetFields {
    using Obj = eng::Ref<eng::SceneObject>;
    Obj LampaDoor1, LampaDoor2;                                 // their material turns green when their cable is cut
    Obj avklipptKabel, avklipptKabelCellar, avklipptKabelVind;  // the cut-cable models
    Obj KabelVind;                                              // the uncut attic cable
    Obj fan, fanCollider;                                       // the attic fan and its volume
    Obj Bom;                                                    // the bar the hanging lock holds
    Obj DdoorLock;                                              // the code padlock's animated object
    Obj batterySpak, batteryOnPlace;                            // the battery lever; the battery in place
    Obj extremeLockOn, extremeLockOff;                          // the extreme lock's two looks
    std::string klippKabel, taBortPlanka, doorLocked, placeBattery, drarIspak;

    void describeExitTargets(eng::Fields& f);
};

/// The exit-door target of the tag, if it is one: shows the button and on a press uses the held
/// item (or shows what is needed). False when the tag is none of them.
bool useExitTarget(PickUp& pu, const std::string& tag, eng::SceneObject& hit);
