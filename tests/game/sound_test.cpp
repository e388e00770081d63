#include <gtest/gtest.h>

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
    Holder() {
        SceneObject& o = e.createObject("soundHolder");
        o.setPosition({3, 1, -2});
        fx = o.addComponent<soundEffects>();
        std::vector<std::string*> fields = {&fx->PCaught,       &fx->PCaughtNightmare, &fx->exitDoorOpen, &fx->playerHit,
                                            &fx->hukaSig,       &fx->stand,            &fx->bedNer,       &fx->bedUpp,
                                            &fx->manakin,       &fx->crossbowShoot,    &fx->crossbowLoad, &fx->inCoffin,
                                            &fx->OutCoffin,     &fx->landSound,        &fx->landBRSound,  &fx->fallFloor,
                                            &fx->placeTavelbit, &fx->gunShot,          &fx->inCar,        &fx->outCar,
                                            &fx->shotgunLoad,   &fx->shotgunEmpty,     &fx->pickUpLoaded, &fx->remoteSound};
        for (size_t i = 0; i < fields.size(); ++i) {
            *fields[i] = "clip" + std::to_string(i);
            AudioModule::of(e).addClip(AudioClip::silence(*fields[i], 0.5));
        }
    }
    std::vector<std::string> playing() const {
        std::vector<std::string> out;
        for (const Voice& v : AudioModule::of(const_cast<Engine&>(e)).voices()) out.push_back(v.clip->name());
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
        {"playerCaught", {"clip0"}},      {"playerCaughtNightmare", {"clip0", "clip1"}},
        {"openExitDoor", {"clip2"}},      {"playerGetHit", {"clip3"}},
        {"hukarSig", {"clip4"}},          {"standUp", {"clip5"}},
        {"underBed", {"clip6"}},          {"fromBed", {"clip7"}},
        {"manakinLook", {"clip8"}},       {"CrossbowShoot", {"clip9"}},
        {"CrossbowLoad", {"clip10"}},     {"CoffinIn", {"clip11"}},
        {"CoffinUt", {"clip12"}},         {"playerLandSound", {"clip13"}},
        {"playerLandBRSound", {"clip14"}}, {"playerFallFloor", {"clip15"}},
        {"tavelbitPlace", {"clip16"}},    {"GunShoot", {"clip17"}},
        {"CarIn", {"clip18"}},            {"CarOut", {"clip19"}},
        {"loadShotgun", {"clip20"}},      {"emptyShotgun", {"clip21"}},
        {"loadedPickup", {"clip22"}},     {"clickRemote", {"clip23"}},
    };
    for (const Row& r : rows) {
        Holder h;
        ASSERT_TRUE(h.fx->callOp(r.op)) << r.op;
        EXPECT_EQ(h.playing(), r.clips) << r.op;
        // A positional one-shot at the holder, fully 3D, removed when the clip has played.
        const Voice& v = AudioModule::of(h.e).voices().front();
        EXPECT_EQ(v.source->object().position(), Vec3(3, 1, -2)) << r.op;
        EXPECT_FLOAT_EQ(v.spatialBlend, 1.0f) << r.op;
        for (int i = 0; i < 40; ++i) h.e.frame(0.02);
        EXPECT_TRUE(h.playing().empty()) << r.op;
    }
}

TEST(backgroundSound, FadesUpToHalfAndDownToZeroAndUpWins) {
    Engine e;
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
    for (int i = 0; i < 30; ++i) e.frame(0.1);
    EXPECT_FLOAT_EQ(src->volume(), 0.0f);
    EXPECT_FALSE(bg->fadeDown);
    // Both at once: both steps run one frame, then the down request is dropped.
    bg->fadeUp = bg->fadeDown = true;
    e.frame(0.1);
    EXPECT_FALSE(bg->fadeDown);
    EXPECT_TRUE(bg->fadeUp);
}
