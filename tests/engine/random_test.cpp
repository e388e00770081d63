/*
 * Tests the Random generator from its seeding step up to the int and float draws made from its
 * bits. The first tests pin exact numbers; the later ones check ranges and the spread of many
 * draws. Each generator gets a constant seed, so a statistical test sees the same draws in every
 * run and gives the same verdict until the generator itself changes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "engine/random.h"

using namespace eng;

TEST(Random, SplitMixMatchesPublishedValues) {
    // Reference outputs of splitmix64 seeded with 1234567: the seeding must never drift.
    std::uint64_t x = 1234567;
    const std::uint64_t want[] = {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
                                  4593380528125082431ull, 16408922859458223821ull};
    // Each call also moves x on, so the one variable steps through the sequence and the order of
    // want matters.
    for (std::uint64_t w : want) EXPECT_EQ(Random::splitmix64(x), w);
}

TEST(Random, SameSeedSameSequenceAndPinnedOutput) {
    Random a(42), b(42), c(43);
    std::vector<std::uint32_t> first;
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t va = a.nextU32();
        EXPECT_EQ(va, b.nextU32());
        // Two seeds may agree on a single draw by chance, so one difference within 1000 draws is
        // enough.
        differs |= va != c.nextU32();
        if (i < 4) first.push_back(va);
    }
    EXPECT_TRUE(differs);
    // Saved replays depend on these exact numbers on every platform (checked against an
    // independent implementation of xoshiro128** seeded by splitmix64).
    EXPECT_EQ(first, (std::vector<std::uint32_t>{1776835114u, 4165204688u, 17111135u, 2317295270u}));

    a.seed(42);
    EXPECT_EQ(a.nextU32(), first[0]);
}

TEST(Random, IntRangesReachBothEnds) {
    struct Case {
        int lo, hi, wantMin, wantMax;
    };
    const Case cases[] = {
        {0, 1, 0, 1},
        {-3, 3, -3, 3},
        {5, 5, 5, 5},
        {7, 3, 3, 7},  // swapped ends
        {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX},
        {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 2},
    };
    Random r(7);
    for (const Case& c : cases) {
        int mn = INT_MAX, mx = INT_MIN;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.randomInt(c.lo, c.hi);
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        EXPECT_EQ(mn, c.wantMin) << c.lo << ".." << c.hi;
        EXPECT_EQ(mx, c.wantMax) << c.lo << ".." << c.hi;
    }
    // The full int range must not overflow and must produce both signs.
    bool neg = false, pos = false;
    // The range holds 2^32 values, a count that wraps to 0 in 32 unsigned bits.
    for (int i = 0; i < 200; ++i) {
        const int v = r.randomInt(INT_MIN, INT_MAX);
        neg |= v < 0;
        pos |= v > 0;
    }
    EXPECT_TRUE(neg && pos);
}

TEST(Random, IntDistributionIsFlat) {
    // Every value of the range turns up, each within 15% of its expected count.
    struct Case {
        int lo, hi;
    };
    const Case cases[] = {{0, 9}, {1, 3}, {-50, 49}};
    Random r(12345);
    for (const Case& c : cases) {
        const int n = c.hi - c.lo + 1;
        // With 2000 draws per value the expected count is 2000 for any n. The standard deviation
        // stays below 45, so the 300 allowed leaves a wide margin.
        const int draws = 2000 * n;
        std::map<int, int> counts;
        for (int i = 0; i < draws; ++i) ++counts[r.randomInt(c.lo, c.hi)];
        ASSERT_EQ(static_cast<int>(counts.size()), n);
        EXPECT_EQ(counts.begin()->first, c.lo);
        EXPECT_EQ(counts.rbegin()->first, c.hi);
        for (const auto& [v, k] : counts) {
            EXPECT_GT(k, 2000 * 0.85) << v;
            EXPECT_LT(k, 2000 * 1.15) << v;
        }
    }
}

TEST(Random, FloatsStayInClosedRangeAndCoverIt) {
    EXPECT_EQ(Random::unitFromBits(0), 0.0f);
    EXPECT_EQ(Random::unitFromBits(0xFFFFFFFFu), 1.0f);
    // The top 24 bits, a float's precision, are one step below all ones here, and the result must
    // already be under 1.
    EXPECT_LT(Random::unitFromBits(0xFFFFFEFFu), 1.0f);

    struct Case {
        float lo, hi;
    };
    // Floats near 1e6 lie 0.0625 apart, so in that row rounding could easily carry a draw past an
    // end.
    const Case cases[] = {{0, 1}, {-2.5f, 2.5f}, {10, 3}, {1e6f, 1e6f + 1}, {0.1f, 0.1f}};
    Random r(99);
    for (const Case& c : cases) {
        const float mn = std::min(c.lo, c.hi), mx = std::max(c.lo, c.hi);
        double sum = 0;
        const int draws = 20000;
        for (int i = 0; i < draws; ++i) {
            const float v = r.randomFloat(c.lo, c.hi);
            ASSERT_GE(v, mn);
            ASSERT_LE(v, mx);
            sum += v;
        }
        // The fixed 1e-6 gives {0.1f, 0.1f} a tolerance, as its width of 0 adds none.
        EXPECT_NEAR(sum / draws, (static_cast<double>(mn) + mx) / 2, (mx - mn) * 0.02 + 1e-6) << c.lo << ".." << c.hi;
    }
    // value01 fills the unit interval: each tenth gets its share.
    int tenths[10] = {};
    // A draw of exactly 1 would give index 10, past the array; min puts it in the last tenth.
    for (int i = 0; i < 50000; ++i) ++tenths[std::min(9, static_cast<int>(r.value01() * 10))];
    for (int k : tenths) EXPECT_NEAR(k, 5000, 400);
}
