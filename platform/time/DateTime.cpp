/*
 * Converts between calendar fields, text and a single count of microseconds. Each getter splits
 * the stored time point afresh, so no field is cached that could go stale. Parse checks the text
 * strictly and hands its numbers to FromFields, which itself accepts fields out of range.
 */
#include "platform/time/DateTime.h"

#include <cstdio>

namespace plat {

using namespace std::chrono;

namespace {

struct Fields {
    year_month_day ymd;
    hh_mm_ss<DateTime::Duration> tod;
};

Fields Split(DateTime::TimePoint p) {
    // floor rounds towards the past, so the time of day stays non-negative before 1970 too: one
    // second before the epoch gives 31 December 1969, 23:59:59.
    auto day = floor<days>(p);
    return Fields{year_month_day(day), hh_mm_ss<DateTime::Duration>(p - day)};
}

// Reads exactly `count` digits at text[pos]; -1 when they are not all digits.
int Digits(std::string_view text, size_t pos, size_t count) {
    if (pos + count > text.size())
        return -1;
    int v = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

DateTime DateTime::FromFields(int year, int month, int day, int hour, int minute, int second,
                              int microsecond) {
    // Months and days added arithmetically so that overflowing fields roll over.
    auto ym = std::chrono::year(year) / std::chrono::month(1) + months(month - 1);
    // Counting from the first of the month lets any day number work: month 14 is February of the
    // next year, and day 0 is the last day of the month before.
    local_days d = local_days(ym / std::chrono::day(1)) + days(day - 1);
    return DateTime(d + hours(hour) + minutes(minute) + seconds(second) +
                    microseconds(microsecond));
}

std::optional<DateTime> DateTime::Parse(std::string_view t) {
    int y = Digits(t, 0, 4);
    if (y < 0 || t.size() < 10 || (t[4] != '-' && t[4] != '/') || t[7] != t[4])
        return std::nullopt;
    int mo = Digits(t, 5, 2), d = Digits(t, 8, 2);
    if (mo < 1 || mo > 12 || d < 1 || d > 31)
        return std::nullopt;
    // Rejects days the month lacks, such as 30 February, which FromFields would silently turn into
    // a date in March.
    if (!year_month_day(std::chrono::year(y), std::chrono::month(mo), std::chrono::day(d)).ok())
        return std::nullopt;
    int h = 0, mi = 0, s = 0, us = 0;
    if (t.size() > 10) {
        if ((t[10] != ' ' && t[10] != 'T') || t.size() < 16 || t[13] != ':')
            return std::nullopt;
        h = Digits(t, 11, 2);
        mi = Digits(t, 14, 2);
        if (h < 0 || h > 23 || mi < 0 || mi > 59)
            return std::nullopt;
        // Text of exactly 16 characters ends after the minutes; seconds, and then a fraction, are
        // optional from here.
        size_t pos = 16;
        if (t.size() > pos) {
            if (t[pos] != ':' || (s = Digits(t, pos + 1, 2)) < 0 || s > 59)
                return std::nullopt;
            pos += 3;
            if (t.size() > pos) {
                if (t[pos] != '.')
                    return std::nullopt;
                size_t n = t.size() - pos - 1;
                if (n == 0 || n > 6 || Digits(t, pos + 1, n) < 0)
                    return std::nullopt;
                us = Digits(t, pos + 1, n);
                // Pads the fraction to six digits: ".25" reads as 25 with n = 2, and four more
                // tens make 250000.
                for (size_t i = n; i < 6; ++i)
                    us *= 10;
            }
        }
    }
    return FromFields(y, mo, d, h, mi, s, us);
}

int DateTime::Year() const {
    return int(Split(point).ymd.year());
}
int DateTime::Month() const {
    return int(unsigned(Split(point).ymd.month()));
}
int DateTime::Day() const {
    return int(unsigned(Split(point).ymd.day()));
}
int DateTime::Hour() const {
    return int(Split(point).tod.hours().count());
}
int DateTime::Minute() const {
    return int(Split(point).tod.minutes().count());
}
int DateTime::Second() const {
    return int(Split(point).tod.seconds().count());
}
int DateTime::Microsecond() const {
    return int(Split(point).tod.subseconds().count());
}

int DateTime::DayOfWeek() const {
    return int(weekday(floor<days>(point)).c_encoding());
}

DateTime DateTime::Date() const {
    return DateTime(floor<days>(point));
}

DateTime DateTime::AddSeconds(double s) const {
    // The cast truncates towards zero, so half a microsecond is added away from zero first: 1.6
    // becomes 2.1 and then 2, and -1.6 becomes -2.
    return DateTime(point + Duration(int64_t(s * 1e6 + (s >= 0 ? 0.5 : -0.5))));
}

double DateTime::SecondsSince(const DateTime& other) const {
    return double((point - other.point).count()) / 1e6;
}

std::string DateTime::ToString(bool withMicros) const {
    Fields f = Split(point);
    char buf[40];
    int n =
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", int(f.ymd.year()),
                      unsigned(f.ymd.month()), unsigned(f.ymd.day()), int(f.tod.hours().count()),
                      int(f.tod.minutes().count()), int(f.tod.seconds().count()));
    if (withMicros)
        std::snprintf(buf + n, sizeof buf - n, ".%06d", int(f.tod.subseconds().count()));
    return buf;
}

std::string DateTime::ToIsoString() const {
    std::string s = ToString(true);
    // Index 10 is the space after the date while the year prints as four characters.
    s[10] = 'T';
    return s;
}

} // namespace plat
