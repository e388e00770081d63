#pragma once
// The hiding places: the six hide buttons (three beds, two coffins, the car), the volumes that
// show a hide button while the player stands beside its place, the crawl spaces that hide the
// player while he is inside them, and the volumes that switch buttons off under a low ceiling or
// around the car.
//
// Hiding does not make the player invisible by itself: each place sets its flags on the enemy's
// EnemyAIVorla, and her sight and her search of the hiding spots read them.
#include <string>

#include "engine/engine.h"
#include "engine/math.h"
#include "engine/ui.h"

class EnemyAIVorla;
class soundEffects;

// The bed views themselves (`bedEyes`, `bedEyes2`, `bedEyes3`) are in player/bedEyes.h, the
// bed's capture sound (`soundEffectsBeds`) in audio/soundEffectsBeds.h.

/// A hide button, on the button's own object. One press toggles between hidden (player off, the
/// hidden view on, the enemy's flags set, the movement controls off) and not hidden (player at
/// `playerPosition` with the place's facing, flags cleared, controls back). Bed 1 is this class;
/// the others differ in their flags, angles, sounds and extras.
class bedButton : public eng::Behaviour {
    ENGINE_COMPONENT(bedButton)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    Obj player;          // deactivated while hidden
    Obj vorla;           // has EnemyAIVorla
    Obj underBed;        // the hidden view (`inCoffin` on coffins and the car)
    Obj underBedCam;     // the camera of that view
    Obj playerPosition;  // where the player stands up
    bool PlayerHiding = false;
    Obj joystick, crouchButton, dropButtonHolder, shootButtonHolder, shootGunButtonHolder, sprayButtonHolder,
        pickupButton, openDoorButton, mittenRing;
    Obj spraySoundholder, sprayParticle, sprayButton;
    Obj soundHolder;  // has soundEffects
    std::string hideTexture, UnhideTexture;
    eng::Ref<eng::Image> button;
    eng::Ref<eng::Button> btn1;

    void describe(eng::Fields& f) override;
    void start() override;
    /// Press handler: hide when not hidden, leave when hidden. Asks the publisher for its custom
    /// advert first (the hiding does not wait for it).
    void TaskOnClick();

protected:
    /// What tells one place from another.
    struct Place {
        bool EnemyAIVorla::*placeFlag;
        bool EnemyAIVorla::*spotFlag;
        eng::Vec3 hiddenCamAngles;
        eng::Vec3 standAngles;
        void (soundEffects::*inSound)();
        void (soundEffects::*outSound)();
    };
    virtual Place place() const;
    /// The view field's name in the scene ("underBed" on beds, "inCoffin" on coffins and the car).
    virtual const char* viewName() const { return "underBed"; }
    virtual void hide();
    virtual void unhide();
    void describeCommon(eng::Fields& f);
    void movementControls(bool on);
    void playSound(void (soundEffects::*fn)());
};

class bedButton2 : public bedButton {
    ENGINE_COMPONENT(bedButton2)
protected:
    Place place() const override;
};

class bedButton3 : public bedButton {
    ENGINE_COMPONENT(bedButton3)
protected:
    Place place() const override;
};

/// The coffin in the crypt: the lid's latch turns down while the player lies inside.
class coffinButton : public bedButton {
    ENGINE_COMPONENT(coffinButton)
public:
    Obj coffinLock;
    float lockRotXNer = 0;  // latch angle about x while hidden
    float lockRotXUpp = 0;  // latch angle about x while not hidden

    void describe(eng::Fields& f) override;

protected:
    Place place() const override;
    const char* viewName() const override { return "inCoffin"; }
    void hide() override;
    void unhide() override;
};

/// The coffin in the backyard: as the crypt's, with its own flags.
class coffinButtonBackyard : public coffinButton {
    ENGINE_COMPONENT(coffinButtonBackyard)
protected:
    Place place() const override;
};

/// The car: getting in shows the start button and puts the held item away; getting out stops
/// the engine if it runs.
class insideCarButton : public bedButton {
    ENGINE_COMPONENT(insideCarButton)
public:
    Obj startButton, reverseButton, forwardButton;
    Obj gameController;  // has checkTheCar
    Obj engineOffSound, engineOnSound, engineStartSound;
    Obj objectsHolder;  // the holder of the held item

    void describe(eng::Fields& f) override;

protected:
    Place place() const override;
    const char* viewName() const override { return "inCoffin"; }
    void hide() override;
    void unhide() override;
};

/// The volume beside a hiding place: shows its hide button while the player stands inside and
/// takes it away when he leaves. The player is switched off while hidden (no leave comes then)
/// and may stand up anywhere, so presence is followed step by step: a step that brought no
/// event from the player takes the button away unless the player hides in this place.
class bedTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(bedTrigger)
public:
    eng::Ref<eng::SceneObject> button;  // the hide button's object (has a bedButton family member)

    void describe(eng::Fields& f) override;
    void fixedUpdate() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;

private:
    bool m_seen = false;       // the player raised an event in the last step
    bool m_wasHidden = false;  // hidden here at the last step (he stands up only now)
    bool hidingHere() const;
};

/// The hole in the cellar wall: the player inside is hidden (her eye's sight is cleared every
/// step) and cannot stand up.
class crawlHoleTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(crawlHoleTrigger)
public:
    eng::Ref<eng::SceneObject> vorla;  // has EnemyAIVorla
    eng::Ref<eng::SceneObject> crouchButton;

    void describe(eng::Fields& f) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// The ventilation duct: the player inside is hidden and her eyes are off.
class crawlVentilTrumma : public eng::Behaviour {
    ENGINE_COMPONENT(crawlVentilTrumma)
public:
    eng::Ref<eng::SceneObject> vorla;      // has EnemyAIVorla
    eng::Ref<eng::SceneObject> vorlaEyes;  // her eye object
    eng::Ref<eng::SceneObject> crouchButton;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// A volume in which the player counts as hidden (a dark corner).
class hideTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(hideTrigger)
public:
    eng::Ref<eng::SceneObject> vorla;  // has EnemyAIVorla

    void describe(eng::Fields& f) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// Under a low ceiling: the crouch button is off while the player is inside.
class hideCrouchButton : public eng::Behaviour {
    ENGINE_COMPONENT(hideCrouchButton)
public:
    eng::Ref<eng::SceneObject> crouchButton;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// Around the car: the car's drive and start buttons are off while the player is inside.
class inactivateButtons : public eng::Behaviour {
    ENGINE_COMPONENT(inactivateButtons)
public:
    eng::Ref<eng::SceneObject> forwardButton, backButton, startButton;

    void describe(eng::Fields& f) override;
    void onTriggerStay(eng::Collider& other) override;
};
