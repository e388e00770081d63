/*
 * Checks that a SlotMap key names one inserted value and nothing that comes after it. A key pairs
 * a slot index with a generation: erasing frees the slot, a later insert reuses the index under
 * another generation, and a lookup needs both to match. The tests cover reuse, keys that were
 * never handed out, direct access by index and growth to 10000 values.
 */
#include "engine/slot_map.h"

#include <gtest/gtest.h>

#include <string>

namespace eng {
namespace {

TEST(SlotMap, FreedSlotIsReusedWithANewGenerationAndOldKeysReadAbsent) {
    SlotMap<std::string> m;
    const SlotKey a = m.insert("a");
    const SlotKey b = m.insert("b");
    ASSERT_TRUE(m.erase(a));
    EXPECT_EQ(m.get(a), nullptr);
    EXPECT_FALSE(m.erase(a));  // a second erase of the same key changes nothing
    const SlotKey c = m.insert("c");
    EXPECT_EQ(c.index, a.index);  // reuse after free
    EXPECT_NE(c.generation, a.generation);
    EXPECT_EQ(m.get(a), nullptr);  // the stale key does not see the new value
    ASSERT_NE(m.get(c), nullptr);
    EXPECT_EQ(*m.get(c), "c");
    EXPECT_EQ(*m.get(b), "b");
    EXPECT_EQ(m.size(), 2u);
}

TEST(SlotMap, KeysThatWereNeverHandedOutReadAbsent) {
    SlotMap<int> m;
    const SlotKey k = m.insert(7);
    struct Case {
        const char* what;
        SlotKey key;
    };
    const Case cases[] = {
        {"default key", SlotKey{}},
        {"index past the end", SlotKey{k.index + 1, k.generation}},
        {"future generation", SlotKey{k.index, k.generation + 1}},
        {"generation zero", SlotKey{k.index, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(m.contains(c.key)) << c.what;
        EXPECT_EQ(m.get(c.key), nullptr) << c.what;
        EXPECT_FALSE(m.erase(c.key)) << c.what;
    }
    // The refused erases must not have lowered the count either.
    EXPECT_EQ(m.size(), 1u);
}

TEST(SlotMap, ValueAtReadsTheLiveValueOfASlotAfterReuse) {
    SlotMap<std::string> m;
    const SlotKey a = m.insert("a");
    const SlotKey b = m.insert("b");
    // Compares addresses, so both ways must reach the same stored object, not equal copies.
    EXPECT_EQ(&m.valueAt(a.index), m.get(a));
    m.erase(a);
    const SlotKey c = m.insert("c");
    ASSERT_EQ(c.index, a.index);
    EXPECT_EQ(m.valueAt(c.index), "c");
    m.valueAt(b.index) = "b2";  // writes through to the value the key names
    EXPECT_EQ(*m.get(b), "b2");
    const SlotMap<std::string>& cm = m;
    EXPECT_EQ(&cm.valueAt(c.index), cm.get(c));
}

TEST(SlotMap, GrowsPastManyValuesAndKeepsEveryKeyValid) {
    SlotMap<int> m;
    std::vector<SlotKey> keys;
    for (int i = 0; i < 10000; ++i) keys.push_back(m.insert(i));
    // Frees every even position, so 5000 odd values stay live between the holes.
    for (int i = 0; i < 10000; i += 2) m.erase(keys[size_t(i)]);
    for (int i = 0; i < 10000; ++i) {
        const int* v = m.get(keys[size_t(i)]);
        if (i % 2 == 0) {
            EXPECT_EQ(v, nullptr);
        } else {
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(*v, i);
        }
    }
    EXPECT_EQ(m.size(), 5000u);
    int visited = 0;
    m.forEach([&](SlotKey k, int& v) {
        // The key rebuilt from the index alone must equal the one passed in, generation included.
        EXPECT_EQ(m.keyAt(k.index), k);
        EXPECT_EQ(v % 2, 1);
        ++visited;
    });
    EXPECT_EQ(visited, 5000);
    // Refilling takes the freed slots before growing.
    for (int i = 0; i < 5000; ++i) m.insert(-i);
    // 5000 freed slots take the 5000 new values, so the count stays at 10000 instead of reaching
    // 15000.
    EXPECT_EQ(m.slotCount(), 10000u);
    m.clear();
    EXPECT_TRUE(m.empty());
    // This key was live until clear, which must end it like an erase.
    EXPECT_EQ(m.get(keys[1]), nullptr);
}

}  // namespace
}  // namespace eng
