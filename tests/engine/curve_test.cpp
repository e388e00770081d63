// Curves: Hermite pieces between keys, flat outside them; the flat list scene files hold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/curve.h"

using namespace eng;

TEST(Curve, EvaluatesKeysPiecesAndBeyondTheEnds) {
    // 0 → 1 over 0..1 with zero slopes (smoothstep), then a straight rise to 3 at 2 (slopes 2).
    const Curve c({{0, 0, 0, 0}, {1, 1, 0, 2}, {2, 3, 2, 0}});
    struct Case {
        float t, want;
    };
    // At 0.25 the smoothstep gives 3 * 0.0625 - 2 * 0.015625 = 0.15625; a NaN time must give 0,
    // the first key's value.
    for (const Case k : {Case{-5, 0}, Case{0, 0}, Case{0.5f, 0.5f}, Case{0.25f, 0.15625f}, Case{1, 1}, Case{1.5f, 2.0f},
                         Case{2, 3}, Case{9, 3}, Case{std::nanf(""), 0}}) {
        SCOPED_TRACE(k.t);
        EXPECT_NEAR(c.evaluate(k.t), k.want, 1e-5f);
    }
    // With no keys at all the value is 0.
    EXPECT_EQ(Curve().evaluate(0.3f), 0.0f);
}

TEST(Curve, FlatListRoundTripsAndBadListsAreRefused) {
    const Curve c({{0, 1, 0, 0}, {0.5f, 2, 1, 1}});
    Curve back;
    std::string error;
    ASSERT_TRUE(Curve::fromFlat(c.flat(), back, error)) << error;
    EXPECT_EQ(back, c);

    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<float> flat;
    };
    // A key takes four numbers, so five leave one over; times must strictly rise, so 1 then 1 is
    // refused like 1 then 0.5.
    for (const Case& k :
         {Case{"five numbers", {0, 1, 0, 0, 1}}, Case{"not finite", {0, inf, 0, 0}},
          Case{"times fall", {1, 0, 0, 0, 0.5f, 1, 0, 0}}, Case{"same time", {1, 0, 0, 0, 1, 1, 0, 0}}}) {
        SCOPED_TRACE(k.what);
        // Starts non-empty, so a refused list that cleared or partly filled it would show.
        Curve out = c;
        // Emptied so the previous case's message can't satisfy the check below.
        error.clear();
        EXPECT_FALSE(Curve::fromFlat(k.flat, out, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out, c);  // untouched
    }
}
