#pragma once
// The forward and reverse buttons in the car: each press starts one short animated run (backwards
// into the rear wall, forwards into the port or the brick wall behind it, or through the wall once
// it is cracked twice). During a run the exit and options buttons are hidden; the crash sensor the
// run ends in gives them back. A run whose clip ends outside its sensor (a clip that falls short)
// gives them back too, so the player is never left shut in a car that stands still.
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

/// What the two drive buttons share. The button's own object goes off during its run, so the car's
/// state on the game controller watches the run (checkTheCar::watchRun) and calls back here.
class carDriveButton : public eng::Behaviour {
public:
    using Obj = eng::Ref<eng::SceneObject>;

    Obj carAnimation;     // the car, with its clip player
    Obj outOffCarButton;  // the hide button that leaves the car
    Obj engineOnSound, CarHitTriggers, optionButton;
    Obj gameController;  // has checkTheCar
    eng::Ref<eng::Button> btn1;

    void start() override;
    virtual void TaskOnClick() = 0;
    /// The run's clip ended and no sensor answered: the run is over all the same.
    void endedOutsideSensor();

protected:
    void describeCommon(eng::Fields& f);
    /// Marks the run started with `clip` (watched until a sensor ends it); `runSound` plays it.
    void watch(const std::string& clip, const Obj& runSound);

private:
    Obj m_runSound;
};

class forwardCar : public carDriveButton {
    ENGINE_COMPONENT(forwardCar)
public:
    Obj forwardButton;
    Obj carSensorFront;  // has carFrontSensor
    Obj carForwardSound, backCrashSound;
    Obj escapeMusic, mainMusic;

    void describe(eng::Fields& f) override;
    /// The forward run: "CarForward", or "CarEscape" through the wall once it is cracked twice.
    void TaskOnClick() override;
};

class reverseCar : public carDriveButton {
    ENGINE_COMPONENT(reverseCar)
public:
    Obj reverseButton;
    bool reverse1Played = false;  // the first run out of the parking place has been made
    Obj carReverseSound1, frontCrashSound, frontCrashSound2;

    void describe(eng::Fields& f) override;
    /// The reverse run: "CarReverse" the first time, "CarReverse2" after.
    void TaskOnClick() override;
};
