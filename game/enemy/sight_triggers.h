#pragma once
// The trigger volumes that tell her where the player is and where she stands: the volume that
// lets her see a player close by, the wardrobe, the place beside the car and the prison cell door.
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"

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

/// The prison cell door: the first time she reaches it with the player locked in she searches
/// there for four seconds and the camera's calls stop; the player walking out frees him.
class vorlaClosePrisondoor : public eng::Behaviour {
    ENGINE_COMPONENT(vorlaClosePrisondoor)
public:
    eng::Ref<eng::SceneObject> prisonDoor;
    eng::Ref<eng::SceneObject> vorla;  // has EnemyAIVorla
    eng::Ref<eng::SceneObject> vorlaEyes;
    eng::Ref<eng::SceneObject> noiceObjects;
    eng::Ref<eng::SceneObject> planka1, planka2, planka3;
    bool doorClosed = false;
    eng::Ref<eng::SceneObject> camSound;  // has camLampBlink
    bool firstTime = true;
    bool playerEscaped = false;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
