// The game clock: the single source of "now" and of the compact time stamps the dialogue
// store saves (whole seconds since BaseTime, 21 December 2018 00:00 local time).
#pragma once

#include "foundation/OnlineInterval.h"
#include "foundation/SceneSingleton.h"
#include "platform/time/DateTime.h"

#include <cstdint>

namespace ghostline {

class TimeManager : public SceneSingleton<TimeManager> {
public:
    // Epoch of the saved second counts, parsed from "2018/12/21".
    static const plat::DateTime BaseTime;

    // The phone's current local date-time (through the process clock).
    static plat::DateTime CurrentTime();

    // Whole seconds from BaseTime to `time`, the fraction cut off toward zero.
    static int32_t GetBaseTimeDiffInSecs(const plat::DateTime& time);
    // BaseTime plus `timeDiff` seconds.
    static plat::DateTime GetTimeBasedOnTimeDiff(int32_t timeDiff);

    static bool IsInInterval(const OnlineInterval& interval);
    static bool IsInInterval(const plat::DateTime& date, const OnlineInterval& interval);
};

} // namespace ghostline
