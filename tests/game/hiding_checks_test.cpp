// The enemy at a hiding place she followed the player into: three seconds at it, then the look
// under the bed or the capture out of the coffin or the car; and the strikes of a capture.
#include <cmath>
#include <functional>

#include "audio/soundEffects.h"
#include "audio/soundEffectsBeds.h"
#include "car/checkTheCar.h"
#include "enemy/sight_triggers.h"
#include "enemy/spiderControll.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "enemy_rig.h"
#include "player/bedEyes.h"
#include "player/hidingPlaces.h"
#include "player/playerInBeartrap.h"
#include "run/playerCaughtUnderBed.h"

using namespace eng;
using enemy_rig::Rig;

namespace {

// The order matters: the value is used as an index into Hiding::point and must match the names
// list in the constructor, so Car is 4 and gives "cartargetTemp". A new place needs an entry at
// the same position in both.
enum class Place { Bed1, Bed3, Coffin, CoffinBackyard, Car };

// The rig with the hiding places' parts the enemy touches: a point beside each place, the three
// bed views and bed sounds, the buttons she switches off, and the end of the day under a bed.
struct Hiding : Rig {
    SceneObject* point[5] = {};
    SceneObject* bedCam[3] = {};
    SceneObject* optionButton = nullptr;
    SceneObject* allBedButtons = nullptr;
    SceneObject* carButtons[3] = {};
    SceneObject* mittPrick = nullptr;
    checkTheCar* car = nullptr;

    Hiding() {
        const char* names[] = {"bedtargetTemp1", "bedtargetTemp3", "coffintargetTemp4", "coffintargetTempBY",
                               "cartargetTemp"};
        for (int i = 0; i < 5; ++i) {
            point[i] = &e.createObject(names[i]);
            // The position is taken once, while the rig is built, and does not follow her
            // afterwards. A test that wants her out of reach moves the point, not her.
            point[i]->setPosition(vorla->position() + Vec3(2, 0, 0));  // beside her: she is at it
        }
        ai->bedtargetTemp1 = point[0];
        ai->bedtargetTemp3 = point[1];
        ai->coffintargetTemp4 = point[2];
        ai->coffintargetTempBY = point[3];
        ai->cartargetTemp = point[4];
        for (int i = 0; i < 3; ++i) {
            bedCam[i] = &e.createObject("bedCam" + std::to_string(i + 1));
            SceneObject& sound = e.createObject("soundHolderBed" + std::to_string(i + 1));
            auto* s = sound.addComponent<soundEffectsBeds>();
            s->PCaught = "bedCaught" + std::to_string(i + 1);
            // Half a second is long enough for the sound to be still playing when it is checked:
            // the look comes at three seconds and the test reads the voices at about 3.1.
            e.module<AudioModule>()->addClip(AudioClip::silence(s->PCaught, 0.5));
            (i == 0 ? ai->soundHolder1 : i == 1 ? ai->soundHolder2 : ai->soundHolder3) = &sound;
        }
        // Each bed view has its own component type, so a test can't fetch them in one loop by a
        // single type and goes through BedEyesBase instead.
        bedCam[0]->addComponent<bedEyes>();
        bedCam[1]->addComponent<bedEyes2>();
        bedCam[2]->addComponent<bedEyes3>();
        ai->bedCam1 = bedCam[0];
        ai->bedCam2 = bedCam[1];
        ai->bedCam3 = bedCam[2];
        optionButton = &e.createObject("optionButton");
        allBedButtons = &e.createObject("allBedButtons");
        ai->optionButton = optionButton;
        ai->allBedButtons = allBedButtons;
        for (int i = 0; i < 3; ++i) carButtons[i] = &e.createObject("carButton" + std::to_string(i));
        ai->startCarButton = carButtons[0];
        ai->forwardButton = carButtons[1];
        ai->reverseButton = carButtons[2];
        SceneObject* gc = e.find("GameController");
        car = gc->addComponent<checkTheCar>();
        mittPrick = &e.createObject("mittPrick");
        // This object starts switched on and serves as the sign that the end of the day under a
        // bed has begun: the tests only look at whether it has gone off.
        gc->addComponent<playerCaughtUnderBed>()->mittPrick = mittPrick;
        ai->player = playerObj;
    }

    // He hid in the place while she followed him and saw him get in.
    void hideIn(Place p) {
        // Sets the enemy's fields directly instead of playing the hiding out, so the player object
        // itself is neither moved nor switched off. Each place needs its general flag and the one
        // for the exact spot, and the car also needs her standing beside it. A row that wants one
        // condition missing must clear it after this call, since the call sets them all.
        ai->vorlaIsFollow = true;
        switch (p) {
            case Place::Bed1: ai->playerHidingUnderBed = ai->hidingUnderBed1 = true; break;
            case Place::Bed3: ai->playerHidingUnderBed = ai->hidingUnderBed3 = true; break;
            case Place::Coffin: ai->playerHidingInCoffin = ai->hidingInCoffin4 = true; break;
            case Place::CoffinBackyard: ai->playerHidingInCoffinBackyard = ai->hidingInCoffinBY = true; break;
            case Place::Car: ai->playerHidingInCar = ai->hidingInCar = ai->vorlaStandBesideCar = true; break;
        }
        const int i = static_cast<int>(p);
        ai->target = point[i];
    }

    // Names of the clips now sounding, in the order of the voices. Comparing the whole list also
    // catches a sound that should not have been played.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const Voice& v : e.module<AudioModule>()->voices()) out.push_back(v.clip->name());
        return out;
    }
};

}  // namespace

// Checks both sides of the three seconds: nothing at 2.9, the outcome at 3.1. The last three rows
// repeat a place that normally works with one condition changed, and then neither the look nor the
// capture may come and the buttons must stay on.
TEST(HidingChecks, ThreeSecondsAtTheHidingPlaceThenSheLooksInOrPullsHimOut) {
    struct Row {
        const char* name;
        Place place;
        std::function<void(Hiding&)> setup;
        bool looksUnderBed;  // the bed look: her clip, the bed view, the bed's sound, the day ends
        bool captures;       // the capture out of a coffin or the car
        // The default of -1 equals no index in the loop over the views, so in such a row all three
        // must stay turned away.
        int bedView = -1;    // which bed view swings to her
    };
    const Row rows[] = {
        {"under bed 1", Place::Bed1, {}, true, false, 0},
        {"under bed 3", Place::Bed3, {}, true, false, 2},
        {"in the house coffin", Place::Coffin, {}, false, true},
        {"in the backyard coffin", Place::CoffinBackyard, {}, false, true},
        {"in the car", Place::Car, {}, false, true},
        {"in the car while it drives", Place::Car, [](Hiding& h) { h.car->carMoving = true; }, false, false},
        {"in the car, she is not beside it", Place::Car, [](Hiding& h) { h.ai->vorlaStandBesideCar = false; }, false,
         false},
        {"under a bed she did not follow him to", Place::Bed1, [](Hiding& h) { h.ai->vorlaIsFollow = false; }, false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hiding h;
        h.run(2);
        h.hideIn(row.place);
        if (row.setup) row.setup(h);
        h.seconds(2.9f);
        EXPECT_FALSE(h.ai->vorlaLookUnderBed) << "not before three seconds";
        EXPECT_FALSE(h.playerObj->getComponent<playerCaught>()->vorlaTakePlayer);
        if (row.looksUnderBed || row.captures) {
            EXPECT_FLOAT_EQ(h.agent->speed, 0) << "she stands at the place";
            // Both points are flattened first, so a difference in height doesn't count. A dot
            // product above 0.99 allows her to be about 8 degrees off.
            const Vec3 to = glm::normalize(h.flat(*h.point[static_cast<int>(row.place)]) - h.flat(*h.vorla));
            EXPECT_GT(glm::dot(h.vorla->forward(), to), 0.99f) << "and faces it";
        }
        h.seconds(0.2f);
        EXPECT_EQ(h.ai->vorlaLookUnderBed, row.looksUnderBed);
        EXPECT_EQ(h.playerObj->getComponent<playerCaught>()->vorlaTakePlayer, row.captures);
        const bool acted = row.looksUnderBed || row.captures;
        EXPECT_EQ(h.optionButton->activeSelf(), !acted);
        EXPECT_EQ(h.allBedButtons->activeSelf(), !acted);
        if (acted) {
            // About 0.1 s passes after the look or capture and may be counted again, hence a small
            // limit and not zero. Without the reset the timer would stand near 3.1.
            EXPECT_LT(h.ai->timerBed, 0.25f) << "the count starts over";
        }
        // The driving buttons go off only for a capture out of the car; a bed look or a coffin
        // capture leaves them on.
        const bool carCaught = row.captures && row.place == Place::Car;
        for (SceneObject* b : h.carButtons) EXPECT_EQ(b->activeSelf(), !carCaught);
        for (int i = 0; i < 3; ++i) {
            BedEyesBase* eyes = i == 0   ? static_cast<BedEyesBase*>(h.bedCam[0]->getComponent<bedEyes>())
                                : i == 1 ? static_cast<BedEyesBase*>(h.bedCam[1]->getComponent<bedEyes2>())
                                         : static_cast<BedEyesBase*>(h.bedCam[2]->getComponent<bedEyes3>());
            EXPECT_EQ(eyes->lookAtVorla, i == row.bedView) << "bed view " << i + 1;
        }
        if (row.looksUnderBed) {
            EXPECT_EQ(h.sounds(), std::vector<std::string>{"bedCaught" + std::to_string(row.bedView + 1)});
            EXPECT_FALSE(h.mittPrick->activeSelf()) << "the end of the day under the bed has begun";
            EXPECT_FALSE(h.ai->soundPlaying);
        } else {
            EXPECT_TRUE(h.sounds().empty());
            EXPECT_TRUE(h.mittPrick->activeSelf());
        }
    }
}

TEST(HidingChecks, TheCountOnlyRunsWhileSheStandsAtThePlace) {
    Hiding h;
    h.run(2);
    h.hideIn(Place::Coffin);
    h.point[2]->setPosition(h.vorla->position() + Vec3(6, 0, 0));  // out of reach for now
    h.agent->speed = 0;                                            // and she stays where she is
    h.seconds(1.0f);
    EXPECT_FLOAT_EQ(h.ai->timerBed, 0);
    // Back within reach, the count starts from zero: the second spent with the point 6 away added
    // nothing, so 1.5 s here gives 1.5 and not 2.5.
    h.point[2]->setPosition(h.vorla->position() + Vec3(2, 0, 0));
    h.seconds(1.5f);
    const float counted = h.ai->timerBed;
    EXPECT_NEAR(counted, 1.5f, 0.05f);
    // He got out before the three seconds: nothing more happens at the coffin.
    h.ai->playerHidingInCoffin = h.ai->hidingInCoffin4 = false;
    // 1.5 s counted and 2 more make 3.5, past the limit, so a count that kept running would have
    // ended in a capture. Only the two hiding flags were cleared; she still follows and her target
    // is still the coffin.
    h.seconds(2.0f);
    EXPECT_FALSE(h.playerObj->getComponent<playerCaught>()->vorlaTakePlayer);
}

TEST(HidingChecks, StrikesOfACaptureByPlace) {
    struct Row {
        const char* name;
        Place place;  // Bed1 stands for "in the open" here
        bool open;
        bool dontHit;
    };
    const Row rows[] = {
        {"in the open", Place::Bed1, true, false},
        {"in the open, the spider took him", Place::Bed1, true, true},
        {"out of the house coffin", Place::Coffin, false, false},
        {"out of the backyard coffin", Place::CoffinBackyard, false, false},
        {"out of the car", Place::Car, false, false},
        {"out of the car, no strike", Place::Car, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hiding h;
        SceneObject* gc = h.e.find("GameController");
        auto* overlay = gc->addComponent<playerInBeartrap>();
        SceneObject& hitImage = h.e.createObject("bloodScreenHit");
        overlay->bloodScreenHit = hitImage.addComponent<Image>();
        // Starts fully clear, so the alpha of 1 at the end can only come from the capture.
        overlay->bloodScreenHit->color.a = 0;
        SceneObject& spider = h.e.createObject("Spider");
        auto* sc = spider.addComponent<spiderControll>();
        h.ai->Spider = &spider;
        SceneObject& sounds = h.e.createObject("playerSounds");
        auto* fx = sounds.addComponent<soundEffects>();
        fx->playerHit = "hit";
        fx->outCar = "carOut";
        // Five seconds outlast the whole check, so a sound started at the grab is still listed at
        // the end.
        h.e.module<AudioModule>()->addClip(AudioClip::silence("hit", 5));
        h.e.module<AudioModule>()->addClip(AudioClip::silence("carOut", 5));
        h.ai->playerSounds = &sounds;
        SceneObject& lid = h.e.createObject("lid");
        SceneObject& lock = h.e.createObject("lock");
        SceneObject& at = h.e.createObject("PlayerPos");
        at.setPosition({7, 1, 7});
        // All three places share one lid and both coffins one lock. Each row builds a new rig and
        // uses one place, so the lid needs a single check, and the lock's angle tells the two
        // coffins apart.
        h.ai->coffinHead1 = h.ai->coffinHead2 = h.ai->carHead = &lid;
        h.ai->coffinLock = h.ai->coffinLockBY = &lock;
        h.ai->PlayerCoffinPos = h.ai->PlayerCoffinBYPos = h.ai->PlayerCarPos = &at;
        h.ai->Player = h.playerObj;
        h.ai->playerCaughtLastTime = true;
        h.ai->dontHitPlayer = row.dontHit;
        h.run(2);
        if (!row.open) {
            h.hideIn(row.place);
            // Switched off here so that finding him active later proves the capture brought him
            // back.
            h.playerObj->setActive(false);  // inside the hiding place
        }
        // The grab as her physics step makes it.
        h.ai->playerGetCaught = h.ai->attackingPlayer = true;
        h.ai->startRoutine(h.ai->Playercaught());
        h.run(1);
        auto* pc = h.playerObj->getComponent<playerCaught>();
        // With dontHitPlayer set there is neither a handover nor the Hit animation, yet she still
        // stops, and a hidden player is still pulled out to the set position.
        EXPECT_EQ(pc->vorlaTakePlayer, !row.dontHit) << "the strike hands over to the capture";
        EXPECT_EQ(MyHelper::IsPlaying(h.anim, "Hit"), !row.dontHit);
        EXPECT_FLOAT_EQ(h.agent->speed, 0);
        if (!row.open) {
            EXPECT_TRUE(h.playerObj->activeSelf()) << "pulled out";
            EXPECT_EQ(h.playerObj->position(), at.position());
            EXPECT_FALSE(lid.activeSelf());
        }
        // The lid's lock swings open (same rotation, whatever Euler angles read back).
        const auto lockAt = [&](float x) {
            // A quaternion and its negative are the same rotation, so the sign of the dot product
            // is dropped; 1 means the lock is at the given angle.
            return std::fabs(glm::dot(lock.localRotation(), quatFromEuler({x, 0, 0})));
        };
        if (row.place == Place::Coffin) {
            EXPECT_NEAR(lockAt(-153.846f), 1, 1e-4f);
        }
        if (row.place == Place::CoffinBackyard) {
            EXPECT_NEAR(lockAt(165.669f), 1, 1e-4f);
        }
        EXPECT_EQ(sc->playerCaught, row.open && !row.dontHit) << "the spider stands still after a strike in the open";
        h.seconds(0.95f);
        // Expected in every row, also in those without a strike.
        EXPECT_FLOAT_EQ(overlay->bloodScreenHit->color.a, 1) << "the hit overlay after 0.9 s";
        std::vector<std::string> expected;
        // At most one sound is expected per row. The car's needs a strike, but the hit in the open
        // is heard even when the spider took him, and the coffins give none.
        if (row.place == Place::Car && !row.dontHit) expected.push_back("carOut");
        if (row.open) expected.push_back("hit");
        EXPECT_EQ(h.sounds(), expected);
    }
}
