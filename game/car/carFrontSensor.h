#pragma once
// The car's two crash sensors, fixed volumes the car (tag "car") drives into at the end of each
// run. The rear one at the garage's back wall: the car now offers the forward run, and the boot
// lid falls off at the first crash. The front one at the port: into the shut port the car only
// bumps; with the port open each forward run cracks the brick wall outside it further, and the run
// that arrives when it is cracked twice breaks through: the escape camera and the car ending take
// over. After a crash the exit and options buttons come back.
#include <string>

#include "engine/engine.h"

class carBackSensor : public eng::Behaviour {
    ENGINE_COMPONENT(carBackSensor)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    Obj gameController;  // has checkTheCar
    Obj forwardButton, ReverseButton;
    Obj baklucka;               // the boot lid, with a physics body
    bool bakluckaLoss = false;  // the lid has fallen off
    Obj outOffCarButton;
    Obj headAnim;  // the in-car view's clip player
    Obj carReverseSound1, engineOnSound, crashSound, CarHitTriggers, optionButton;

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine crash();
    /// The boot lid's removal, 8 s after it fell.
    static constexpr float kLidSeconds = 8;
};

class carFrontSensor : public eng::Behaviour {
    ENGINE_COMPONENT(carFrontSensor)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    Obj gameController;  // has checkTheCar
    Obj forwardButton, ReverseButton, outOffCarButton;
    bool garagedoorOpen = false;     // the port is open
    float hitGaragedoorCounter = 0;  // wall hits so far: 0, 1 or 2
    Obj brickWallStart;              // the intact wall, with a renderer
    Obj brickWallBroken;
    std::string brokenTextureMin, brokenTextureMax;  // the cracked wall's pictures
    Obj camInCar, escapeCam, escapeCamNoVorla;
    Obj vorla;
    Obj dust1, dust2;
    Obj headAnim;
    Obj carForwardSound, engineOnSound, crashSound, crashSoundPort, CarHitTriggers;
    Obj shouldOpenDoorFirstText;
    Obj optionButton;
    bool textTimerOnOff = false;
    float textTimer = 0;
    bool textShown = false;  // the port hint has been shown once

    void describe(eng::Fields& f) override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine crash();

private:
    enum class Hit { Port, First, Second };
    eng::Routine afterCrash(Hit hit);
    void breakThrough();
    void setWallTexture(const std::string& texture);
};
