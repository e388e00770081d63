#pragma once
// The pressure plate and the door it slides: standing on the plate (or an iron weight left on it)
// slides the door open; stepping off sends it back. The two end positions are the door's own fields.
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"

/// The sliding door: moves along world x between closedX and openX at `speed` while the plate is
/// pressed (toward openX) or not (back toward closedX).
class doorSlide : public eng::Behaviour {
    ENGINE_COMPONENT(doorSlide)
public:
    bool plattaTryck = false;  // the plate is pressed
    bool maxH = false;         // at the open end
    bool maxV = false;         // at the closed end
    std::string slidingDoor;   // clip
    bool stopsound = false, startsound = false;
    float closedX = 0;  // where it stands shut (and starts)
    float openX = 0;    // where it stands open
    float speed = 3;    // metres per second

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    void StartSound();
    void StopSound();
};

/// The plate's volume.
class tryckplatta : public eng::Behaviour {
    ENGINE_COMPONENT(tryckplatta)
public:
    eng::Ref<eng::SceneObject> slideDoor;      // carries doorSlide
    bool ironKlumpOnPlace = false;             // a weight keeps it pressed
    std::string bildVit, bildGreen;            // textures
    eng::Ref<eng::SceneObject> standOnPlatta;  // carries haveObjects
    std::string tryckplattaLjud;
    eng::Ref<eng::SceneObject> soundHolder;  // carries the doorSlide whose sound starts

    void describe(eng::Fields& f) override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// Two pictures beside the plate that show what has been found, and the planked door that opens
/// for the crowbar once both its planks are broken.
class haveObjects : public eng::Behaviour {
    ENGINE_COMPONENT(haveObjects)
public:
    bool handleOK = false, ironKlumpOK = false, playerStandOnPlatta = false;
    eng::Ref<eng::SceneObject> handleBild, ironKlumpBild;
    bool brakedPlanka1 = false, brakedPlanka2 = false, plankaDoorTag = false;
    eng::Ref<eng::SceneObject> plankaDoorHolder, crowbarBild;

    void describe(eng::Fields& f) override;
    void update() override;
};
