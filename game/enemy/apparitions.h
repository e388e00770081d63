#pragma once
// The short scripted scares of the house: the ghost girl who fades in and out by the cradle, the
// mannequin that turns its head after the player, and the mother's flying head.
#include <string>

#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/ui.h"

/// The ghost girl: fades in, out, in and out again over 21 seconds, then is gone for the run.
class ilvaneAppear : public eng::Behaviour {
    ENGINE_COMPONENT(ilvaneAppear)
public:
    bool IlvaneAppear = false;
    bool fadeUpDown = false;                       // false: fading in, true: fading out
    float fadeSpeed = 0.5f;                        // alpha per second
    eng::Ref<eng::SceneObject> ilvaneTexture;      // renderers whose colour alpha fades
    eng::Ref<eng::SceneObject> ilvaneHairTexture;  // likewise
    eng::Ref<eng::ParticleEmitter> particleSys;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    eng::Routine appear();

private:
    static void fade(const eng::Ref<eng::SceneObject>& o, float by);
};

/// A volume near the ghost: the player walking up to her makes her vanish (once).
class deactivateIlvane : public eng::Behaviour {
    ENGINE_COMPONENT(deactivateIlvane)
public:
    eng::Ref<eng::SceneObject> ilvane;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The mannequin on the landing: the player stepping into its volume makes it turn after
/// him for 5 s (a creak the first time); 30 s after that first look it is gone. It is a figure of
/// its own, not the knocked-over-furniture mannequin the tidy-up restores.
class manikinMove : public eng::Behaviour {
    ENGINE_COMPONENT(manikinMove)
public:
    static constexpr float kLookSeconds = 5;
    static constexpr float kGoneAfter = 30;

    bool startStopMoving = false;
    bool soundPlayed = false;
    eng::Ref<eng::SceneObject> player;
    int damping = 2;
    eng::Ref<eng::SceneObject> soundHolder;     // soundEffects
    eng::Ref<eng::SceneObject> gameController;  // looked up like the others; nothing uses it yet

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine Timer();
};

/// The flying head: one flash of the mother's face the first time it is ready.
class MomHead : public eng::Behaviour {
    ENGINE_COMPONENT(MomHead)
public:
    eng::Ref<eng::SceneObject> momFaceScare;
    bool faceReady = false;
    bool faceNot = false;  // the scare has been shown
    eng::Ref<eng::SceneObject> ljudHolder;

    void describe(eng::Fields& f) override;
    void update() override;
    eng::Routine faceScare();
};

/// Brings the flying head 5 s after it starts.
class startMomHead : public eng::Behaviour {
    ENGINE_COMPONENT(startMomHead)
public:
    eng::Ref<eng::SceneObject> head;

    void describe(eng::Fields& f) override;
    void start() override;
    eng::Routine bringHead();
};

/// The head's fly-by: removes its object 1 s after it starts.
class selfDestructMomFly : public eng::Behaviour {
    ENGINE_COMPONENT(selfDestructMomFly)
public:
    eng::Ref<eng::SceneObject> head;

    void describe(eng::Fields& f) override;
    void start() override;
};

/// Turns the head's picture from one side to the other every 10 s while it is shown.
class movHead : public eng::Behaviour {
    ENGINE_COMPONENT(movHead)
public:
    static constexpr float kTurnSeconds = 10;

    std::string headR, headL;  // sprites
    eng::Ref<eng::Image> head;
    bool headMove = false;  // true while it looks left

    void describe(eng::Fields& f) override;
    void onEnable() override;
    eng::Routine turnHead();
};
