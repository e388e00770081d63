#pragma once
// The held item on the player. A short ray from the eye picks out what the action button does:
// pick up a loose item (releasing the one held before at the drop point), use the held item on a
// target, or load a weapon. The drop and place-plank buttons release the item or lay the plank
// across the floor hole; need-hints share one 3-second timer.
//
// Each item exists twice: a loose copy in the house, carrying the item's tag, and a hand model
// under the camera, active while it is held. The item table (items()) holds one row per item; the
// per-item fields below keep the names the scene and the other components use.
#include <span>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"
#include "car/useCarTargets.h"
#include "items/useExitTargets.h"
#include "items/useSpiderPlate.h"
#include "items/useHouseTargets.h"
#include "items/useMechanismTargets.h"

class PickUp : public eng::Behaviour,
               public ExitTargetFields,
               public SpiderPlateFields,
               public MechanismTargetFields,
               public HouseTargetFields,
               public CarTargetFields {
    ENGINE_COMPONENT(PickUp)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    static constexpr float kRayLength = 5;
    static constexpr float kHintSeconds = 3.0f;

    /// The pick-up clips, played on the own audio source.
    enum class Clip { Object, Nyckel, Crossbow, Teddy, Gascan };
    /// What a row's pick-up and release do beyond the common steps.
    enum class Extra { None, Crossbow, Plank, Melon, Teddy, Shotgun, CarKey, PepperSpray, Remote };

    /// One item: the tag of its loose copy, its hand model, template and held flag, its hint.
    struct Item {
        const char* tag;
        const char* hand;
        const char* templ;
        const char* flag;
        const char* hint;  // null: aiming at it shows no hint
        Obj PickUp::*handField;
        eng::PrefabRef PickUp::*templField;
        bool PickUp::*flagField;
        Obj PickUp::*hintField;  // null with hint
        Clip clip;
        Extra extra;
    };
    /// The 39 items in their fixed order (also the order in which a drop releases them).
    static std::span<const Item> items();
    /// The row of a loose copy's tag, or null.
    static const Item* itemOfTag(std::string_view tag);

    // Ray
    Obj SeeRay;         // origin and forward of the ray; a child of the camera
    int layerMask = 0;  // -257 once started: every layer but 8

    // Requests from the buttons, consumed in the next frame
    bool pickUp = false, dropObject = false, placeObject = false;

    // Game state
    bool playerTaken = false;  // caught or leaving: the ray is not cast
    bool textTimerOnOff = false;
    float textTimer = 0;
    bool haveSeenMelonText = false, kugg1OK = false, kugg2OK = false, playerInPrison = false, plankaHighlighted = false;
    bool haveArrow = false, armborstArrowOK = false, oldShotgunLoaded = false;

    // Buttons and cursor
    Obj pickUpButton, dropObjectButton, placeObjectButton, mittenRing;
    Obj arrowButton, shootButton, sprayButton, useRemoteButton;

    // Drop points
    Obj dropPoint, dropPointPlanka;

    // Other references
    Obj Vorla, VorlaStartPos, gameController, soundHolder, SpraysoundHolder, doorRayHolder;
    // The weapons' parts that the crossbow, the shotgun and the spray switch
    Obj arrowArmborst, Armborstladdad, ArmborstOladdad, shootArrowRay, shootRay, sprayParticle;
    Obj oldShotgunAnim, ammo;  // the gun's clip player and the shells in it
    eng::PrefabRef newArrow;
    // The plank over the floor hole
    Obj highlightedPlanka, highlightedPlankaTrigger, plankaHole;

    // Pick-up clips
    std::string plockaUppObject, plockaUppNyckel, plockaUppCrossbow, pickUpTeddy, pickUpGascan;

    // The items: hand model, template, held flag (rows of items())
    Obj avbitare, hammare, vas, vas2, safeKey, exitKey, hanglockKey, padlockCode, armborst, weaponKey, screwdriver,
        planka, battery, tb1, tb2, tb3, tb4, playhouseKey, melon, teddy, kugg1, kugg2, message, brunnsvev, oldShotgun,
        gunDel1, gunDel2, gunDel3, carKey, topplock, carbattery, gascan, wrench, sparkplug, meat, specialkey, book,
        pepperspray, remote;
    eng::PrefabRef newAvbitare, newHammare, newvas, newvas2, newsafeKey, newexitKey, newhanglockKey, newpadlockCode,
        newarmborst, newweaponKey, newscrewdriver, newplanka, newbattery, newtb1, newtb2, newtb3, newtb4,
        newplayhouseKey, newmelon, newteddy, newkugg1, newkugg2, newmessage, newbrunnsvev, newoldShotgun, newgunDel1,
        newgunDel2, newgunDel3, newcarKey, newtopplock, newcarbattery, newgascan, newwrench, newsparkplug, newmeat,
        newspecialkey, newbook, newpepperspray, newremote;
    bool haveAvbitare = false, haveHammare = false, havevas = false, havevas2 = false, havesafeKey = false,
         haveexitKey = false, havehanglockKey = false, havepadlockCode = false, havearmborst = false,
         haveweaponKey = false, havescrewdriver = false, haveplanka = false, havebattery = false, havetb1 = false,
         havetb2 = false, havetb3 = false, havetb4 = false, haveplayhouseKey = false, havemelon = false,
         haveteddy = false, havekugg1 = false, havekugg2 = false, havemessage = false, havebrunnsvev = false,
         haveoldShotgun = false, havegunDel1 = false, havegunDel2 = false, havegunDel3 = false, havecarKey = false,
         havetopplock = false, havecarbattery = false, havegascan = false, havewrench = false, havesparkplug = false,
         havemeat = false, havespecialkey = false, havebook = false, havepepperspray = false, haveremote = false;

    // Item hints
    Obj AvbitarTongText, hammerText, safeKeyText, HusnyckelText, hangLockKeyText, padlockCodeText, CrossbowText,
        weaponKeyText, screwdriverText, plankText, batteryText, tavelbitText, playhouseKeyText, melonText, teddyText,
        cogwheelText, winchhandleText, ShotgunText, PartOfShotgunText, carKeyText, EnginePartText, CarBatteryText,
        GasolineCanText, WrenchText, SparkPlugText, MeatText, specialKeyText, bookText, peppersprayText,
        RemoteControlText, TranquilizerDartText, AmmoText;

    // Need-hints
    Obj NeedhangLockKeyText, NeedpadlockCodeText, NeedhammerText, NeedsafeKeyText, NeedAvbitarTongText,
        NeedHusnyckelText, NeedCrossbowText, NeedweaponKeyText, NeedscrewdriverText, NeedbatteryText,
        NeedplayhouseKeyText, cutThingsHereText, NeedWinchhandleText, NeedFindSwitchText, missinTavelbitarText,
        NeedcarKeyText, NeedCarBatteryText, NeedSparkPlugText, emptyPlateText, NeedEnginePartText, NeedWrenchText,
        NeedGasolineText, NeedSpecialKeyText, NeedRemoteControlText, MaybePutSomethingHereText, CantopenDoorYetText,
        somethingInsideMelonText, SomethingMissingHereText, NeedShotgunText, ShotgunLoadedText;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    /// Shows a need-hint for 3 seconds, switching the others off.
    void showNeedHint(Obj& hint);
    /// Shows one of the four hints that run on the timer as it stands (no restart, others stay).
    void showNeedHintOnRunningTimer(Obj& hint);
    /// The item held now, or null.
    const Item* held() const;
    /// Every item hint the ray switches off (each shared object once; without RemoteControlText).
    std::vector<Obj*> itemHints();
    /// Every need-hint.
    std::vector<Obj*> needHints();

private:
    void hideAll();
    void pickUpItem(const Item& it, eng::SceneObject& hit);
    void loadWeapon(const std::string& tag, eng::SceneObject& hit);
    /// A target of the held item; false when the tag is none, so the fall-back runs.
    bool useOnTarget(const std::string& tag, eng::SceneObject& hit);
    /// Hides the hand model, clears the flag, does the row's release extra and spawns the copy.
    void release(const Item& it, bool byDropButton);
    void placePlank();
    void playClip(Clip c);
    void spawnAt(const eng::PrefabRef& tmpl, const Obj& at);
};

/// The action button's press handler: asks PickUp for the ray's action.
class SeeObjects : public eng::Behaviour {
    ENGINE_COMPONENT(SeeObjects)
public:
    eng::Ref<eng::SceneObject> handHolder;  // carries PickUp
    eng::Ref<eng::Button> btn1;
    void describe(eng::Fields& f) override;
    void start() override;
    void TaskOnClick();
};

/// The drop button's press handler.
class dropObjects : public eng::Behaviour {
    ENGINE_COMPONENT(dropObjects)
public:
    eng::Ref<eng::SceneObject> handHolder;
    eng::Ref<eng::Button> btn1;
    void describe(eng::Fields& f) override;
    void start() override;
    void TaskOnClick();
};

/// The place-plank button's press handler.
class placePlankaHole : public eng::Behaviour {
    ENGINE_COMPONENT(placePlankaHole)
public:
    eng::Ref<eng::SceneObject> handHolder;
    eng::Ref<eng::Button> btn1;
    void describe(eng::Fields& f) override;
    void start() override;
    void TaskOnClick();
};
