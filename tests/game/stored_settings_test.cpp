/*
 * Checks how integers in the settings store turn into game rules and component state: the
 * difficulty table, the values read from an empty store, the sensitivity, an object switched off
 * by difficulty, objects kept across loads, and nightmare textures. Where a test needs a stored
 * value it writes it before adding the components, then runs a single frame and looks at the
 * result. Each case builds its own engine, so no stored value carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "core/changeTextureNightmare.h"
#include "core/difficulty.h"
#include "core/kept_alive.h"
#include "core/sas.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "engine/mesh_renderer.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "player/CameraFollowExample.h"

using namespace eng;

// The stored number and the drop-down position are different orders: stored 0 sits at position 2
// and stored 3 at position 0. Treating one as the other would pick the wrong rules.
TEST(Difficulty, TableRowsAsTheGameReadsThem) {
    using namespace difficulty;
    struct Row {
        int stored;
        int dropDown;
        int fogOnExtreme;
        CreakingSet creaking;
        bool picture;
        bool relock;
        bool sas;
    };
    const Row rows[] = {
        {0, 2, 0, CreakingSet::Normal, true, true, true},   {1, 3, 0, CreakingSet::Off, true, true, true},
        {2, 1, 0, CreakingSet::Normal, false, true, true},  {3, 0, 1, CreakingSet::Extreme, false, true, true},
        {4, 4, 0, CreakingSet::Normal, true, false, false},
    };
    for (const Row& r : rows) {
        const Rules* rules = of(r.stored);
        // Must end the test on null, because the row is dereferenced straight after.
        ASSERT_NE(rules, nullptr);
        EXPECT_EQ(rules->dropDownIndex, r.dropDown) << r.stored;
        EXPECT_EQ(rules->fogOnExtreme, r.fogOnExtreme) << r.stored;
        EXPECT_EQ(rules->creaking, r.creaking) << r.stored;
        EXPECT_EQ(rules->pictureEarnsDay, r.picture) << r.stored;
        EXPECT_EQ(rules->relockRoomDoors, r.relock) << r.stored;
        EXPECT_EQ(rules->sasActive, r.sas) << r.stored;
    }
    // Values outside the stored set find no row (readers change nothing); 5 counts as extreme
    // only for the enemy's readers.
    EXPECT_EQ(of(5), nullptr);
    EXPECT_EQ(of(-1), nullptr);
    // Compares pointers, so the enemy's readers must get the very row of level 3 and not an equal
    // copy.
    EXPECT_EQ(forEnemy(5), of(3));
    // The last day is 5, plus one when the picture is found and the level's pictureEarnsDay is
    // set. Level 0 gives 6 with it, level 2 stays at 5, and 7, which has no row, earns nothing
    // either.
    EXPECT_EQ(lastDay(0, true), 6);
    EXPECT_EQ(lastDay(0, false), 5);
    EXPECT_EQ(lastDay(2, true), 5) << "hard: the picture earns nothing";
    EXPECT_EQ(lastDay(7, true), 5);
}

// Nothing is written to the store, so the zeros are what an unset key reads as, and the
// sensitivity is 0 + 1.
TEST(StoredSettings, FreshInstallReadsZeroEverywhere) {
    Engine e;
    for (const char* k : {keys::DiffData, keys::fogOnOff, keys::musikOnOff, keys::twoLocksOnOff, keys::NightMareOnOff,
                          keys::graphSettings, keys::slideData, keys::randomNR})
        EXPECT_EQ(storedInt(e, k), 0) << k;
    SceneObject& o = e.createObject("savedValue");
    auto* s = o.addComponent<saveSensitivityData>();
    e.frame(0.02);
    EXPECT_FLOAT_EQ(s->sliderValue, 1.0f) << "sensitivity 1 on a fresh install";
}

TEST(StoredSettings, SensitivityHolderAddsOne) {
    // Any stored integer, the extremes too: the sum must not overflow.
    const std::pair<int, float> cases[] = {{75, 76.0f}, {0, 1.0f}, {INT_MAX, 2147483648.0f}, {INT_MIN, -2147483647.0f}};
    for (const auto& [stored, expected] : cases) {
        Engine e;
        installSimModules(e);
        e.settings().setInt(keys::slideData, stored);
        auto* s = e.createObject("savedValue").addComponent<saveSensitivityData>();
        auto* cam = e.createObject("cam").addComponent<CameraFollowExample>();
        // One frame must bring both the holder and the camera's YawSpeed to the new value.
        e.frame(0.02);
        EXPECT_FLOAT_EQ(s->sliderValue, expected) << stored;
        EXPECT_FLOAT_EQ(cam->YawSpeed, expected) << stored;
    }
}

TEST(StoredSettings, SasSwitchesItsObjectOffOnPracticeOnly) {
    // Level 4 is the one table row with sasActive false. 9 has no row at all and must leave the
    // object active.
    for (int level : {0, 1, 2, 3, 4, 9}) {
        Engine e;
        e.settings().setInt(keys::DiffData, level);
        SceneObject& o = e.createObject("sasHolder");
        o.addComponent<sas>();
        e.frame(0.02);
        EXPECT_EQ(o.activeSelf(), level != 4) << level;
    }
}

// No frame is run: adding the component is enough to mark the object as kept. The plain object
// shows that the mark isn't there by default.
TEST(StoredSettings, HoldersKeepTheirObjectsAcrossLoads) {
    Engine e;
    e.createObject("BetweenScenes").addComponent<BetweenScenesValues>();
    e.createObject("Sensitivity").addComponent<SaveSensitivityData>();
    e.createObject("Plain");
    EXPECT_TRUE(e.find("BetweenScenes")->isKeptAlive());
    EXPECT_TRUE(e.find("Sensitivity")->isKeptAlive());
    EXPECT_FALSE(e.find("Plain")->isKeptAlive());
}

// Both components sit on one object and share its renderer: the first writes slot 0, the second
// slot 1. With a single material the second has no slot to write and must leave the count at 1
// rather than add one.
TEST(StoredSettings, NightmareTexturesOnTheirMaterialSlot) {
    struct Row {
        int nightmare;
        size_t materials;
        const char* first;   // main texture of slot 0 after start
        const char* second;  // of slot 1 ("-" when there is none)
    };
    const Row rows[] = {{0, 2, "normal", "normal2"}, {1, 2, "blood", "blood2"}, {1, 1, "blood", "-"}};
    for (const Row& r : rows) {
        Engine e;
        e.settings().setInt(keys::NightMareOnOff, r.nightmare);
        SceneObject& o = e.createObject("Wall");
        auto* mr = o.addComponent<MeshRenderer>();
        mr->mesh = "box";
        mr->materialNames.assign(r.materials, "wallpaper");
        auto* a = o.addComponent<changeTextureNightmare>();
        a->nightmareTexture = "blood";
        a->normalTexture = "normal";
        auto* b = o.addComponent<changeTextureNightmareSecond>();
        b->nightmareTexture = "blood2";
        b->normalTexture = "normal2";
        e.frame(0.02);
        EXPECT_EQ(mr->material(0).mainTexture, r.first);
        if (r.materials > 1) {
            EXPECT_EQ(mr->material(1).mainTexture, r.second);
        }
        EXPECT_EQ(mr->materialCount(), r.materials) << "no slot is added";
    }
}
