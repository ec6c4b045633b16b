/*
 * Converts between date-times and second counts from a fixed base, and decides whether a moment
 * falls inside an online interval. The interval test first settles the day modes that need no
 * hours, then parses the hour range, then checks the day and last the hours. The functions are
 * static and share just the constant BaseTime.
 */
#include "foundation/TimeManager.h"

#include "platform/core/Log.h"
#include "platform/time/Clock.h"

#include <climits>
#include <optional>
#include <utility>

namespace ghostline {

const plat::DateTime TimeManager::BaseTime = *plat::DateTime::Parse("2018/12/21");

namespace {

// Reads the hour range as the pattern ^(\d+)-(\d+) does: digits, a hyphen, digits, and
// anything after. Numbers too long for an int saturate, so they compare as "never a time".
std::optional<std::pair<int, int>> ExtractInterval(const std::string& text) {
    size_t pos = 0;
    auto number = [&]() -> std::optional<int> {
        size_t begin = pos;
        long long v = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            v = v * 10 + (text[pos] - '0');
            // Clamping after each digit keeps v * 10 far from overflow, however many digits
            // follow.
            if (v > INT_MAX)
                v = INT_MAX;
            ++pos;
        }
        if (pos == begin)
            return std::nullopt;
        return int(v);
    };
    auto start = number();
    if (!start || pos >= text.size() || text[pos] != '-')
        return std::nullopt;
    ++pos;
    auto end = number();
    if (!end)
        return std::nullopt;
    return std::pair{*start, *end};
}

} // namespace

plat::DateTime TimeManager::CurrentTime() {
    return plat::Clock::Current().Now();
}

int32_t TimeManager::GetBaseTimeDiffInSecs(const plat::DateTime& time) {
    int64_t micros = time.MicrosSinceEpoch() - BaseTime.MicrosSinceEpoch();
    return int32_t(micros / 1000000); // C++ division truncates toward zero
}

plat::DateTime TimeManager::GetTimeBasedOnTimeDiff(int32_t timeDiff) {
    // Widened before multiplying: in 32 bits, 2148 seconds would already overflow.
    return BaseTime.AddMicros(int64_t(timeDiff) * 1000000);
}

bool TimeManager::IsInInterval(const OnlineInterval& interval) {
    return IsInInterval(CurrentTime(), interval);
}

bool TimeManager::IsInInterval(const plat::DateTime& date, const OnlineInterval& interval) {
    if (interval.dayMode == DayMode::Anytime)
        return true;
    if (interval.dayMode == DayMode::None)
        return false;
    auto range = ExtractInterval(interval.hourRange);
    if (!range) {
        plat::Log::Error("wrong hour range format");
        return false;
    }
    // Packed as HHMM to match the range: 22:30 becomes 2230, and "2200-200" crosses midnight
    // because 200 < 2200.
    const int now = date.Hour() * 100 + date.Minute();
    const auto [start, end] = *range;
    const int day = date.DayOfWeek();
    const bool crossesMidnight = end < start;

    switch (interval.dayMode) {
    case DayMode::Everyday:
        break;
    case DayMode::Weekdays:
        if (day < 1 || day > 5)
            return false;
        break;
    case DayMode::Weekends:
        if (day != 0 && day != 6)
            return false;
        break;
    default: { // a single day, Sun..Sat
        const int target = int(interval.dayMode);
        if (day == target)
            break;
        // With target 5 and "2200-200", day 6 at 01:30 gives 130 <= 200 and matches. The modulo
        // wraps day 6 to day 0.
        if (day == (target + 1) % 7)
            return crossesMidnight && now <= end; // the after-midnight part of the range
        return false;
    }
    }
    if (crossesMidnight)
        return now >= start;
    // Both ends count, and seconds are ignored: "900-1700" holds until 17:00:59.
    return start <= now && now <= end;
}

} // namespace ghostline
