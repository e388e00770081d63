/*
 * Ends the car's runs at the two crash volumes and sets up what the player can do next. A collider
 * tagged "car" starts a crash routine, which writes the next direction into checkTheCar, clears
 * carMoving, swaps sounds and gives the buttons back. The front sensor also keeps the wall's
 * progress in hitGaragedoorCounter, which forwardCar reads to choose its clip. When the wall
 * finally breaks, the escape view takes over and the buttons stay hidden.
 */
#include "car/carFrontSensor.h"

#include "car/checkTheCar.h"
#include "core/MyHelper.h"
#include "core/difficulty.h"
#include "core/hint_timer.h"
#include "core/refs.h"
#include "core/stored_settings.h"
#include "core/settings_keys.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "engine/render.h"

using namespace eng;
using game::setActive;

namespace {
checkTheCar* carOf(const Ref<SceneObject>& gc) { return game::on<checkTheCar>(gc); }
}  // namespace

// --- the rear wall -------------------------------------------------------------------------------

void carBackSensor::describe(Fields& f) {
    f.field("gameController", gameController);
    f.field("forwardButton", forwardButton);
    f.field("ReverseButton", ReverseButton);
    f.field("baklucka", baklucka);
    f.field("bakluckaLoss", bakluckaLoss);
    f.field("outOffCarButton", outOffCarButton);
    f.field("headAnim", headAnim);
    f.field("carReverseSound1", carReverseSound1);
    f.field("engineOnSound", engineOnSound);
    f.field("crashSound", crashSound);
    f.field("CarHitTriggers", CarHitTriggers);
    f.field("optionButton", optionButton);
    f.looksUpTag("car");
}

void carBackSensor::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("car")) startRoutine(crash());
}

Routine carBackSensor::crash() {
    if (auto* car = carOf(gameController)) {
        // This pair of flags is what startCar and endedOutsideSensor read as "offer forward".
        // Clearing carMoving makes the watcher in checkTheCar drop the run without calling the
        // button back.
        car->reverseOK = false;
        car->forwardOK = true;
        car->carMoving = false;
    }
    MyHelper::PlayAnim(headAnim.get(), "HeadBackward");
    setActive(forwardButton, true);
    setActive(ReverseButton, false);
    setActive(outOffCarButton, true);
    setActive(optionButton, true);
    setActive(carReverseSound1, false);
    setActive(engineOnSound, true);
    setActive(crashSound, true);
    setActive(CarHitTriggers, false);
    // The steps above run at each crash, the lid's fall just once. Without a lid the flag stays
    // false.
    if (bakluckaLoss || !baklucka) co_return;
    // The boot lid comes off at the first crash: loose, no longer a lid the ray opens.
    bakluckaLoss = true;
    // Detached before its body is released, so the lid no longer follows its former parent's
    // movement.
    baklucka->setParent(nullptr);
    if (auto* b = baklucka->getComponent<Body>()) b->setKinematic(false);
    baklucka->setTag("Untagged");
    engine().destroy(*baklucka, kLidSeconds);
}

// --- the port and the wall -----------------------------------------------------------------------

void carFrontSensor::describe(Fields& f) {
    f.field("gameController", gameController);
    f.field("forwardButton", forwardButton);
    f.field("ReverseButton", ReverseButton);
    f.field("outOffCarButton", outOffCarButton);
    f.field("garagedoorOpen", garagedoorOpen);
    f.field("hitGaragedoorCounter", hitGaragedoorCounter);
    f.field("brickWallStart", brickWallStart);
    f.field("brickWallBroken", brickWallBroken);
    f.field("brokenTextureMin", brokenTextureMin);
    f.field("brokenTextureMax", brokenTextureMax);
    f.field("camInCar", camInCar);
    f.field("escapeCam", escapeCam);
    f.field("escapeCamNoVorla", escapeCamNoVorla);
    f.field("vorla", vorla);
    f.field("dust1", dust1);
    f.field("dust2", dust2);
    f.field("headAnim", headAnim);
    f.field("carForwardSound", carForwardSound);
    f.field("engineOnSound", engineOnSound);
    f.field("crashSound", crashSound);
    f.field("crashSoundPort", crashSoundPort);
    f.field("CarHitTriggers", CarHitTriggers);
    f.field("shouldOpenDoorFirstText", shouldOpenDoorFirstText);
    f.field("optionButton", optionButton);
    f.field("textTimerOnOff", textTimerOnOff);
    f.field("textTimer", textTimer);
    f.field("textShown", textShown);
    f.looksUpTag("car");
    f.looksUp("VorlaRagdoll(Clone)");
}

// Counts only while a hint is showing; afterCrash sets the timer to 0 and starts it. On expiry
// both values are reset for the next use.
void carFrontSensor::update() {
    if (!textTimerOnOff) return;
    textTimer += deltaTime();
    if (!(textTimer > game::HintTimer::kShowSeconds)) return;
    textTimerOnOff = false;
    textTimer = 0;
    setActive(shouldOpenDoorFirstText, false);
}

void carFrontSensor::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("car")) startRoutine(crash());
}

// Changes material slot 0 alone. Without a wall, renderer or material the picture stays as it is,
// while the hit counter in crash still advances.
void carFrontSensor::setWallTexture(const std::string& texture) {
    if (!brickWallStart) return;
    if (auto* r = brickWallStart->getComponent<MeshRenderer>(); r && r->materialCount() > 0)
        r->material(0).mainTexture = texture;
}

// Swaps the intact wall for the broken one and the in-car camera for an escape camera. The exit
// and drive buttons are not given back here, as the run does not return to normal driving.
void carFrontSensor::breakThrough() {
    setActive(brickWallStart, false);
    setActive(brickWallBroken, true);
    setActive(camInCar, false);
    setActive(vorla, false);
    // Practice difficulty takes the camera variant escapeCamNoVorla; the other difficulties take
    // escapeCam.
    const bool practice = storedInt(engine(), keys::DiffData) == difficulty::Practice;
    setActive(practice ? escapeCamNoVorla : escapeCam, true);
    if (auto* render = engine().module<RenderModule>()) render->settings().fog.enabled = false;
    setActive(optionButton, false);
    // The ragdoll is looked up by its instance name and may not exist, in which case there is
    // nothing to remove.
    if (SceneObject* ragdoll = engine().find("VorlaRagdoll(Clone)")) engine().destroy(*ragdoll);
    setActive(crashSound, true);
    setActive(CarHitTriggers, false);
}

// With the port open, the first arrival moves the counter from 0 to 1 with the lightly cracked
// picture and dust1, the second from 1 to 2 with the heavier one and dust2, and the third finds 2
// and breaks through.
Routine carFrontSensor::crash() {
    if (auto* car = carOf(gameController)) {
        car->reverseOK = true;
        car->forwardOK = false;
        // Also matters for the escape: with carMoving cleared, the watcher cannot call
        // endedOutsideSensor and bring the buttons back over the ending.
        car->carMoving = false;
    }
    Obj sound = crashSound;
    Hit hit = Hit::Port;
    // Tested before the counter, so bumping into the shut port does not crack the wall.
    if (!garagedoorOpen) {
        sound = crashSoundPort;
    } else if (hitGaragedoorCounter == 2) {
        // The escape run has arrived: the escape camera and the car ending take over.
        breakThrough();
        co_return;
    } else if (hitGaragedoorCounter == 1) {
        setWallTexture(brokenTextureMax);
        hitGaragedoorCounter += 1;
        setActive(dust2, true);
        // The case is handed on as a value, because the counter has already moved by the time
        // afterCrash runs.
        hit = Hit::Second;
    } else {
        hitGaragedoorCounter += 1;
        setWallTexture(brokenTextureMin);
        setActive(dust1, true);
        hit = Hit::First;
    }
    MyHelper::PlayAnim(headAnim.get(), "HeadForward");
    setActive(carForwardSound, false);
    setActive(engineOnSound, true);
    setActive(sound, true);
    setActive(CarHitTriggers, false);
    // The buttons come back one second after a front crash, whereas the rear sensor returns them
    // within the crash itself.
    co_await wait(1);
    co_await afterCrash(hit);
}

Routine carFrontSensor::afterCrash(Hit hit) {
    setActive(forwardButton, false);
    setActive(ReverseButton, true);
    setActive(outOffCarButton, true);
    setActive(optionButton, true);
    // The hint about the shut port appears at the first such bump; textShown keeps later bumps
    // from repeating it. A first wall hit takes neither branch.
    if (hit == Hit::Port && !textShown) {
        textShown = true;
        setActive(shouldOpenDoorFirstText, true);
        textTimer = 0;
        textTimerOnOff = true;
    } else if (hit == Hit::Second) {
        setActive(carForwardSound, false);
        setActive(engineOnSound, true);
        setActive(crashSound, true);
    }
    co_return;
}
