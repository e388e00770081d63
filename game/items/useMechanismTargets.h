#pragma once
// The held item used on the mechanisms' targets: the screws of the two plates, the camera over the
// cell (the hammer), the well (the winch handle), the remote lock, and the cell door's hinge pins
// and the shut cell door, which need nothing. PickUp hands the ray's target to useMechanismTarget.
#include <string>

#include "engine/engine.h"

class PickUp;

/// The scene objects and clips of the mechanisms' targets, part of PickUp (set in the scene).
struct MechanismTargetFields {
    using Obj = eng::Ref<eng::SceneObject>;
    Obj kamera, kameraBroken;             // the camera over the cell, whole and broken
    Obj kameraSeeTrigger;                 // its view volume
    Obj galler, gallerColliders;          // the cell's bars and the colliders that stand in for them
    Obj prisonDoor;                       // carries prisonDoorOpenClose
    Obj brunnsvevInPlace;                 // the handle on the winch, hidden until put there
    Obj brunnsvevsHolder;                 // carries playerVevar
    Obj skruvPlatta, skruvPlattaOutside;  // carry skruvplatta and skruvplattaOutside
    std::string hitCam, placebrunnsvev;   // clips

    void describeMechanismTargets(eng::Fields& f);
};

/// The mechanism target of the tag, if it is one: shows the button and on a press uses the held
/// item (or shows what is needed). False when the tag is none of them.
bool useMechanismTarget(PickUp& pu, const std::string& tag, eng::SceneObject& hit);
