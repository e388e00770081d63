/*
 * Gives the current time as UTC milliseconds plus a zone offset, either from the system or from a
 * fixed value that stands still until setFixed() or advance() moves it. The readings go through
 * sample(), and now() breaks the offset-adjusted milliseconds into calendar fields.
 */
#include "engine/clock.h"

#include <chrono>
#include <ctime>

namespace eng {

namespace {
constexpr std::int64_t kMsPerDay = 86'400'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    // C++ division truncates toward zero, so negative inexact quotients need one less: -1 / 1000
    // gives 0 and becomes -1.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}  // namespace

void Clock::setFixed(std::int64_t utcMillis, int utcOffsetMinutes) {
    fixed_ = true;
    fixedUtcMillis_ = utcMillis;
    fixedOffsetMinutes_ = utcOffsetMinutes;
}

void Clock::setReal() { fixed_ = false; }

void Clock::advance(std::int64_t ms) {
    if (fixed_) fixedUtcMillis_ += ms;
}

void Clock::sample(std::int64_t& utcMs, int& offsetMin) const {
    if (fixed_) {
        utcMs = fixedUtcMillis_;
        offsetMin = fixedOffsetMinutes_;
        return;
    }
    using namespace std::chrono;
    utcMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(floorDiv(utcMs, 1000));
    std::tm tm{};
    offsetMin = 0;
    // tm_gmtoff is in seconds east of UTC, so 7200 gives 120 minutes; when the conversion fails
    // the offset stays 0.
    if (localtime_r(&secs, &tm) != nullptr) offsetMin = static_cast<int>(tm.tm_gmtoff / 60);
}

std::int64_t Clock::utcMillis() const {
    std::int64_t ms = 0;
    int off = 0;
    sample(ms, off);
    return ms;
}

int Clock::utcOffsetMinutes() const {
    std::int64_t ms = 0;
    int off = 0;
    sample(ms, off);
    return off;
}

std::int64_t Clock::localEpochMillis() const {
    std::int64_t ms = 0;
    int off = 0;
    // One sample supplies both values, so the offset belongs to the same instant as the
    // milliseconds.
    sample(ms, off);
    return ms + static_cast<std::int64_t>(off) * 60'000;
}

LocalTime Clock::now() const { return breakDown(localEpochMillis()); }

LocalTime Clock::breakDown(std::int64_t zoneEpochMillis) {
    using namespace std::chrono;
    const std::int64_t dayCount = floorDiv(zoneEpochMillis, kMsPerDay);
    // Flooring keeps this in 0..86,399,999 before 1970 too: -1 gives day -1 and 86,399,999, which
    // is 1969-12-31 23:59:59.
    const std::int64_t msOfDay = zoneEpochMillis - dayCount * kMsPerDay;
    const sys_days date{days{dayCount}};
    const year_month_day ymd{date};
    const sys_days jan1{year_month_day{ymd.year(), January, day{1}}};

    LocalTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(msOfDay / 3'600'000);
    t.minute = static_cast<int>(msOfDay / 60'000 % 60);
    t.second = static_cast<int>(msOfDay / 1000 % 60);
    t.weekday = static_cast<int>(weekday{date}.c_encoding());
    t.yearDay = static_cast<int>((date - jan1).count()) + 1;
    return t;
}

}  // namespace eng
