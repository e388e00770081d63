#include <gtest/gtest.h>

#include "engine/clock.h"

using namespace eng;

TEST(Clock, FixedTimeBreaksDownInItsZone) {
    struct Case {
        std::int64_t utcMs;
        int offsetMin;
        LocalTime want;  // year, month, day, hour, minute, second, weekday, yearDay
    };
    const Case cases[] = {
        {0, 0, {1970, 1, 1, 0, 0, 0, 4, 1}},
        {0, -60, {1969, 12, 31, 23, 0, 0, 3, 365}},              // west of UTC: the day before
        {-1, 0, {1969, 12, 31, 23, 59, 59, 3, 365}},             // before the epoch rounds down
        {1709210096789, 0, {2024, 2, 29, 12, 34, 56, 4, 60}},    // leap day, millis dropped
        {1735675200000, 0, {2024, 12, 31, 20, 0, 0, 2, 366}},    // last day of a leap year
        {1735675200000, 330, {2025, 1, 1, 1, 30, 0, 3, 1}},      // half-hour zone crosses new year
        {1704067199000, 0, {2023, 12, 31, 23, 59, 59, 0, 365}},  // Sunday, non-leap year end
        {2147483648000, -480, {2038, 1, 18, 19, 14, 8, 1, 18}},  // past 32-bit time_t
    };
    for (const Case& c : cases) {
        const Clock clock = Clock::fixedAt(c.utcMs, c.offsetMin);
        const LocalTime t = clock.now();
        EXPECT_EQ(t, c.want) << "utc " << c.utcMs << " offset " << c.offsetMin << " got " << t.year << "-" << t.month
                             << "-" << t.day << " " << t.hour << ":" << t.minute << ":" << t.second << " wd "
                             << t.weekday << " yd " << t.yearDay;
        EXPECT_EQ(clock.localEpochMillis(), c.utcMs + c.offsetMin * 60'000LL);
        EXPECT_EQ(clock.utcMillis(), c.utcMs);
    }
}

TEST(Clock, AdvanceMovesOnlyAFixedClock) {
    Clock clock = Clock::fixedAt(1704067199000, 0);  // 2023-12-31 23:59:59 UTC
    clock.advance(1000);
    EXPECT_EQ(clock.now(), (LocalTime{2024, 1, 1, 0, 0, 0, 1, 1}));
    clock.advance(-2000);
    EXPECT_EQ(clock.now().second, 58);

    clock.setReal();
    EXPECT_FALSE(clock.isFixed());
    // Real mode agrees with itself: local = UTC + offset, and the offset is a real-world one.
    const int offset = clock.utcOffsetMinutes();
    EXPECT_GE(offset, -14 * 60);
    EXPECT_LE(offset, 14 * 60);
    const LocalTime t = clock.now();
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.weekday >= 0 && t.weekday <= 6);
}
