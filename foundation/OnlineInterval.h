// A character's weekly online hours: which days, and an hour range "HHmm-HHmm".
#pragma once

#include <cstdint>
#include <string>

namespace ghostline {

enum class DayMode : int32_t {
    Sun = 0,
    Mon = 1,
    Tue = 2,
    Wed = 3,
    Thu = 4,
    Fri = 5,
    Sat = 6,
    Everyday = 7,
    Weekends = 8,
    Weekdays = 9,
    Anytime = 10,
    None = 11,
};

struct OnlineInterval {
    DayMode dayMode = DayMode::Anytime;
    // Two numbers joined by a hyphen: times of day written as hours and minutes run
    // together (900-1730 and 0900-1730 both mean 09:00 to 17:30).
    std::string hourRange;
};

} // namespace ghostline
