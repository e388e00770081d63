#pragma once
// The attic plate ("platevind"): meat put on it lures the spider away to eat, and its starting
// zone is off meanwhile. Part of PickUp, which hands it the ray's target.
#include <string>

#include "engine/engine.h"

class PickUp;

/// The plate's scene objects and clip, part of PickUp (set in the scene).
struct SpiderPlateFields {
    using Obj = eng::Ref<eng::SceneObject>;
    Obj spider;         // carries spiderControll
    Obj meatOnPlate;    // the meat lying on the plate
    Obj spiderTrigger;  // the spider's starting zone
    std::string meatPlate;

    void describeSpiderPlate(eng::Fields& f);
};

/// The plate, if the tag is it: shows the button and on a press puts the held meat on it (or
/// shows that the plate is empty). False for any other tag.
bool useSpiderPlate(PickUp& pu, const std::string& tag, eng::SceneObject& hit);
