#pragma once
// The house's small puzzles that a used item or a step sets going: the screw plates that fall when
// their screws are out, the weak floor's hole and the plank laid across it, and the well's winch
// cranked with a hold button until the rope's end comes up.
#include <string>

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/ui.h"

/// A plate held by two screws: once both are out it falls, a second later.
class skruvplatta : public eng::Behaviour {
    ENGINE_COMPONENT(skruvplatta)
public:
    bool skruv1 = false, skruv2 = false;  // the screw has been turned out (set by the screw target)
    eng::Ref<eng::SceneObject> Screw1, Screw2;
    bool skruvBorta = false;  // the plate has been let go
    static constexpr float kScrewSeconds = 0.8f;
    static constexpr float kFallSeconds = 1.0f;

    void describe(eng::Fields& f) override;
    void update() override;
    /// Run by the hand that turned it: the screw goes 0.8 s later.
    eng::Routine Screw1Bort();
    eng::Routine Screw2Bort();
    eng::Routine plattaFaller();
};

/// A plate held by four screws, as skruvplatta.
class skruvplattaOutside : public eng::Behaviour {
    ENGINE_COMPONENT(skruvplattaOutside)
public:
    bool skruv1 = false, skruv2 = false, skruv3 = false, skruv4 = false;
    eng::Ref<eng::SceneObject> Screw1, Screw2, Screw3, Screw4;
    bool skruvBorta = false;

    void describe(eng::Fields& f) override;
    void update() override;
    eng::Routine Screw1Bort();
    eng::Routine Screw2Bort();
    eng::Routine Screw3Bort();
    eng::Routine Screw4Bort();
    eng::Routine plattaFaller();
};

/// The volume at the weak floor's hole: with the plank in the hand it shows where the plank goes
/// and the place button; without it, once, a hint that a plank would bridge it.
class placePlanka : public eng::Behaviour {
    ENGINE_COMPONENT(placePlanka)
public:
    eng::Ref<eng::SceneObject> holdingPlanka;    // carries PickUp
    eng::Ref<eng::SceneObject> highlightPlanka;  // the outline of the plank over the hole
    bool holeOpen = false;                       // set when the floor has fallen
    bool startText = false;                      // the hint has been shown
    eng::Ref<eng::SceneObject> PlaceButton;
    eng::Ref<eng::SceneObject> text;  // the hint

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    /// Three seconds after, the hint for three seconds.
    eng::Routine textTimer();

private:
    void follow();
};

/// A solid lid over the hole with a volume round it: what falls in lands on it, the player passes
/// through (collisions with its solid collider are ignored for him and kept for anything else).
class plankaHitSpot : public eng::Behaviour {
    ENGINE_COMPONENT(plankaHitSpot)
public:
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The winch's ray: while the handle is on and the rope not yet up, looking at the handle shows the
/// crank button, and holding it turns the handle and the drum and winds the rope up.
class playerVevar : public eng::Behaviour {
    ENGINE_COMPONENT(playerVevar)
public:
    int layerMask = 0;  // -257 once started
    bool playerHoldButton = false;
    eng::Ref<eng::SceneObject> brunnsVevButton;
    eng::Ref<eng::SceneObject> doorRay;  // origin and direction of the ray
    bool playerTaken = false;
    bool playSound = false;
    eng::Ref<eng::SceneObject> rope, winch;
    bool noMoreVev = false;                 // the rope is up: the winch never turns again
    bool vevInPlace = false;                // the handle has been put on
    eng::Ref<eng::SceneObject> brunnsLjud;  // carries vevarBrunnLjud
    static constexpr float kRayLength = 4;
    static constexpr float kDegreesPerSecond = 100;
    static constexpr float kRopePerSecond = 0.5f;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

private:
    void letGo();
};

/// The crank's hold button: down starts the cranking, up stops it and its sound at once.
class vevaBrunnsVev : public eng::Behaviour, public eng::PointerDownHandler, public eng::PointerUpHandler {
    ENGINE_COMPONENT(vevaBrunnsVev)
public:
    eng::Ref<eng::SceneObject> brunnsVevScriptHolder;  // carries playerVevar
    eng::Ref<eng::SceneObject> brunnsLjud;             // carries vevarBrunnLjud
    bool isDown = false;

    void describe(eng::Fields& f) override;
    void onPointerDown(const eng::PointerEvent& e) override;
    void onPointerUp(const eng::PointerEvent& e) override;
};

/// The winch's creak, playing while it is cranked.
class vevarBrunnLjud : public eng::Behaviour {
    ENGINE_COMPONENT(vevarBrunnLjud)
public:
    eng::Ref<eng::AudioSource> audioSource;
    std::string vevLjud;
    bool PlayerVevar = false;  // cranking
    bool soundPlaying = false;

    void describe(eng::Fields& f) override;
    void update() override;
    void vevar();
    void vevarInte();
};

/// The volume at the top of the well: the rope's end arriving there ends the cranking for good.
class stopRopeTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(stopRopeTrigger)
public:
    eng::Ref<eng::SceneObject> vevaHolder;  // carries playerVevar
    eng::Ref<eng::SceneObject> vev;         // the handle on the winch
    eng::Ref<eng::SceneObject> vevButton;
    eng::Ref<eng::SceneObject> brunnsLjud;  // carries vevarBrunnLjud

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
