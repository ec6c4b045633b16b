/*
 * Checks whether a moment lies in an online interval, made of a day mode and a text range such as
 * "0900-1800", and how moments convert to whole seconds from a fixed base time and back. The
 * interval tests pass the moment in, while the last test installs a manual clock that the
 * one-argument IsInInterval and CurrentTime read.
 */
#include "foundation/TimeManager.h"

#include "platform/core/Log.h"
#include "platform/time/Clock.h"

#include <gtest/gtest.h>

using ghostline::DayMode;
using ghostline::OnlineInterval;
using ghostline::TimeManager;
using plat::DateTime;

namespace {

// 2026-12-21 is a Monday.
DateTime At(int dayOfMonth, int hour, int minute) {
    // With the 21st a Monday, the 26th is a Saturday and the 27th a Sunday.
    return DateTime::FromFields(2026, 12, dayOfMonth, hour, minute);
}

struct IntervalCase {
    DayMode mode;
    const char* range;
    DateTime when;
    bool online;
};

} // namespace

TEST(TimeManagerTest, IntervalTable) {
    const DateTime mon = At(21, 0, 0);
    // Pins the calendar the table relies on: a different weekday here would make its day comments
    // wrong.
    ASSERT_EQ(mon.DayOfWeek(), 1);
    const IntervalCase cases[] = {
        // A single day with a range crossing midnight carries over into the next morning.
        {DayMode::Mon, "2200-0200", At(21, 23, 0), true},
        {DayMode::Mon, "2200-0200", At(22, 1, 30), true},
        {DayMode::Mon, "2200-0200", At(22, 2, 1), false},
        {DayMode::Mon, "2200-0200", At(21, 21, 59), false},
        {DayMode::Mon, "2200-0200", At(23, 1, 0), false}, // Wednesday
        {DayMode::Sat, "2200-0200", At(27, 1, 0), true},  // Sunday after Saturday
        {DayMode::Sun, "0900-1000", At(21, 9, 30), false},
        // Everyday and Weekdays keep only the part before midnight.
        {DayMode::Everyday, "2200-0200", At(24, 23, 0), true},
        {DayMode::Everyday, "2200-0200", At(24, 1, 0), false},
        {DayMode::Weekdays, "0900-1800", At(26, 10, 0), false}, // Saturday
        {DayMode::Weekdays, "0900-1800", At(23, 18, 0), true},  // bounds inclusive
        {DayMode::Weekdays, "0900-1800", At(23, 18, 1), false},
        {DayMode::Weekdays, "900-1800", At(23, 9, 0), true},
        {DayMode::Weekends, "0900-1800", At(26, 10, 0), true},
        {DayMode::Weekends, "0900-1800", At(27, 17, 59), true},
        {DayMode::Weekends, "0900-1800", At(25, 10, 0), false}, // Friday
        {DayMode::Weekends, "0900-1800", At(27, 18, 30), false},
        {DayMode::Anytime, "", At(23, 3, 0), true},
        {DayMode::None, "0000-2359", At(23, 3, 0), false},
        // 9-17 is 00:09 to 00:17.
        {DayMode::Everyday, "9-17", At(23, 0, 10), true},
        {DayMode::Everyday, "9-17", At(23, 9, 10), false},
        // Trailing text after the match is ignored, as the pattern only anchors the start.
        {DayMode::Everyday, "0900-1000 lunch", At(23, 9, 30), true},
        // Not real times of day: compared as numbers all the same.
        {DayMode::Everyday, "2500-2600", At(23, 23, 59), false},
    };
    // Moments and bounds compare as hour and minute digits: 23:59 is 2359, below 2500, and 00:10
    // is 10, between 9 and 17.
    for (const IntervalCase& c : cases) {
        OnlineInterval interval{c.mode, c.range};
        EXPECT_EQ(TimeManager::IsInInterval(c.when, interval), c.online)
            << "mode " << int(c.mode) << " range " << c.range << " at " << c.when.ToString();
    }
}

TEST(TimeManagerTest, MalformedRangeIsLoggedAndOffline) {
    // A range must begin with digits, a dash and more digits, so a colon, a missing side or an
    // empty text fails. Everyday is used because Anytime accepts an empty range.
    for (const char* bad : {"", "abc", "09:00-17:00", "-1700", "0900-", "0900"}) {
        plat::LogCapture log;
        EXPECT_FALSE(TimeManager::IsInInterval(At(23, 10, 0), {DayMode::Everyday, bad})) << bad;
        EXPECT_TRUE(log.Contains("wrong hour range format")) << bad;
    }
}

TEST(TimeManagerTest, SecondCountsFromBaseTime) {
    const DateTime base = TimeManager::BaseTime;
    EXPECT_EQ(base, DateTime::FromFields(2018, 12, 21));
    EXPECT_EQ(TimeManager::GetBaseTimeDiffInSecs(base), 0);
    EXPECT_EQ(
        TimeManager::GetBaseTimeDiffInSecs(DateTime::FromFields(2018, 12, 21, 0, 0, 59, 900000)),
        59);
    // Rounding down would give -2.
    EXPECT_EQ(TimeManager::GetBaseTimeDiffInSecs(base.AddSeconds(-1.5)), -1); // toward zero
    EXPECT_LT(TimeManager::GetBaseTimeDiffInSecs(DateTime::FromFields(2018, 12, 20, 12)), 0);

    const DateTime t = DateTime::FromFields(2026, 12, 24, 20, 15, 7, 654321);
    // The count holds whole seconds, so the round trip drops the fraction and nothing else.
    EXPECT_EQ(TimeManager::GetTimeBasedOnTimeDiff(TimeManager::GetBaseTimeDiffInSecs(t)),
              DateTime::FromFields(2026, 12, 24, 20, 15, 7));
}

TEST(TimeManagerTest, CurrentTimeFollowsTheInstalledClock) {
    auto clock = std::make_shared<plat::ManualClock>(At(21, 22, 30));
    plat::ScopedClock scoped(clock);
    OnlineInterval lateMonday{DayMode::Mon, "2200-0200"};
    EXPECT_TRUE(TimeManager::IsInInterval(lateMonday));
    // Four hours after Monday 22:30 is past the 02:00 end of the carried-over range, so the same
    // interval now answers false.
    clock->Advance(4 * 3600); // Tuesday 02:30
    EXPECT_FALSE(TimeManager::IsInInterval(lateMonday));
    EXPECT_EQ(TimeManager::CurrentTime(), At(22, 2, 30));
}
