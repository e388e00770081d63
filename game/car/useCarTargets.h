#pragma once
// The held item used on the car and the garage: the six cylinder-head screws (the wrench), the
// cylinder head, the car battery and the spark plug in their places under the bonnet, the tank
// opening (the gasoline can; the filling itself is fillingFuel's) and the garage port's padlock
// (the padlock key). PickUp hands the ray's target to useCarTarget; the repairs land on
// checkTheCar, the padlock on openDoors.
#include <string>

#include "engine/engine.h"

class PickUp;

/// The car's parts shown once in place, part of PickUp (set in the scene).
struct CarTargetFields {
    using Obj = eng::Ref<eng::SceneObject>;
    Obj topplockInPlace, carbatteryInPlace, sparkPlugInPlace;
    Obj sparkPlugCable;  // the loose cable, gone once the plug sits
    std::string skruva;  // a screw fastened

    void describeCarTargets(eng::Fields& f);
};

/// The car or garage target of the tag, if it is one: shows the button and on a press uses the
/// held item (or shows what is needed). False when the tag is none of them.
bool useCarTarget(PickUp& pu, const std::string& tag, eng::SceneObject& hit);
