#pragma once
/// Wall-clock time for game logic (calendar events, save timestamps).
///
/// One interface for the real system clock and for a fixed clock that tests and replays set
/// and step by hand. Frame timing does not belong here; this is calendar time only.
#include <cstdint>

namespace eng {

/// Local calendar time, broken down.
struct LocalTime {
    int year = 1970;
    int month = 1;    ///< 1..12
    int day = 1;      ///< 1..31
    int hour = 0;     ///< 0..23
    int minute = 0;   ///< 0..59
    int second = 0;   ///< 0..59 (leap seconds are not represented)
    int weekday = 4;  ///< 0 = Sunday .. 6 = Saturday
    int yearDay = 1;  ///< ordinal day of the year, 1 = 1 January .. 366
    bool operator==(const LocalTime&) const = default;
};

class Clock {
public:
    /// Starts in real mode.
    Clock() = default;

    /// A clock frozen at `utcMillis` (ms since 1970-01-01 UTC) in a zone `utcOffsetMinutes` east of UTC.
    static Clock fixedAt(std::int64_t utcMillis, int utcOffsetMinutes) {
        Clock c;
        c.setFixed(utcMillis, utcOffsetMinutes);
        return c;
    }

    /// Switches to fixed mode: time stands still until advance() or another setFixed().
    void setFixed(std::int64_t utcMillis, int utcOffsetMinutes);
    /// Switches back to reading the system clock and the system time zone.
    void setReal();
    bool isFixed() const { return fixed_; }
    /// Steps a fixed clock by `ms` (may be negative). Ignored in real mode, where time moves by itself.
    void advance(std::int64_t ms);

    /// Milliseconds since 1970-01-01 00:00 UTC.
    std::int64_t utcMillis() const;
    /// Current offset of local time from UTC in minutes (east positive, so UTC+2 is 120).
    int utcOffsetMinutes() const;
    /// utcMillis() + the current UTC offset: milliseconds since 1970-01-01 00:00 local time.
    std::int64_t localEpochMillis() const;
    /// The local calendar time now.
    LocalTime now() const;

    /// Breaks down milliseconds counted from 1970-01-01 00:00 in some zone (negative is fine).
    static LocalTime breakDown(std::int64_t zoneEpochMillis);

private:
    /// Reads UTC millis and the local offset at one instant, so both agree.
    void sample(std::int64_t& utcMs, int& offsetMin) const;

    bool fixed_ = false;
    std::int64_t fixedUtcMillis_ = 0;
    int fixedOffsetMinutes_ = 0;
};

}  // namespace eng
