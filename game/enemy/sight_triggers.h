#pragma once
// Volumes and views around her sight: the volume that lets her see a player close by, the
// wardrobe, the place beside the car, the three views from under the beds that swing to her
// face, and the prison cell door.
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"

class CameraFollowExample;

/// While the player stays in it (and as he leaves), she sees him if he is near her.
class vorlaSeePlayerTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(vorlaSeePlayerTrigger)
public:
    eng::Ref<eng::SceneObject> vorla;  // has EnemyAIVorla
    void describe(eng::Fields& f) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// The wardrobe: the player inside counts as hidden.
class gardeTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(gardeTrigger)
public:
    eng::Ref<eng::SceneObject> vorla;  // has EnemyAIVorla
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// The place beside the car: tells her she stands next to it.
class vorlaStandCarTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(vorlaStandCarTrigger)
public:
    eng::Ref<eng::SceneObject> vorla;  // has EnemyAIVorla
    void describe(eng::Fields& f) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// The view from under a bed. When she peers under it the view turns to her and the look
/// control lets go. The three beds differ only in the look object they find.
class BedEyesBase : public eng::Behaviour {
public:
    bool lookAtVorla = false;
    eng::Ref<eng::SceneObject> vorla;  // her position
    float speed = 0;                   // turn rate, radians per second
    eng::Ref<CameraFollowExample> playerStopscript;
    eng::Ref<eng::SceneObject> playerStop;

    void start() override;
    void update() override;

protected:
    void describeBed(eng::Fields& f);
    virtual const char* lookObject() const = 0;
};

class bedEyes : public BedEyesBase {
    ENGINE_COMPONENT(bedEyes)
public:
    void describe(eng::Fields& f) override { describeBed(f); }
protected:
    const char* lookObject() const override { return "BedCam1"; }
};

class bedEyes2 : public BedEyesBase {
    ENGINE_COMPONENT(bedEyes2)
public:
    void describe(eng::Fields& f) override { describeBed(f); }
protected:
    const char* lookObject() const override { return "BedCam2"; }
};

class bedEyes3 : public BedEyesBase {
    ENGINE_COMPONENT(bedEyes3)
public:
    void describe(eng::Fields& f) override { describeBed(f); }
protected:
    const char* lookObject() const override { return "BedCam3"; }
};

/// The prison cell door: the first time she reaches it with the player locked in she searches
/// there for four seconds and the camera's calls stop; the player walking out frees him.
class vorlaClosePrisondoor : public eng::Behaviour {
    ENGINE_COMPONENT(vorlaClosePrisondoor)
public:
    eng::Ref<eng::SceneObject> prisonDoor;
    eng::Ref<eng::SceneObject> vorla;      // has EnemyAIVorla
    eng::Ref<eng::SceneObject> vorlaEyes;
    eng::Ref<eng::SceneObject> noiceObjects;
    eng::Ref<eng::SceneObject> planka1, planka2, planka3;
    bool doorClosed = false;
    eng::Ref<eng::SceneObject> camSound;   // has camLampBlink
    bool firstTime = true;
    bool playerEscaped = false;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
