/*
 * Runs the passage from one day to the next as coroutines that wait, fade and animate in sequence.
 * `start` launches `firstMorning`, which prepares the run through `setupRun` before its first
 * wait; later, `newDay` raises `daysCounter` and either plays that day's waking scene or passes to
 * `gameLost`. Both mornings finish in `handBack`, where the controls and the enemy are switched on
 * again. The fades share `fadeTextSpeed`, so it has to be set before a fade that needs another
 * value, and `daysCounter` has to be 1 when `newDay` first runs for the day numbers to come out
 * right.
 */
#include "core/refs.h"
#include "run/startNewDay.h"

#include "audio/SoundEffectsPlayerInBed.h"
#include "audio/backgroundSound.h"
#include "core/MyHelper.h"
#include "core/difficulty.h"
#include "core/image_fade.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/EnemyEye.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/settings_store.h"
#include "player/FPSControllerNEW.h"
#include "player/Footsteps.h"
#include "publisher/ADSS.h"
#include "run/playerDead.h"
#include "ui/VorlaGoneText.h"

using namespace eng;
using game::setActive;

// Ties the members to field names and exposes the two mornings as operations. The names are plain
// strings, so renaming a member leaves its field name as it was.
void startNewDay::describe(Fields& f) {
    f.field("fadeTextSpeed", fadeTextSpeed);
    f.field("daysCounter", daysCounter);
    f.field("blackScreenTexture", blackScreenTexture);
    f.field("bloodscreen", bloodscreen);
    f.field("bloodscreenImage", bloodscreenImage);
    f.field("bloodOnBed", bloodOnBed);
    f.field("allTexts", allTexts);
    f.field("day1", day1);
    f.field("day2", day2);
    f.field("day3", day3);
    f.field("day4", day4);
    f.field("day5", day5);
    f.field("day6", day6);
    f.field("day5LastDay", day5LastDay);
    f.field("day1Text", day1Text);
    f.field("day2Text", day2Text);
    f.field("day3Text", day3Text);
    f.field("day4Text", day4Text);
    f.field("day5Text", day5Text);
    f.field("day6Text", day6Text);
    f.field("day5LastDayText", day5LastDayText);
    f.field("haveToLeaveText", haveToLeaveText);
    f.field("animationHolder", animationHolder);
    f.field("playerInBed", playerInBed);
    f.field("Player", Player);
    f.field("playerCam", playerCam);
    f.field("clipPlaneHolder", clipPlaneHolder);
    f.field("playerHead", playerHead);
    f.field("joystick", joystick);
    f.field("joystickTexture", joystickTexture);
    f.field("joystickRingTexture", joystickRingTexture);
    f.field("crouchButton", crouchButton);
    f.field("optionButton", optionButton);
    f.field("allBedButtons", allBedButtons);
    f.field("mittPrick", mittPrick);
    f.field("Vorla", Vorla);
    f.field("VorlaEye", VorlaEye);
    f.field("VorlaEyeColor", VorlaEyeColor);
    f.field("VorlaMessage", VorlaMessage);
    f.field("doorRoom1", doorRoom1);
    f.field("doorRoom2", doorRoom2);
    f.field("doorklocka1", doorklocka1);
    f.field("doorklocka2", doorklocka2);
    f.field("gameController", gameController);
    f.field("soundHolder", soundHolder);
    f.field("soundHolder2", soundHolder2);
    f.field("musicHolder", musicHolder);
    f.field("musicHolderNightmare", musicHolderNightmare);
    f.field("kliverUrBedLjud", kliverUrBedLjud);
    f.field("KnarrandeGolv", KnarrandeGolv);
    f.field("KnarrandeGolvExtreme", KnarrandeGolvExtreme);
    f.field("bloodHanging", bloodHanging);
    f.field("rats", rats);
    f.field("maniac", maniac);
    f.optional("maniac");
    f.field("adsPauseContinueButton", adsPauseContinueButton);
    f.field("scriptC", scriptC);
    f.field("savedValue", savedValue);
    f.field("RandomNR", RandomNR);
    // The OP names are built from the group number and the position: k = 3 gives "OP3" at index 0
    // and "OP3_2" at index 1. The order inside `layoutGroup` therefore decides which member gets
    // which name.
    for (int k = 1; k <= 5; ++k) {
        const std::vector<Obj*> g = layoutGroup(k);
        for (size_t i = 0; i < g.size(); ++i) {
            const std::string name = "OP" + std::to_string(k) + (i == 0 ? "" : "_" + std::to_string(i + 1));
            f.field(name, *g[i]);
        }
    }
    f.field("tavla", tavla);
    f.field("tavelbitar", tavelbitar);
    f.field("RandomNRTavelbitar", RandomNRTavelbitar);
    f.field("tavelBitPlace1", tavelBitPlace1);
    f.field("tavelBitPlace2", tavelBitPlace2);
    f.field("tavelBitPlace3", tavelBitPlace3);
    f.field("tavelbit1", tavelbit1);
    f.field("tavelbit2", tavelbit2);
    f.field("tavelbit3", tavelbit3);
    f.field("tavelbit4", tavelbit4);
    f.field("allaTavelbitarOnPlace", allaTavelbitarOnPlace);
    f.field("playerGetExtraDay", playerGetExtraDay);
    f.field("Teddy", Teddy);
    f.field("TeddyPos", TeddyPos);
    f.field("ilvaneAppeard", ilvaneAppeard);
    f.field("ilvaneMomAppeard", ilvaneMomAppeard);
    f.op("firstMorning", &startNewDay::firstMorning);
    f.op("newDay", &startNewDay::newDay);
    f.looksUp("Teddy(Clone)");
}

// Returns pointers to this component's own members, so `describe` can bind them and `layOutItems`
// can switch them on. They are valid as long as the component lives. Groups differ in size (group
// 2 has five entries, group 1 seven), and a number outside 1..5 gives an empty list.
std::vector<startNewDay::Obj*> startNewDay::layoutGroup(int k) {
    switch (k) {
        case 1: return {&OP1, &OP1_2, &OP1_3, &OP1_4, &OP1_5, &OP1_6, &OP1_7};
        case 2: return {&OP2, &OP2_2, &OP2_3, &OP2_4, &OP2_5};
        case 3: return {&OP3, &OP3_2, &OP3_3, &OP3_4, &OP3_5, &OP3_6};
        case 4: return {&OP4, &OP4_2, &OP4_3, &OP4_4, &OP4_5, &OP4_6, &OP4_7};
        case 5: return {&OP5, &OP5_2, &OP5_3, &OP5_4, &OP5_5, &OP5_6, &OP5_7};
        default: return {};
    }
}

// Passes on the current `fadeTextSpeed`, which is why callers assign it before they start a fade.
Routine startNewDay::fade(Img img, float a, float b) { return game::fadeImage(img, a, b, fadeTextSpeed); }

void startNewDay::start() { startRoutine(firstMorning()); }

void startNewDay::update() {
    // The extra day is announced once, as soon as the last picture piece is in place.
    if (!allaTavelbitarOnPlace && pictureComplete()) {
        // Set before the text object is looked up, so a missing object or component is not tried
        // again every frame.
        allaTavelbitarOnPlace = true;
        if (playerGetExtraDay)
            if (auto* t = playerGetExtraDay->getComponent<VorlaGoneText>()) t->textOnOff = true;
    }
}

// Applies the stored settings to the scene. It contains no wait, so all of it is done before
// `firstMorning` reaches its first pause. If no rules are found for the stored difficulty, the
// floors, the message and the puzzle keep the state the scene gave them.
void startNewDay::setupRun() {
    Engine& e = engine();
    // 1. Difficulty: creaking floors, the enemy-away message, the picture puzzle.
    if (const difficulty::Rules* r = difficulty::of(storedInt(e, keys::DiffData))) {
        // Extreme also switches the normal floor set off, so the two do not creak together. The
        // other two cases leave `KnarrandeGolvExtreme` untouched.
        switch (r->creaking) {
            case difficulty::CreakingSet::Normal: setActive(KnarrandeGolv, true); break;
            case difficulty::CreakingSet::Off: setActive(KnarrandeGolv, false); break;
            case difficulty::CreakingSet::Extreme:
                setActive(KnarrandeGolvExtreme, true);
                setActive(KnarrandeGolv, false);
                break;
        }
        if (r->vorlaMessage) setActive(VorlaMessage, true);
        if (r->pictureEarnsDay) {
            setActive(tavla, true);
            // One of three places is switched on: a draw of 2 activates `tavelBitPlace2`, and a
            // value that is neither 1 nor 2 falls to `tavelBitPlace3`. The number is kept as a
            // float because that is the type of the field, and cast back for the comparison.
            RandomNRTavelbitar = static_cast<float>(e.random().randomInt(1, 3));
            const int place = static_cast<int>(RandomNRTavelbitar);
            setActive(place == 1 ? tavelBitPlace1 : place == 2 ? tavelBitPlace2 : tavelBitPlace3, true);
        }
    }
    // 2. Sensitivity.
    if (savedValue)
        if (auto* s = savedValue->getComponent<saveSensitivityData>()) s->sliderValue = lookSensitivity(e);
    // 3. Item layout.
    layOutItems();
    // 4. Day one; fog.
    if (daysCounter == 0) daysCounter = 1;
    // Either setting is enough to turn the fog on, and with neither at 1 it is switched off
    // explicitly.
    e.module<RenderModule>()->settings().fog.enabled =
        storedInt(e, keys::fogOnExtreme) == 1 || storedInt(e, keys::fogOnOff) == 1;
}

// Chooses which group of item objects this run shows. The stored number names the layout for the
// coming run, so it is read first and then moved on.
void startNewDay::layOutItems() {
    Engine& e = engine();
    const int stored = storedInt(e, keys::randomNR);
    int shown;
    if (stored == 0) {
        // Nothing chosen yet: draw one, show it, and store it so the next run shows it again.
        shown = e.random().randomInt(1, 5);
        e.settings().setInt(keys::randomNR, shown);
    } else if (stored >= 1 && stored <= 5) {
        shown = stored;
        // Steps through the layouts in a ring: a stored 3 shows layout 3 and leaves 4 for the next
        // run, while a stored 5 shows layout 5 and leaves 1. Wrapping to 1 rather than 0 matters,
        // since 0 would cause a new draw.
        e.settings().setInt(keys::randomNR, stored == 5 ? 1 : stored + 1);
    } else {
        // A value outside 1..5 is left as it is, but the run still needs one layout's items to
        // be winnable: draw one for this run only.
        logWarn("settings: \"", keys::randomNR, "\" holds ", stored, ", outside 1..5; this run draws its item layout");
        shown = e.random().randomInt(1, 5);
    }
    RandomNR = static_cast<float>(shown);
    // Only the chosen group is switched on and no other is switched off, so a group already active
    // in the scene would appear as well.
    for (Obj* o : layoutGroup(shown)) setActive(*o, true);
}

void startNewDay::startTextSound() {
    if (soundHolder)
        if (auto* s = soundHolder->getComponent<SoundEffectsPlayerInBed>()) s->startTextSound();
}

// Each `co_await` suspends this routine until the awaited step is over, so the statements form a
// timeline. Setup comes first because the day number, the fog and the items must be in place
// before the player wakes.
Routine startNewDay::firstMorning() {
    setupRun();
    Engine& e = engine();
    // 5.-8. The day image fades in with its sound, then out as the ambience rises.
    co_await wait(5.0f);
    startTextSound();
    co_await FadeText1(0, 1);
    co_await wait(2.0f);
    // The fade-in used whatever value the field held; the fade-out is fixed at 1.
    fadeTextSpeed = 1;
    if (soundHolder2)
        if (auto* bg = soundHolder2->getComponent<backgroundSound>()) bg->fadeUp = true;
    co_await FadeText1(1, 0);
    // 9. Waking up.
    setActive(day1Text, false);
    MyHelper::CrossFade(animationHolder.get(), "PlayerInBed");
    setActive(kliverUrBedLjud, true);
    // The three nightmare objects are driven by one flag in both directions, so a normal night
    // also switches them off if the scene left them on.
    const bool nightmare = storedInt(e, keys::NightMareOnOff) == 1;
    setActive(bloodHanging, nightmare);
    setActive(rats, nightmare);
    setActive(maniac, nightmare);
    // The music setting reads the other way round from the fog settings: 0 means play. The
    // nightmare flag then picks which of the two holders is activated.
    if (storedInt(e, keys::musikOnOff) == 0) setActive(nightmare ? musicHolderNightmare : musicHolder, true);
    // This is not awaited, so the black screen clears while the bed clip plays during the wait
    // below.
    if (blackScreenTexture) blackScreenTexture->crossFadeAlpha(0, 6, false);
    co_await wait(11.0f);
    // 10. Out of bed.
    setActive(playerInBed, false);
    setActive(Player, true);
    if (clipPlaneHolder)
        if (auto* cam = clipPlaneHolder->getComponent<Camera>())
            cam->farClip = storedInt(e, keys::fogOnOff) == 1 ? 18.0f : 35.0f;
    setActive(joystick, true);
    co_await FadeJoy(0, 0.5f);
    // 11. Control handed back.
    handBack(false);
}

// Gives the player his controls and wakes the enemy. A later day also clears what the previous day
// left in her state; the first morning has nothing to clear. There is no wait inside, so the
// routine does not pause between enabling her and resetting her flags.
void startNewDay::handBack(bool laterDay) {
    // `FadeJoy` fades `joystickTexture` alone. The ring gets its 0.5 here in one step, so the two
    // images end equally visible.
    if (joystickTexture) joystickTexture->color.a = 0.5f;
    if (joystickRingTexture) joystickRingTexture->color.a = 0.5f;
    setActive(crouchButton, true);
    setActive(optionButton, true);
    if (laterDay) setActive(allBedButtons, true);
    EnemyAIVorla* ai = Vorla ? Vorla->getComponent<EnemyAIVorla>() : nullptr;
    if (ai) ai->setEnabled(true);
    if (laterDay) {
        if (VorlaEye)
            if (auto* eye = VorlaEye->getComponent<EnemyEye>()) eye->seeRange = 200;
        if (ai) {
            ai->timerBed = 0;
            ai->playerNearVorla = false;
            ai->playerHaveTeddy = false;
        }
        // The material count is tested first because `material(0)` needs at least one material to
        // exist.
        if (VorlaEyeColor)
            if (auto* r = VorlaEyeColor->getComponent<MeshRenderer>(); r && r->materialCount() > 0)
                r->material(0).color = Color{0.588f, 0.588f, 0.588f, 1};
    }
    setActive(mittPrick, true);
    setActive(kliverUrBedLjud, false);
    // This second block for later days needs the enemy component as well, so it is skipped when
    // `Vorla` is unset or has no `EnemyAIVorla`.
    if (laterDay && ai) {
        ai->playerHiding = false;
        ai->vorlaInBastu = false;
        ai->bastuTimer = 15;
        ai->bastuDoorTimer = 20;
        ai->bastuTimeOff = false;
    }
    // `newDay` makes this call at its own start, so repeating it for a later day would make it
    // twice in one morning.
    if (!laterDay) ADSS::instance(engine()).ShowTestJL();
}

// Starts the ending that fits the difficulty and the rotation. Without a `playerDead` on the
// controller, or on this object when no controller is set, it returns and nothing is started.
void startNewDay::gameLost() {
    SceneObject* holder = gameController ? gameController.get() : &object();
    playerDead* pd = holder->getComponent<playerDead>();
    if (!pd) return;
    Engine& e = engine();
    if (storedInt(e, keys::DiffData) == difficulty::Practice) {
        // Practice has its own ending and leaves the stored rotation where it was. Like the films
        // below, the routine is started on `playerDead`, so it does not depend on `newDay`, which
        // returns right after this call.
        pd->startRoutine(pd->gameOverNoVorla());
        return;
    }
    // A stored value outside 0..2 (a damaged settings file) counts as 0: the run still ends in a
    // film and the menu instead of on a black screen, and the rotation starts again.
    const int stored = storedInt(e, keys::DiffGOsceneData);
    if (stored < 0 || stored > 2)
        logWarn("settings: \"", keys::DiffGOsceneData, "\" holds ", stored, ", outside 0..2; the car film plays");
    // The stored number picks the film and is replaced by its successor before the film starts: 0
    // plays `startEndScene3` and stores 1, 1 plays `startEndScene2` and stores 2, 2 plays
    // `startEndScene` and stores 0.
    switch (stored) {
        case 1:
            e.settings().setInt(keys::DiffGOsceneData, 2);
            pd->startRoutine(pd->startEndScene2());
            break;
        case 2:
            e.settings().setInt(keys::DiffGOsceneData, 0);
            pd->startRoutine(pd->startEndScene());
            break;
        default:
            e.settings().setInt(keys::DiffGOsceneData, 1);
            pd->startRoutine(pd->startEndScene3());
            break;
    }
}

Routine startNewDay::newDay() {
    Engine& e = engine();
    ADSS::instance(e).ShowTestJL();
    // Raised before anything is chosen, so the rest works with the day that is beginning:
    // `setupRun` left 1, and the first call makes it day 2.
    daysCounter += 1;
    const int day = static_cast<int>(daysCounter);
    const int diff = storedInt(e, keys::DiffData);
    // 1. The day image fades in, or the game is lost.
    Img shown;
    Obj shownText;
    switch (day) {
        case 2:
            shown = day2;
            shownText = day2Text;
            break;
        case 3:
            shown = day3;
            shownText = day3Text;
            break;
        case 4:
            shown = day4;
            shownText = day4Text;
            break;
        case 5: {
            // Day 5 is announced as the last one on Hard and Extreme, or while a picture piece is
            // missing. With three of four pieces in place the player sees `day5LastDay`.
            const bool lastDay = diff == difficulty::Hard || diff == difficulty::Extreme || !pictureComplete();
            shown = lastDay ? day5LastDay : day5;
            shownText = lastDay ? day5LastDayText : day5Text;
            break;
        }
        case 6:
            // The picture is tested afresh here, so a last piece placed during day 5 still earns
            // day 6. If it is incomplete, the game ends before any image is shown.
            if (!pictureComplete()) {
                gameLost();
                co_return;
            }
            shown = day6;
            shownText = day6Text;
            break;
        // Day 7 is lost whatever the state of the picture: the puzzle earns one extra day, not
        // more.
        case 7: gameLost(); co_return;
        default: co_return;
    }
    // Applies to the fade-in; `fadeOutDayImage` sets the value back to 1 for the way out.
    fadeTextSpeed = 3;
    startTextSound();
    co_await fade(shown, 0, 1);
    // 2. A moment with the image.
    co_await wait(2.0f);
    // 3.-4. The teddy comes home and the image fades out (the other way round on day 5).
    if (day == 5) {
        co_await fadeOutDayImage(shown, shownText);
        co_await returnTeddy();
    } else {
        // When a teddy is brought back, the half-second pause in `returnTeddy` comes before the
        // fade-out, so the image stands for 2.0 + 0.5 = 2.5 seconds instead of 2.0.
        co_await returnTeddy();
        co_await fadeOutDayImage(shown, shownText);
    }
    // 5. The day's bed clip and doors.
    const bool relock = diff != difficulty::Practice;
    // Practice leaves the door tags alone. Otherwise day 2 retags the first door and day 3 the
    // second; later mornings change neither.
    if (day == 2) {
        if (relock && doorRoom1) doorRoom1->setTag("innerdoorLocked");
        MyHelper::CrossFade(animationHolder.get(), "PlayerInBed2");
    } else if (day == 3) {
        if (relock && doorRoom2) doorRoom2->setTag("innerdoorLocked");
        MyHelper::CrossFade(animationHolder.get(), "PlayerInBed3");
    } else if (day == 4 || day == 6) {
        MyHelper::CrossFade(animationHolder.get(), "PlayerInBed2");
        setActive(bloodscreen, true);
        setActive(bloodOnBed, true);
    } else {
        // Only day 5 gets here: 2, 3, 4 and 6 are handled above, and the remaining numbers have
        // already returned.
        MyHelper::CrossFade(animationHolder.get(), "PlayerInBed");
    }
    if (ClipState* s = MyHelper::AnimState(animationHolder.get(), "PlayerInBed")) s->speed = 1;
    setActive(kliverUrBedLjud, true);
    if (blackScreenTexture) blackScreenTexture->crossFadeAlpha(0, 6, false);
    co_await wait(11.0f);
    // 6. Out of bed; the later days walk differently.
    setActive(playerInBed, false);
    setActive(Player, true);
    FPSControllerNEW* ctl = Player ? Player->getComponent<FPSControllerNEW>() : nullptr;
    Footsteps* steps = playerCam ? playerCam->getComponent<Footsteps>() : nullptr;
    // Day 3 clears the `day2` flags as it sets its own, so this code does not leave both on. Days
    // 4 to 6 touch neither, which lets the day 3 setting last.
    if (day == 2) {
        setActive(haveToLeaveText, true);
        if (ctl) ctl->day2 = true;
        if (steps) steps->day2 = true;
    } else if (day == 3) {
        if (ctl) {
            ctl->day2 = false;
            ctl->day3 = true;
        }
        if (steps) {
            steps->day2 = false;
            steps->day3 = true;
        }
    }
    setActive(joystick, true);
    co_await FadeJoy(0, 0.5f);
    // 7. Control handed back with the enemy put in her morning state.
    handBack(true);
}

// Both refs are taken by value, so the coroutine holds its own copies while it is suspended. The
// text object is hidden after the fade has finished.
Routine startNewDay::fadeOutDayImage(Img shown, Obj shownText) {
    fadeTextSpeed = 1;
    if (soundHolder2)
        if (auto* bg = soundHolder2->getComponent<backgroundSound>()) bg->fadeUp = true;
    co_await fade(shown, 1, 0);
    if (shownText) shownText->setActive(false);
}

// Replaces a teddy left lying about with a fresh copy at its home position. Once the teddy has
// been laid in the cradle, `ilvaneAppeard` is true and nothing is returned.
Routine startNewDay::returnTeddy() {
    if (ilvaneAppeard) co_return;
    SceneObject* carried = engine().find("Teddy(Clone)");
    // All three are tested before anything is destroyed, so a missing template or home position
    // does not cost the player the teddy he has.
    if (!carried || !Teddy || !TeddyPos) co_return;
    engine().destroy(*carried);
    engine().spawn(*Teddy, TeddyPos->position(), TeddyPos->rotation());
    co_await wait(0.5f);
    // The old teddy and the new copy answer to the same name, so the pause above keeps this lookup
    // apart from the destroy. Renaming the copy to "Teddy" means that next morning the search
    // misses it if it was left at home.
    if (SceneObject* fresh = engine().find("Teddy(Clone)")) fresh->setName("Teddy");
}
