#pragma once
// The start of each day, on the game controller: the first morning when the house scene starts
// (with the run's setup: creaking floors, picture pieces, item layout, fog, music) and every
// later morning through `newDay`, or the hand-over to a game over when the days run out.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

class startNewDay : public eng::Behaviour {
    ENGINE_COMPONENT(startNewDay)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    using Img = eng::Ref<eng::Image>;

    // Timing
    float fadeTextSpeed = 1;
    float daysCounter = 0;
    // Screen
    Img blackScreenTexture;
    Obj bloodscreen, bloodscreenImage, bloodOnBed, allTexts;
    Img day1, day2, day3, day4, day5, day6, day5LastDay;
    Obj day1Text, day2Text, day3Text, day4Text, day5Text, day6Text, day5LastDayText;
    Obj haveToLeaveText;
    // Player
    Obj animationHolder, playerInBed, Player, playerCam, clipPlaneHolder, playerHead, joystick;
    Img joystickTexture, joystickRingTexture;
    Obj crouchButton, optionButton, allBedButtons, mittPrick;
    // Enemy
    Obj Vorla, VorlaEye, VorlaEyeColor, VorlaMessage;
    // Doors
    Obj doorRoom1, doorRoom2, doorklocka1, doorklocka2;
    // Sound
    Obj gameController, soundHolder, soundHolder2, musicHolder, musicHolderNightmare, kliverUrBedLjud;
    // Run setup
    Obj KnarrandeGolv, KnarrandeGolvExtreme, bloodHanging, rats, adsPauseContinueButton, scriptC, savedValue;
    Obj maniac;  // the maniac (AIfollow), out in the yard on nightmare nights only
    float RandomNR = 0;
    Obj OP1, OP1_2, OP1_3, OP1_4, OP1_5, OP1_6, OP1_7;
    Obj OP2, OP2_2, OP2_3, OP2_4, OP2_5;
    Obj OP3, OP3_2, OP3_3, OP3_4, OP3_5, OP3_6;
    Obj OP4, OP4_2, OP4_3, OP4_4, OP4_5, OP4_6, OP4_7;
    Obj OP5, OP5_2, OP5_3, OP5_4, OP5_5, OP5_6, OP5_7;
    // Picture puzzle
    Obj tavla, tavelbitar;
    float RandomNRTavelbitar = 0;
    Obj tavelBitPlace1, tavelBitPlace2, tavelBitPlace3;
    bool tavelbit1 = false, tavelbit2 = false, tavelbit3 = false, tavelbit4 = false;
    bool allaTavelbitarOnPlace = false;
    Obj playerGetExtraDay;
    // Teddy
    eng::PrefabRef Teddy;  // the teddy's prefab, also the template a released teddy is copied from
    Obj TeddyPos;
    bool ilvaneAppeard = false;
    bool ilvaneMomAppeard = false;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    /// The first morning (started when the object starts).
    eng::Routine firstMorning();
    /// Every later morning, or the end of the game.
    eng::Routine newDay();

    eng::Routine FadeText1(float a, float b) { return fade(day1, a, b); }
    eng::Routine FadeText2(float a, float b) { return fade(day2, a, b); }
    eng::Routine FadeText3(float a, float b) { return fade(day3, a, b); }
    eng::Routine FadeText4(float a, float b) { return fade(day4, a, b); }
    eng::Routine FadeText5(float a, float b) { return fade(day5, a, b); }
    eng::Routine FadeText6(float a, float b) { return fade(day6, a, b); }
    eng::Routine FadeText5LD(float a, float b) { return fade(day5LastDay, a, b); }
    eng::Routine FadeJoy(float a, float b) { return fade(joystickTexture, a, b); }

    /// All four picture pieces are in place.
    bool pictureComplete() const { return tavelbit1 && tavelbit2 && tavelbit3 && tavelbit4; }

private:
    eng::Routine fade(Img img, float a, float b);
    eng::Routine fadeOutDayImage(Img shown, Obj shownText);
    eng::Routine returnTeddy();
    void setupRun();
    void layOutItems();
    std::vector<Obj*> layoutGroup(int k);
    void startTextSound();
    void gameLost();
    void handBack(bool laterDay);
};
