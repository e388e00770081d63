#pragma once
// Small components around the loose items: the alternative places one of which a run shows, the
// hand model trailing the camera, and the return of a loose object that fell out of the house.
#include "engine/engine.h"
#include "engine/physics.h"

/// Shows one of three places (drawn 1..3 when the scene starts).
class RandomKeyPlace : public eng::Behaviour {
    ENGINE_COMPONENT(RandomKeyPlace)
public:
    eng::Ref<eng::SceneObject> keyPlace1, keyPlace2, keyPlace3;
    int number = 0;
    void describe(eng::Fields& f) override;
    void start() override;
};

/// Shows one of four places (drawn 1..4).
class RandomDunkPlace : public eng::Behaviour {
    ENGINE_COMPONENT(RandomDunkPlace)
public:
    eng::Ref<eng::SceneObject> dunkPlace1, dunkPlace2, dunkPlace3, dunkPlace4;
    int number = 0;
    void describe(eng::Fields& f) override;
    void start() override;
};

/// Shows one of three places (drawn 1..3).
class RandomKofotPlace : public eng::Behaviour {
    ENGINE_COMPONENT(RandomKofotPlace)
public:
    eng::Ref<eng::SceneObject> kofotPlace1, kofotPlace2, kofotPlace3;
    int number = 0;
    void describe(eng::Fields& f) override;
    void start() override;
};

/// Keeps its offset from the followed object and turns after it, trailing its turns.
class handObjectMoves : public eng::Behaviour {
    ENGINE_COMPONENT(handObjectMoves)
public:
    eng::Vec3 vectOffset{0};
    eng::Ref<eng::SceneObject> goFollow;
    float speed = 10;
    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
};

/// On a loose object: it does not push the player, and the reset floor under the house puts it
/// back at "ObjectResetPoint".
class teddyFalls : public eng::Behaviour {
    ENGINE_COMPONENT(teddyFalls)
public:
    eng::Ref<eng::SceneObject> objectResetPos;  // "ObjectResetPoint", looked up at start
    eng::Ref<eng::SceneObject> ParentObject;
    eng::Ref<eng::SceneObject> player;  // "Player", looked up at start
    void describe(eng::Fields& f) override;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;

private:
    void ignorePlayer();
};
