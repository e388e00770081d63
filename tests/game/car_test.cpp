// The car escape in the generated house: the start check and its hints, the fuel filling, the
// runs into the shut port and into the brick wall until it gives way, the car knocking her down,
// and the player never left in a car that stands still without the exit and options buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "car/carDrive.h"
#include "car/carFrontSensor.h"
#include "car/checkTheCar.h"
#include "car/fillingFuel.h"
#include "core/settings_keys.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "items/PickUp.h"
#include "run/startNewDay.h"
#include "test_content.h"

using namespace eng;

namespace {

constexpr const char* kButtons = "Canvas/carButtons/";

struct House {
    Engine e{contentConfig()};
    SceneObject* player = nullptr;
    EnemyAIVorla* ai = nullptr;
    checkTheCar* car = nullptr;

    explicit House(int difficulty = 0) {
        installSimModules(e);
        e.settings().setInt(keys::DiffData, difficulty);
        EXPECT_TRUE(e.loadProject() && e.startScene("Scene"));
        e.frame(0.02f);
        // The morning is skipped: its routine would hand the player back later, into the car.
        get("GameController")->getComponent<startNewDay>()->stopAllRoutines();
        get("playerInBed")->setActive(false);
        player = get("Player");
        player->setActive(true);
        get("Canvas/joystick")->setActive(true);
        get("Canvas/optionButton")->setActive(true);
        ai = get("VorlaParent")->getComponent<EnemyAIVorla>();
        car = get("GameController")->getComponent<checkTheCar>();
        e.frame(0.02f);
    }
    SceneObject* get(const std::string& name) {
        SceneObject* o = e.find(name);
        if (!o) {
            auto all = e.findAllNamed(name);
            o = all.empty() ? nullptr : all.front();
        }
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    bool shown(const std::string& name) {
        SceneObject* o = get(name);
        return o && o->activeInHierarchy();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02f);
    }
    void click(const std::string& button) {
        SceneObject* b = get(button);
        ASSERT_TRUE(b && b->activeInHierarchy()) << button << " is not on screen";
        b->getComponent<Button>()->click();
        frames(1);
    }
    void repair() {
        car->batteryOK = car->topplockOK = car->sparkplugOK = car->fuelOK = car->playerHaveCarKey = true;
        car->topplocksskruvar = 6;
    }
    // Into the car through its hide button and the engine started.
    void getInAndStart() {
        player->setPosition(get("carTrigger")->position());
        frames(5);
        click("Canvas/allBedButtons/CarButton");
        click(std::string(kButtons) + "startCarButton");
        frames(40);  // the starter, then the engine runs
    }
    // A run: its button, then frames until the car stands and the crash has played out.
    void drive(const char* button) {
        click(std::string(kButtons) + button);
        for (int i = 0; i < 400 && car->carMoving; ++i) frames(1);
        frames(60);
    }
    std::string wallTexture() {
        auto* r = get("brickWallStart")->getComponent<MeshRenderer>();
        return r ? r->material(0).mainTexture : "";
    }
};

}  // namespace

// The start button: everything in place, six screws and the key in the hand start the engine and
// offer the reverse run; otherwise one of the two hints shows and nothing starts.
TEST(CarEscape, StartWithEachPartMissingShowsItsHint) {
    struct Row {
        const char* name;
        std::function<void(checkTheCar&)> take;
        const char* hint;  // null: the engine starts
    };
    const Row rows[] = {
        {"all there", [](checkTheCar&) {}, nullptr},
        {"no battery", [](checkTheCar& c) { c.batteryOK = false; }, "canNotStartCarText"},
        {"no cylinder head", [](checkTheCar& c) { c.topplockOK = false; }, "canNotStartCarText"},
        {"no spark plug", [](checkTheCar& c) { c.sparkplugOK = false; }, "canNotStartCarText"},
        {"no fuel", [](checkTheCar& c) { c.fuelOK = false; }, "canNotStartCarText"},
        {"five screws", [](checkTheCar& c) { c.topplocksskruvar = 5; }, "canNotStartCarText"},
        {"seven screws", [](checkTheCar& c) { c.topplocksskruvar = 7; }, "canNotStartCarText"},
        {"no key", [](checkTheCar& c) { c.playerHaveCarKey = false; }, "needCarkeyText"},
        {"five screws and no key",
         [](checkTheCar& c) {
             c.topplocksskruvar = 5;
             c.playerHaveCarKey = false;
         },
         "canNotStartCarText"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        House h;
        h.repair();
        row.take(*h.car);
        h.getInAndStart();
        const std::string texts = "Canvas/allTexts/";
        if (!row.hint) {
            EXPECT_TRUE(h.car->engineOn);
            EXPECT_TRUE(h.ai->playerStartCar) << "she hears the engine";
            EXPECT_TRUE(h.shown("car/carSounds/engineOnSound"));
            EXPECT_FALSE(h.shown(std::string(kButtons) + "startCarButton"));
            EXPECT_TRUE(h.shown(std::string(kButtons) + "reverseCarButton")) << "the first run backs out";
            EXPECT_FALSE(h.shown(std::string(kButtons) + "forwardCarButton"));
            continue;
        }
        EXPECT_FALSE(h.car->engineOn);
        EXPECT_TRUE(h.shown(texts + row.hint));
        const std::string other = std::string(row.hint) == "needCarkeyText" ? "canNotStartCarText" : "needCarkeyText";
        EXPECT_FALSE(h.shown(texts + other));
        EXPECT_TRUE(h.shown(std::string(kButtons) + "startCarButton")) << "he can try again";
        h.frames(160);
        EXPECT_FALSE(h.shown(texts + row.hint)) << "gone after three seconds";
    }
}

namespace {

// The filling on a bare floor: a ray holder looking at the tank opening (or elsewhere), the can in
// the hand or not, the button held or not.
struct Fuel {
    Engine e;
    fillingFuel* fill = nullptr;
    PickUp* pick = nullptr;
    checkTheCar* car = nullptr;
    Image* bar = nullptr;
    Ref<SceneObject> tank;  // the opening, by its handle: the fill removes it
    SceneObject *ray = nullptr, *button = nullptr, *meter = nullptr, *sound = nullptr, *pickButton = nullptr;

    SceneObject& solid(const char* name, const char* tag, Vec3 at) {
        SceneObject& o = e.createObject(name);
        o.setTag(tag);
        o.setPosition(at);
        auto* b = o.addComponent<Body>();
        b->isKinematic = true;
        o.addComponent<BoxCollider>()->size = Vec3(1, 1, 0.2f);
        return o;
    }
    Fuel() {
        installSimModules(e);
        SceneObject& gc = e.createObject("GameController");
        car = gc.addComponent<checkTheCar>();
        SceneObject& p = e.createObject("Player");
        pick = p.addComponent<PickUp>();
        pick->setEnabled(false);
        ray = &e.createObject("doorOpener");
        tank = Ref<SceneObject>(&solid("tank", "fueltankPlace", {0, 0, 3}));
        solid("floor", "golv", {0, 0, -3});
        solid("shelf", "handskfack", {3, 0, 0});
        button = &e.createObject("fillFuelButton");
        meter = &e.createObject("fillFuelMeter");
        sound = &e.createObject("fillingGasSound");
        pickButton = &e.createObject("pickupButton");
        for (SceneObject* o : {button, meter, sound, pickButton}) o->setActive(false);
        SceneObject& barObj = e.createObject("fillFuealBar", meter);
        bar = barObj.addComponent<Image>();
        bar->setFillAmount(0);
        fill = p.addComponent<fillingFuel>();
        fill->gameController = &gc;
        fill->doorRay = ray;
        fill->pickUpHolder = &p;
        fill->pickUpButton = pickButton;
        fill->fillFuelButton = button;
        fill->fillFuelMeter = meter;
        fill->fillFuealBar = bar;
        fill->fillingGasSoundHolder = sound;
        e.frame(0.02f);
    }
    void lookAt(Vec3 dir) { ray->setRotation(lookRotation(dir)); }
    void seconds(float s) {
        for (float t = 0; t < s - 1e-4f; t += 0.02f) e.frame(0.02f);
    }
};

}  // namespace

// The filling over time: ten seconds of holding fill the tank; the progress stays when he lets go,
// looks at the floor or at something else, and nothing pours then; without the can the tank offers
// the action button.
TEST(CarEscape, FuelFillsOverTenSecondsHeldAndKeepsItsProgress) {
    Fuel f;
    f.lookAt({0, 0, 1});
    f.seconds(0.1f);
    EXPECT_TRUE(f.pickButton->activeSelf()) << "no can: the action button (its press names the need)";
    EXPECT_FALSE(f.meter->activeSelf());

    f.pick->havegascan = true;
    struct Step {
        const char* what;
        Vec3 look;
        bool hold;
        float seconds;
        float fill;  // the bar after the step
        bool meter, pouring;
    };
    const Step steps[] = {
        {"at the tank, not held", {0, 0, 1}, false, 1, 0, true, false},
        {"held four seconds", {0, 0, 1}, true, 4, 0.4f, true, true},
        {"let go", {0, 0, 1}, false, 1, 0.4f, true, false},
        {"held, looking at another thing", {1, 0, 0}, true, 1, 0.4f, true, true},
        {"at the floor", {0, 0, -1}, true, 0.5f, 0.4f, false, false},
        {"back at the tank, held", {0, 0, 1}, true, 3, 0.7f, true, true},
        {"held to the end", {0, 0, 1}, true, 3.1f, 1.0f, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        f.lookAt(s.look);
        f.fill->playerHoldButton = s.hold;
        f.seconds(s.seconds);
        EXPECT_NEAR(f.bar->fillAmount(), s.fill, 0.021f);
        EXPECT_EQ(f.meter->activeSelf(), s.meter);
        EXPECT_EQ(f.button->activeSelf(), s.meter);
        if (s.look.x == 0 && s.look.z > 0 && s.fill < 1) {
            EXPECT_EQ(f.sound->activeSelf(), s.pouring);
        }
        EXPECT_EQ(f.car->fuelOK, s.fill >= 1);
    }
    EXPECT_FALSE(f.sound->activeSelf());
    EXPECT_FALSE(f.tank) << "the opening is gone: the ray cannot offer filling again";
}

// Forward into the shut port only bumps (the hint once); with the port open each forward run
// cracks the wall further and the third breaks through into the car ending. Between the runs the
// exit and options buttons come back and only the other direction is offered.
TEST(CarEscape, ForwardIntoTheShutPortBumpsAndTheOpenWallCracksTwiceThenGivesWay) {
    House h;
    h.repair();
    h.getInAndStart();
    auto* front = h.get("carSensorFront")->getComponent<carFrontSensor>();
    auto* clips = h.get("car")->getComponent<ClipPlayer>();
    const std::string exitButton = "Canvas/allBedButtons/CarButton", options = "Canvas/optionButton";
    const std::string fwd = std::string(kButtons) + "forwardCarButton",
                      rev = std::string(kButtons) + "reverseCarButton";
    const std::string intact = h.wallTexture();
    struct Run {
        const char* what;
        const char* button;
        bool portOpen;
        float counter;
        std::string texture;  // empty: unchanged
        const char* next;     // the button offered after the run
        bool portHint;
    };
    const Run runs[] = {
        {"back out of the parking place", "reverseCarButton", false, 0, "", "forwardCarButton", false},
        {"into the shut port", "forwardCarButton", false, 0, "", "reverseCarButton", true},
        {"back", "reverseCarButton", false, 0, "", "forwardCarButton", false},
        {"into the shut port again", "forwardCarButton", false, 0, "", "reverseCarButton", false},
        {"back, the port opened", "reverseCarButton", true, 0, "", "forwardCarButton", false},
        {"first hit on the wall", "forwardCarButton", true, 1, "stone_cracked1", "reverseCarButton", false},
        {"back", "reverseCarButton", true, 1, "stone_cracked1", "forwardCarButton", false},
        {"second hit", "forwardCarButton", true, 2, "stone_cracked2", "reverseCarButton", false},
        {"back", "reverseCarButton", true, 2, "stone_cracked2", "forwardCarButton", false},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        front->garagedoorOpen = r.portOpen;
        h.drive(r.button);
        EXPECT_FALSE(h.car->carMoving);
        EXPECT_EQ(front->hitGaragedoorCounter, r.counter);
        EXPECT_EQ(h.wallTexture(), r.texture.empty() ? intact : r.texture);
        EXPECT_TRUE(h.shown(kButtons + std::string(r.next)));
        EXPECT_FALSE(h.shown(std::string(kButtons) +
                             (std::string(r.next) == "forwardCarButton" ? "reverseCarButton" : "forwardCarButton")));
        EXPECT_TRUE(h.shown(exitButton)) << "he can leave the car";
        EXPECT_TRUE(h.shown(options));
        EXPECT_FALSE(h.shown("car/CarHitTriggers"));
        if (r.portHint) {
            EXPECT_TRUE(front->textShown);
        }
    }
    EXPECT_FALSE(h.shown("Canvas/allTexts/shouldOpenDoorFirstText")) << "shown once, then gone";
    // The third forward run with the port open: through the wall.
    h.click(fwd);
    EXPECT_TRUE(clips->isPlaying("CarEscape"));
    EXPECT_TRUE(h.shown("carEscape/escapeMusic"));
    EXPECT_FALSE(h.shown("musicHolder"));
    h.frames(150);
    EXPECT_FALSE(h.shown("brickWallStart"));
    EXPECT_TRUE(h.shown("brickWallBroken"));
    EXPECT_TRUE(h.shown("escapeCam"));
    EXPECT_FALSE(h.shown("escapeCamNoVorla"));
    EXPECT_FALSE(h.shown("VorlaParent"));
    EXPECT_FALSE(h.shown(exitButton));
    EXPECT_FALSE(h.shown(options));
    EXPECT_TRUE(h.shown("theEndCarEscape")) << "the car ending runs with its camera";
    // The ending: its text, then the menu (slow motion: 7 game seconds at 0.4).
    for (int i = 0; i < 1200 && h.e.activeSceneName() == "Scene"; ++i) h.frames(1);
    EXPECT_EQ(h.e.activeSceneName(), "Menu");
    EXPECT_EQ(h.e.time().timeScale, 1.0f);
}

// In practice the escape camera shows the garage without her.
TEST(CarEscape, PracticeEscapesWithTheCameraWithoutHer) {
    House h(4);
    h.repair();
    h.getInAndStart();
    h.get("carSensorFront")->getComponent<carFrontSensor>()->garagedoorOpen = true;
    h.get("carSensorFront")->getComponent<carFrontSensor>()->hitGaragedoorCounter = 2;
    h.drive("reverseCarButton");
    h.click(std::string(kButtons) + "forwardCarButton");
    h.frames(150);
    EXPECT_TRUE(h.shown("escapeCamNoVorla"));
    EXPECT_FALSE(h.shown("escapeCam"));
}

// The car's hit volumes: she in its way while it runs is knocked down; beside the parked car, or
// standing beside it (her volume by the car), she is not.
TEST(CarEscape, TheMovingCarKnocksHerDownInItsWay) {
    struct Row {
        const char* what;
        Vec3 at;
        bool besideCar;
        bool drive;
        bool hit;
    };
    const Row rows[] = {
        {"in its way as it backs up", {22.5f, 0, 3.3f}, false, true, true},
        {"there while it stands", {22.5f, 0, 3.3f}, false, false, false},
        {"in its way, counted as beside it", {22.5f, 0, 3.3f}, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        House h;
        h.repair();
        h.getInAndStart();
        SceneObject* her = h.get("VorlaParent");
        h.ai->setEnabled(false);  // she stands where she is put
        her->setPosition(r.at);
        h.frames(2);
        h.ai->vorlaStandBesideCar = r.besideCar;
        if (r.drive) h.click(std::string(kButtons) + "reverseCarButton");
        h.frames(150);
        EXPECT_EQ(h.ai->hitByCar, r.hit);
    }
}

// A run whose clip ends outside its sensor (here the rear sensor is gone) still ends: the car idles,
// its hit volumes go and the exit and options buttons come back, with the run the flags offer.
TEST(CarEscape, ARunEndingOutsideItsSensorGivesTheButtonsBack) {
    House h;
    h.repair();
    h.getInAndStart();
    h.get("carSensorBack")->setActive(false);
    h.click(std::string(kButtons) + "reverseCarButton");
    EXPECT_FALSE(h.shown("Canvas/allBedButtons/CarButton"));
    EXPECT_FALSE(h.shown("Canvas/optionButton"));
    h.frames(200);
    EXPECT_FALSE(h.car->carMoving);
    EXPECT_TRUE(h.shown("Canvas/allBedButtons/CarButton")) << "not shut in";
    EXPECT_TRUE(h.shown("Canvas/optionButton"));
    EXPECT_TRUE(h.shown(std::string(kButtons) + "reverseCarButton"));
    EXPECT_FALSE(h.shown("car/CarHitTriggers"));
    EXPECT_TRUE(h.shown("car/carSounds/engineOnSound"));
    // Out of the car and back: the engine stops, the repairs stay.
    h.click("Canvas/allBedButtons/CarButton");
    h.frames(5);
    EXPECT_FALSE(h.car->engineOn);
    EXPECT_TRUE(h.car->repaired());
}

// Beside the car the drive and start buttons stay off; the dark corner by the port hides him.
TEST(CarEscape, BesideTheCarItsButtonsStayOffAndTheCornerHides) {
    House h;
    for (const char* b : {"startCarButton", "forwardCarButton", "reverseCarButton"})
        h.get(std::string(kButtons) + b)->setActive(true);
    h.player->setPosition(h.get("carTrigger")->position());
    h.frames(3);
    for (const char* b : {"startCarButton", "forwardCarButton", "reverseCarButton"})
        EXPECT_FALSE(h.shown(std::string(kButtons) + b)) << b;
    h.player->setPosition(h.get("hideCorner")->position());
    h.frames(3);
    EXPECT_TRUE(h.ai->playerHiding);
    EXPECT_TRUE(h.ai->playerInHole);
}
