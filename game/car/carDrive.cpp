/*
 * Turns a press on a drive button into one animated run of the car. The press sets carMoving on
 * checkTheCar, plays the clip, swaps sounds and buttons, and last hands the clip over to be
 * watched. From there the run ends in one of two ways: a crash sensor clears carMoving, or the
 * watcher calls endedOutsideSensor. The order matters, because the watcher takes a run with
 * carMoving false as already ended.
 */
#include "car/carDrive.h"

#include "car/carFrontSensor.h"
#include "car/checkTheCar.h"
#include "core/MyHelper.h"
#include "core/press.h"
#include "core/refs.h"

using namespace eng;
using game::setActive;

void carDriveButton::describeCommon(Fields& f) {
    f.field("carAnimation", carAnimation);
    f.field("outOffCarButton", outOffCarButton);
    f.field("engineOnSound", engineOnSound);
    f.field("CarHitTriggers", CarHitTriggers);
    f.field("optionButton", optionButton);
    f.field("gameController", gameController);
    f.field("btn1", btn1);
}

// TaskOnClick is virtual, so this one registration reaches the forward or the reverse version.
void carDriveButton::start() { game::onPress(btn1.get(), this, &carDriveButton::TaskOnClick); }

// Remembers the run's sound so that endedOutsideSensor can silence the right one, whichever clip
// was started.
void carDriveButton::watch(const std::string& clip, const Obj& runSound) {
    m_runSound = runSound;
    if (auto* car = game::on<checkTheCar>(gameController)) car->watchRun(carAnimation, clip, this);
}

// The car stands where the clip left it and no sensor answered: the run is over all the same. The
// engine idles again, the car's hit volumes go, and the player gets the exit and options buttons
// and the run the flags offer (the same one: no crash changed them).
void carDriveButton::endedOutsideSensor() {
    auto* car = game::on<checkTheCar>(gameController);
    if (!car) return;
    car->carMoving = false;
    setActive(m_runSound, false);
    setActive(engineOnSound, true);
    setActive(CarHitTriggers, false);
    setActive(outOffCarButton, true);
    setActive(optionButton, true);
    // The same choice as in checkTheCar::startCar. After the rear wall (reverseOK false, forwardOK
    // true) it gives forward; with both flags still false, or after the front crash, it gives
    // reverse.
    const bool forward = !car->reverseOK && car->forwardOK;
    setActive(car->forwardButton, forward);
    setActive(car->reverseButton, !forward);
}

// --- forward -------------------------------------------------------------------------------------

void forwardCar::describe(Fields& f) {
    describeCommon(f);
    f.field("forwardButton", forwardButton);
    f.field("carSensorFront", carSensorFront);
    f.field("carForwardSound", carForwardSound);
    f.field("backCrashSound", backCrashSound);
    f.field("escapeMusic", escapeMusic);
    f.field("mainMusic", mainMusic);
    f.op("TaskOnClick", &forwardCar::TaskOnClick);
}

// Both lookups come before the first change, so a missing component leaves the car and its buttons
// as they were.
void forwardCar::TaskOnClick() {
    auto* car = game::on<checkTheCar>(gameController);
    auto* front = game::on<carFrontSensor>(carSensorFront);
    if (!car || !front) return;
    car->carMoving = true;
    // The counter is a float but grows in whole steps of 1, so the exact comparison holds. Two
    // crashes with the port open bring it to 2, and the third such run is the escape.
    if (front->hitGaragedoorCounter == 2) {
        // The wall gives way: the escape run.
        MyHelper::PlayAnim(carAnimation.get(), "CarEscape");
        setActive(forwardButton, false);
        setActive(outOffCarButton, false);
        setActive(carForwardSound, true);
        setActive(optionButton, false);
        setActive(escapeMusic, true);
        setActive(mainMusic, false);
        watch("CarEscape", carForwardSound);
        return;
    }
    MyHelper::PlayAnim(carAnimation.get(), "CarForward");
    setActive(forwardButton, false);
    setActive(outOffCarButton, false);
    setActive(carForwardSound, true);
    setActive(engineOnSound, false);
    // The sensors switch crash sounds on and leave them on, so the next run has to clear them.
    setActive(backCrashSound, false);
    setActive(CarHitTriggers, true);
    setActive(optionButton, false);
    watch("CarForward", carForwardSound);
}

// --- reverse -------------------------------------------------------------------------------------

void reverseCar::describe(Fields& f) {
    describeCommon(f);
    f.field("reverseButton", reverseButton);
    f.field("reverse1Played", reverse1Played);
    f.field("carReverseSound1", carReverseSound1);
    f.field("frontCrashSound", frontCrashSound);
    f.field("frontCrashSound2", frontCrashSound2);
    f.op("TaskOnClick", &reverseCar::TaskOnClick);
}

void reverseCar::TaskOnClick() {
    auto* car = game::on<checkTheCar>(gameController);
    if (!car) return;
    car->carMoving = true;
    // Chosen before the flag is set: the first press finds false and takes "CarReverse", later
    // ones find true and take "CarReverse2".
    const char* clip = reverse1Played ? "CarReverse2" : "CarReverse";
    reverse1Played = true;
    MyHelper::PlayAnim(carAnimation.get(), clip);
    setActive(reverseButton, false);
    setActive(outOffCarButton, false);
    setActive(carReverseSound1, true);
    setActive(engineOnSound, false);
    setActive(frontCrashSound, false);
    setActive(frontCrashSound2, false);
    setActive(CarHitTriggers, true);
    setActive(optionButton, false);
    // Must be the name that was played, since the watcher asks whether that very clip is still
    // running.
    watch(clip, carReverseSound1);
}
