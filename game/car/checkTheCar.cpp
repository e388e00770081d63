/*
 * Decides whether the car may start, offers the next run and notices runs that end without a
 * crash. A press on the start button goes through startTheCar to startCar, which shows a hint or
 * starts the engine and one drive button. The drive buttons then register their runs with
 * watchRun, and fixedUpdate follows the clip until a sensor clears carMoving or the clip has stood
 * still long enough.
 */
#include "car/checkTheCar.h"

#include "car/carDrive.h"
#include "core/MyHelper.h"
#include "core/press.h"
#include "core/refs.h"
#include "enemy/EnemyAIVorla.h"

using namespace eng;
using game::setActive;

void checkTheCar::describe(Fields& f) {
    f.field("vorla", vorla);
    f.field("batteryOK", batteryOK);
    f.field("topplockOK", topplockOK);
    f.field("sparkplugOK", sparkplugOK);
    f.field("fuelOK", fuelOK);
    f.field("playerHaveCarKey", playerHaveCarKey);
    f.field("topplocksskruvar", topplocksskruvar);
    f.field("startButton", startButton);
    f.field("forwardButton", forwardButton);
    f.field("reverseButton", reverseButton);
    f.field("forwardOK", forwardOK);
    f.field("reverseOK", reverseOK);
    f.field("engineOn", engineOn);
    f.field("engineStartSound", engineStartSound);
    f.field("engineOnSound", engineOnSound);
    f.field("canNotStartCarText", canNotStartCarText);
    f.field("needCarKeyText", needCarKeyText);
    f.field("textTimerOnOff", textTimerOnOff);
    f.field("textTimer", textTimer);
    f.field("carMoving", carMoving);
    f.op("startCar", &checkTheCar::startCar);
    f.op("startEngine", &checkTheCar::startEngine);
}

// Both hints share one timer, so they are hidden together whichever was shown last.
void checkTheCar::update() {
    if (!textTimerOnOff) return;
    textTimer += deltaTime();
    if (!(textTimer > game::HintTimer::kShowSeconds)) return;
    textTimerOnOff = false;
    textTimer = 0;
    setActive(canNotStartCarText, false);
    setActive(needCarKeyText, false);
}

bool checkTheCar::repaired() const {
    // The screw count must match exactly: 5 fastened screws still fail. The key is left out
    // because it has its own hint.
    return batteryOK && topplockOK && sparkplugOK && fuelOK && topplocksskruvar == kScrews;
}

void checkTheCar::showHint(const Obj& text) {
    setActive(text, true);
    textTimer = 0;
    textTimerOnOff = true;
}

void checkTheCar::startCar() {
    // Repairs are checked before the key, so a car lacking both shows canNotStartCarText.
    if (!repaired()) {
        showHint(canNotStartCarText);
        return;
    }
    if (!playerHaveCarKey) {
        showHint(needCarKeyText);
        return;
    }
    setActive(startButton, false);
    startRoutine(startEngine());
    // At the rear wall the car goes forward; parked or at the front it backs up.
    const bool forward = !reverseOK && forwardOK;
    setActive(forwardButton, forward);
    setActive(reverseButton, !forward);
}

Routine checkTheCar::startEngine() {
    // Set at once, together with the notice to the enemy; just the running sound waits 0.6 s.
    engineOn = true;
    setActive(engineStartSound, true);
    if (auto* ai = game::on<EnemyAIVorla>(vorla)) ai->playerStartCar = true;
    co_await wait(0.6f);
    setActive(engineOnSound, true);
}

// One run is watched at a time; a new call replaces the previous one and restarts the still count.
void checkTheCar::watchRun(const Obj& car, const std::string& clip, carDriveButton* by) {
    m_runCar = car;
    m_runClip = clip;
    m_runBy = by;
    m_stillSteps = 0;
}

void checkTheCar::fixedUpdate() {
    if (m_runClip.empty()) return;
    if (!carMoving) {  // a sensor ended the run
        m_runClip.clear();
        return;
    }
    if (MyHelper::IsPlaying(m_runCar.get(), m_runClip)) {
        // Reset while the clip plays, so just consecutive still steps count.
        m_stillSteps = 0;
        return;
    }
    // Steps one and two after the clip return here and the third goes on, which leaves time for a
    // late sensor contact to clear carMoving first.
    if (++m_stillSteps < kStepsAfterClip) return;
    // Cleared before the callback, so the run is reported once, even if the button is gone.
    m_runClip.clear();
    if (carDriveButton* by = m_runBy.get()) by->endedOutsideSensor();
}

void startTheCar::describe(Fields& f) {
    f.field("gameController", gameController);
    f.field("btn1", btn1);
    f.op("TaskOnClick", &startTheCar::TaskOnClick);
}

void startTheCar::start() { game::onPress(btn1.get(), this, &startTheCar::TaskOnClick); }

// The press carries no conditions of its own; startCar makes the checks.
void startTheCar::TaskOnClick() {
    if (auto* car = game::on<checkTheCar>(gameController)) car->startCar();
}
