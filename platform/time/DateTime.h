// A local date-time with microsecond resolution, as the phone's wall clock shows it.
//
// The game only ever deals in local time (the story follows the player's own calendar), so no
// time zone is stored. Values are compared and subtracted as plain time points.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class DateTime {
public:
    using Duration = std::chrono::microseconds;
    using TimePoint = std::chrono::local_time<Duration>;

    DateTime() = default;
    explicit DateTime(TimePoint t) : point(t) {}

    // Builds a date-time from calendar fields; out-of-range fields are normalised by chrono.
    static DateTime FromFields(int year, int month, int day, int hour = 0, int minute = 0,
                               int second = 0, int microsecond = 0);
    // Parses "YYYY-MM-DD", "YYYY/MM/DD", optionally followed by " HH:MM[:SS[.ffffff]]" or
    // "THH:MM...". Empty when the text is not such a date.
    static std::optional<DateTime> Parse(std::string_view text);

    TimePoint Point() const { return point; }
    int64_t MicrosSinceEpoch() const { return point.time_since_epoch().count(); }
    static DateTime FromMicrosSinceEpoch(int64_t us) { return DateTime(TimePoint(Duration(us))); }

    int Year() const;
    int Month() const;       // 1..12
    int Day() const;         // 1..31
    int Hour() const;        // 0..23
    int Minute() const;      // 0..59
    int Second() const;      // 0..59
    int Microsecond() const; // 0..999999
    int DayOfWeek() const;   // Sunday 0 .. Saturday 6
    DateTime Date() const;   // midnight of the same day

    DateTime AddSeconds(double seconds) const;
    DateTime AddMicros(int64_t us) const { return DateTime(point + Duration(us)); }
    // Seconds from other to this (negative when this is earlier).
    double SecondsSince(const DateTime& other) const;

    // "2026-12-24 20:00:05"; with micros "2026-12-24 20:00:05.250000".
    std::string ToString(bool withMicros = false) const;
    // "2026-12-24T20:00:05.250000", the save file's form.
    std::string ToIsoString() const;

    auto operator<=>(const DateTime&) const = default;

private:
    TimePoint point{};
};

} // namespace plat
