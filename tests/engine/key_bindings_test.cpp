/*
 * Checks that remapped keys survive a trip through the settings file and that a bad stored entry
 * leaves the good ones in force. The first test remaps, stores and flushes, then loads the same
 * file into new objects. The second puts texts of the form control=key, joined by semicolons,
 * straight into a store and compares the keys and the log after load.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

#include "engine/key_bindings.h"
#include "engine/settings_store.h"

using namespace eng;

TEST(KeyBindings, RemapIsStoredAndReadBackFromTheFile) {
    const auto file = std::filesystem::temp_directory_path() / "fivedays_key_bindings_test.prefs";
    std::filesystem::remove(file);
    {
        SettingsStore store;
        store.open(file);
        KeyBindings keys;
        EXPECT_EQ(keys.controlOfKey("e"), "Action");  // names compare without case
        EXPECT_EQ(keys.controlOfPad("start"), "Pause");
        EXPECT_TRUE(keys.remap("Action", "G"));
        EXPECT_TRUE(keys.remap("Crouch", "Space"));  // Hide's key: the two swap
        EXPECT_FALSE(keys.remap("Jump", "J"));
        EXPECT_FALSE(keys.remap("Action", ""));
        keys.store(store);
        EXPECT_TRUE(store.flush());
    }
    // The first store and bindings are gone by now, so the values checked below come from the
    // file.
    SettingsStore store;
    store.open(file);
    KeyBindings keys;
    keys.load(store);
    EXPECT_EQ(keys.keyOf("Action"), "G");
    EXPECT_EQ(keys.keyOf("Crouch"), "Space");
    EXPECT_EQ(keys.keyOf("Hide"), "C");
    // Action gave up E for G, a key no control had, so nothing was swapped onto E and it is now
    // free.
    EXPECT_EQ(keys.controlOfKey("E"), "");
    EXPECT_EQ(keys.controlOfKey("g"), "Action");
    std::filesystem::remove(file);
}

TEST(KeyBindings, BadStoredEntriesAreLoggedAndKeepTheDefaults) {
    struct Row {
        const char* stored;
        const char* logged;  // empty: nothing logged
        const char* actionKey;
        const char* crouchKey;
    };
    // In the swap row, Crouch=Space clashes with Hide until Hide=C has been read, so clashes have
    // to be judged after the last entry. Crouch=E clashes with Action's default and falls back to
    // C.
    const Row rows[] = {
        {"", "", "E", "C"},
        {"Action=G", "", "G", "C"},
        {"Jump=J;Action=G", "'Jump=J' names no control", "G", "C"},
        {"Action=;Crouch=X", "'Action=' has no key", "E", "X"},
        {"Action", "'Action' has no key", "E", "C"},
        {"Crouch=E", "E is the key of both Action and Crouch", "E", "C"},
        {"Crouch=Space;Hide=C;Action=G", "", "G", "Space"},  // a swap, stored in any order
        {";;garbage;;", "'garbage' names no control", "E", "C"},
    };
    for (const Row& r : rows) {
        testing_support::LogCapture log;
        SettingsStore store;
        store.setString(KeyBindings::kSettingsKey, r.stored);
        KeyBindings keys;
        keys.load(store);
        EXPECT_EQ(keys.keyOf("Action"), r.actionKey) << r.stored;
        EXPECT_EQ(keys.keyOf("Crouch"), r.crouchKey) << r.stored;
        if (*r.logged) {
            EXPECT_TRUE(log.contains(r.logged)) << r.stored;
            EXPECT_TRUE(log.contains(KeyBindings::kSettingsKey)) << r.stored;
        } else {
            EXPECT_TRUE(log.lines.empty()) << r.stored;
        }
        // Loading must not write its corrected view back over the stored text.
        EXPECT_EQ(store.getString(KeyBindings::kSettingsKey), r.stored) << "the stored text is left alone";
        EXPECT_EQ(keys.all().size(), KeyBindings::defaults().size());
    }
}
