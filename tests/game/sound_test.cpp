/*
 * Steps an engine through fixed frames and checks which clips play and how volumes move for the
 * sound-effect holder, the background sound, the music faders and the stored music switch. One rig
 * gives each clip field of the effects holder its own silent clip, so a played name identifies the
 * field it came from. The other is a template that puts a fader beside a looping source and runs
 * its first frame. Tests then set request flags, let some seconds pass and compare the volume with
 * rate times time. The clips are silent, so only names, levels, positions and play state are
 * judged.
 */
#include <gtest/gtest.h>

#include "engine/sim_modules.h"

#include "audio/backgroundSound.h"
#include "audio/soundEffects.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"

using namespace eng;

namespace {

// Clip names of the holder's events, each given a distinct clip in the module.
struct Holder {
    Engine e;
    soundEffects* fx;
    // The holder stands away from the origin, so a one-shot left at a default position would be
    // noticed.
    Holder() {
        installSimModules(e);
        SceneObject& o = e.createObject("soundHolder");
        o.setPosition({3, 1, -2});
        fx = o.addComponent<soundEffects>();
        // The order of this list fixes the clip numbers that the test table expects: the field at
        // index i gets "clip" plus i, so hukaSig, the fifth, becomes clip4. A field added in the
        // middle renumbers those after it and shifts the table with them.
        std::vector<std::string*> fields = {
            &fx->PCaught,      &fx->PCaughtNightmare, &fx->exitDoorOpen, &fx->playerHit,  &fx->hukaSig,
            &fx->stand,        &fx->bedNer,           &fx->bedUpp,       &fx->manakin,    &fx->crossbowShoot,
            &fx->crossbowLoad, &fx->inCoffin,         &fx->OutCoffin,    &fx->landSound,  &fx->landBRSound,
            &fx->fallFloor,    &fx->placeTavelbit,    &fx->gunShot,      &fx->inCar,      &fx->outCar,
            &fx->shotgunLoad,  &fx->shotgunEmpty,     &fx->pickUpLoaded, &fx->remoteSound};
        for (size_t i = 0; i < fields.size(); ++i) {
            *fields[i] = "clip" + std::to_string(i);
            // Each clip lasts half a second, shorter than the 0.8 s the test waits before it
            // expects silence.
            e.module<AudioModule>()->addClip(AudioClip::silence(*fields[i], 0.5));
        }
    }
    // Names come out in the order of the module's voices, and the test compares whole vectors, so
    // a surplus, absent or swapped voice fails. The nightmare capture must give clip0 and then
    // clip1.
    std::vector<std::string> playing() const {
        std::vector<std::string> out;
        for (const Voice& v : e.module<AudioModule>()->voices()) out.push_back(v.clip->name());
        return out;
    }
};

}  // namespace

TEST(soundEffects, EachOperationPlaysItsClipOnceAtTheHolder) {
    struct Row {
        const char* op;
        std::vector<std::string> clips;
    };
    const Row rows[] = {
        {"playerCaught", {"clip0"}},
        {"playerCaughtNightmare", {"clip0", "clip1"}},
        {"openExitDoor", {"clip2"}},
        {"playerGetHit", {"clip3"}},
        {"hukarSig", {"clip4"}},
        {"standUp", {"clip5"}},
        {"underBed", {"clip6"}},
        {"fromBed", {"clip7"}},
        {"manakinLook", {"clip8"}},
        {"CrossbowShoot", {"clip9"}},
        {"CrossbowLoad", {"clip10"}},
        {"CoffinIn", {"clip11"}},
        {"CoffinUt", {"clip12"}},
        {"playerLandSound", {"clip13"}},
        {"playerLandBRSound", {"clip14"}},
        {"playerFallFloor", {"clip15"}},
        {"tavelbitPlace", {"clip16"}},
        {"GunShoot", {"clip17"}},
        {"CarIn", {"clip18"}},
        {"CarOut", {"clip19"}},
        {"loadShotgun", {"clip20"}},
        {"emptyShotgun", {"clip21"}},
        {"loadedPickup", {"clip22"}},
        {"clickRemote", {"clip23"}},
    };
    for (const Row& r : rows) {
        // A fresh engine for each row keeps one operation's voices from being counted for the
        // next.
        Holder h;
        // Operations are reached by name; an unknown one ends the test here, since the lines below
        // look at the voice it should have started.
        ASSERT_TRUE(h.fx->callOp(r.op)) << r.op;
        EXPECT_EQ(h.playing(), r.clips) << r.op;
        // A positional one-shot at the holder, fully 3D, removed when the clip has played.
        const Voice& v = h.e.module<AudioModule>()->voices().front();
        EXPECT_EQ(v.source->object().position(), Vec3(3, 1, -2)) << r.op;
        EXPECT_FLOAT_EQ(v.spatialBlend, 1.0f) << r.op;
        // 40 frames of 0.02 s make 0.8 s, past the clip's half second. The voice reference taken
        // above is not used after this, because the voice goes away while these frames run.
        for (int i = 0; i < 40; ++i) h.e.frame(0.02);
        EXPECT_TRUE(h.playing().empty()) << r.op;
    }
}

// At 0.3 a second a frame of 0.1 s moves the volume by 0.03. Rising from 0, the 17th frame would
// give 0.51, so an exact 0.5 shows the clamp. Each request flag clears itself when its end level
// is reached.
TEST(backgroundSound, FadesUpToHalfAndDownToZeroAndUpWins) {
    Engine e;
    installSimModules(e);
    SceneObject& o = e.createObject("soundHolder2");
    auto* src = o.addComponent<AudioSource>();
    auto* bg = o.addComponent<backgroundSound>();
    src->setVolume(0);
    bg->fadeUp = true;
    for (int i = 0; i < 50; ++i) e.frame(0.1);  // 0.3 per second: past 0.5 after ~1.7 s
    EXPECT_FLOAT_EQ(src->volume(), 0.5f);
    EXPECT_FALSE(bg->fadeUp);
    bg->fadeDown = true;
    e.frame(0.1);
    EXPECT_NEAR(src->volume(), 0.47f, 1e-4);
    // The 0.47 that is left needs 16 frames; the surplus ones check that the volume stays at 0
    // rather than going below.
    for (int i = 0; i < 30; ++i) e.frame(0.1);
    EXPECT_FLOAT_EQ(src->volume(), 0.0f);
    EXPECT_FALSE(bg->fadeDown);
    // Both at once: both steps run one frame, then the down request is dropped.
    bg->fadeUp = bg->fadeDown = true;
    e.frame(0.1);
    EXPECT_FALSE(bg->fadeDown);
    EXPECT_TRUE(bg->fadeUp);
}

#include "audio/music_faders.h"
#include "audio/sound_players.h"
#include "core/settings_keys.h"
#include "engine/settings_store.h"

namespace {
// Puts a component that drives the AudioSource of its own object next to a looping 60 s clip. The
// constructor's volume is in place before the component is added, so it is the level the component
// finds at its start.
template <class T>
struct Fader {
    Engine e;
    AudioSource* src;
    T* fader;
    explicit Fader(float volume = 0) {
        installSimModules(e);
        SceneObject& o = e.createObject("musicHolder");
        src = o.addComponent<AudioSource>();
        e.module<AudioModule>()->addClip(AudioClip::silence("music", 60));
        src->setClip("music");
        src->setLoop(true);
        src->setVolume(volume);
        fader = o.addComponent<T>();
        // The component's first frame has already run when a test begins. Tests rely on it: the
        // stored switch is read here, and a night sound that starts at 0.9 is clamped here.
        e.frame(0.1);
    }
    void seconds(double s) {
        // Adding 0.5 rounds to the nearest frame. 0.7 / 0.1 comes out just under 7 in floating
        // point, and plain truncation would run 6 frames instead of 7.
        for (int i = 0, n = static_cast<int>(s / 0.1 + 0.5); i < n; ++i) e.frame(0.1);
    }
};
}  // namespace

// The rise is 0.2 a second, 0.02 a frame, and the 0.021 tolerance allows for one frame more or
// less. Four seconds would reach 0.8, so the exact 0.7 shows the cap, where the volume then holds.
TEST(fadeUpDownVorlaHunt, RiseHoldAndTheThreeFadeOuts) {
    Fader<fadeUpDownVorlaHunt> f;
    f.fader->startFade = true;
    f.seconds(1.0);
    EXPECT_NEAR(f.src->volume(), 0.2f, 0.021f);
    EXPECT_TRUE(f.src->isPlaying());
    f.seconds(3.0);
    EXPECT_FLOAT_EQ(f.src->volume(), 0.7f);
    EXPECT_TRUE(f.fader->musicOn);
    // A capture with a blow silences it in under a second and clears its own flags.
    f.fader->playerCaught = f.fader->vorlaSmackPlayer = true;
    f.seconds(0.7);
    EXPECT_FLOAT_EQ(f.src->volume(), 0.0f);
    EXPECT_FALSE(f.src->isPlaying());
    EXPECT_FALSE(f.fader->playerCaught);
    EXPECT_FALSE(f.fader->vorlaSmackPlayer);
    EXPECT_FALSE(f.fader->startFade);
    // Without a blow: 0.05 per second, 14 s from 0.7.
    f.fader->startFade = true;
    // The finished capture has cleared startFade, so it was set again above; 4 s is enough to be
    // back at the 0.7 cap.
    f.seconds(4.0);
    f.fader->playerCaught = true;
    // 13.5 s at 0.05 a second take off 0.675 and leave about 0.025, so the music is still just
    // audible. The next second passes the 14 s mark.
    f.seconds(13.5);
    EXPECT_GT(f.src->volume(), 0.0f);
    f.seconds(1.0);
    EXPECT_FLOAT_EQ(f.src->volume(), 0.0f);
}

TEST(fadeUpDownVorlaHunt, HuntRestartDuringFadeOutPlaysFromTheBeginning) {
    Fader<fadeUpDownVorlaHunt> f;
    f.fader->startFade = true;
    // The rise takes 3.5 s and the rest is held at the cap, so the clip is about 5 s in when the
    // hunt ends.
    f.seconds(5.0);
    f.fader->startFade = false;  // the hunt ends: falls at 0.1 per second
    f.seconds(1.0);
    EXPECT_NEAR(f.src->volume(), 0.6f, 0.011f);
    EXPECT_GT(f.src->time(), 4.0f);
    f.fader->startFade = true;
    f.seconds(0.2);
    // Two frames are 0.2 s, so a position under 0.25 s is only possible if the clip was rewound.
    // Had it played on, it would be past 4 s.
    EXPECT_LT(f.src->time(), 0.25f) << "restarted from its beginning";
    // Paused: every fade stands still.
    const float v = f.src->volume();
    // Frames still run at time scale 0, but no game time passes, so a fade must count in scaled
    // time to stand still.
    f.e.setTimeScale(0);
    f.seconds(2.0);
    EXPECT_FLOAT_EQ(f.src->volume(), v);
}

TEST(FadeNightSound, LowStopsAtQuarterHighAtPointFourLowWins) {
    struct Row {
        float start;
        bool low, high;
        float after;  // volume after 3 s (the start fade-in switched off)
    };
    // Low settles at 0.15 and high at 0.4. The last row starts between them with both requests
    // set, so its result shows which one wins.
    const Row rows[] = {{0.4f, true, false, 0.15f}, {0.15f, false, true, 0.4f}, {0.3f, true, true, 0.15f}};
    for (const Row& r : rows) {
        Fader<FadeNightSound> f(r.start);
        // The start fade-in steers the volume towards 0.4 by itself, so it is switched off to
        // leave only the low and high requests at work.
        f.fader->gameStart = false;
        f.fader->soundLow = r.low;
        f.fader->soundHigh = r.high;
        f.seconds(3.0);
        EXPECT_NEAR(f.src->volume(), r.after, 1e-4) << r.start;
    }
    Fader<FadeNightSound> loud(0.9f);  // the start rule clamps it in its first frame
    EXPECT_FLOAT_EQ(loud.src->volume(), 0.4f);
    Fader<FadeNightSound> silent(0);
    // 0.4 in 8 s is 0.05 a second: after 7 s the volume is near 0.35, and 1.5 s later it has
    // reached the end level.
    silent.seconds(7.0);
    EXPECT_LT(silent.src->volume(), 0.4f);
    silent.seconds(1.5);
    EXPECT_FLOAT_EQ(silent.src->volume(), 0.4f) << "from silence in 8 s";
}

// While momHunt is set the hunt music rises to 0.5 and the main music sinks to 0 and stops.
// Clearing it reverses both, and the main music must return to 0.3, the level it had before the
// hunt.
TEST(FadeHuntMusic, SecondMusicDucksTheMainOneAndGivesItBack) {
    Engine e;
    installSimModules(e);
    e.module<AudioModule>()->addClip(AudioClip::silence("main", 60));
    e.module<AudioModule>()->addClip(AudioClip::silence("hunt", 60));
    SceneObject& m = e.createObject("musicHolder");
    auto* mainSrc = m.addComponent<AudioSource>();
    mainSrc->setClip("main");
    mainSrc->setVolume(0.3f);
    auto* main = m.addComponent<fadeMusic>();
    main->playMusic = true;
    SceneObject& h = e.createObject("huntMusic");
    auto* huntSrc = h.addComponent<AudioSource>();
    huntSrc->setVolume(0);
    auto* hunt = h.addComponent<FadeHuntMusic>();
    // The clip is named on the component and not on the source, so the source can only play it if
    // the component hands it over.
    hunt->huntingMusic = "hunt";
    hunt->musicHolder = &m;
    auto run = [&](double s) {
        for (int i = 0, n = static_cast<int>(s / 0.1 + 0.5); i < n; ++i) e.frame(0.1);
    };
    // Two frames let the main music start first, so that there is a playing source to duck.
    run(0.2);
    EXPECT_TRUE(mainSrc->isPlaying());
    hunt->momHunt = true;
    run(2.5);
    EXPECT_FLOAT_EQ(huntSrc->volume(), 0.5f);
    EXPECT_TRUE(huntSrc->isPlaying());
    EXPECT_FLOAT_EQ(mainSrc->volume(), 0.0f);
    EXPECT_FALSE(mainSrc->isPlaying());
    hunt->momHunt = false;
    run(6.0);
    EXPECT_FALSE(huntSrc->isPlaying());
    EXPECT_FLOAT_EQ(mainSrc->volume(), 0.3f);
    EXPECT_TRUE(mainSrc->isPlaying());
}

// The stored value is inverted: 1 means the music is off, while 0 or an unset key means on. Both
// rounds begin with an empty store; the loop value only picks which path is tried.
TEST(stopMusik, StoredSwitchPlaysOrStopsAndWrites) {
    for (int stored : {0, 1}) {
        Fader<stopMusik> f(1);  // its first frame reads the store (empty: music on)
        if (stored == 1) {
            f.fader->turnOff();
            EXPECT_EQ(f.e.settings().getInt(keys::musikOnOff), 1);
            EXPECT_FALSE(f.src->isPlaying());
        } else {
            EXPECT_TRUE(f.src->isPlaying());
            f.fader->turnOff();
            // Turning off first leaves 1 in the store, so the 0 read back must have been written
            // by turnOn and can't be the default of an unset key.
            f.fader->turnOn();
            EXPECT_EQ(f.e.settings().getInt(keys::musikOnOff), 0);
            EXPECT_TRUE(f.src->isPlaying());
        }
    }
}
