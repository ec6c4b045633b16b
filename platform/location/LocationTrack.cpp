/*
 * Turns GPX or NMEA text into a list of timed positions and answers where the route was at a given
 * moment. LoadFile reads the file, drops a byte order mark and picks the parser by the first
 * visible character. Both parsers collect points in text order and then sort them by time, which
 * PointAt needs for its binary search. They differ in strictness: one bad point element fails a
 * whole GPX text, while unusable NMEA lines are skipped. A failure is an empty optional, with a
 * message if the caller passed a string for it.
 */
#include "platform/location/LocationTrack.h"

#include "platform/fs/FileRead.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plat {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day last, so it shifts no other month. January and
    // February therefore belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // March is month 0 here, and (153 * month + 2) / 5 gives the days before a month: May is month
    // 2, and 308 / 5 = 61, the 31 of March plus the 30 of April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
    // 0000-03-01. For 2024-05-01: 5 * 146097 + 8827 - 719468 = 19844.
    return era * 146097 + int64_t(doe) - 719468;
}

// Reads exactly `count` decimal digits, with no sign or space. A text that is too short fails, and
// `out` is written on success alone, so callers must test the result before using it.
bool Digits(std::string_view s, size_t pos, size_t count, int& out) {
    if (pos + count > s.size())
        return false;
    int v = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// from_chars takes no leading plus and stops at the first character it cannot use, so the plus is
// dropped and the end is checked: "12.5abc" is refused, not read as 12.5.
std::optional<double> ToDouble(std::string_view s) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool ValidPosition(double lat, double lng) {
    return std::fabs(lat) <= 90 && std::fabs(lng) <= 180;
}

size_t LineOf(std::string_view text, size_t offset) {
    return size_t(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n')) + 1;
}

// The value of attribute `name` inside one start tag's text.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        // The name must follow white space, so that "lat" is not matched at the end of a longer
        // attribute name.
        bool startsWord = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\t' ||
                                      tag[pos - 1] == '\n' || tag[pos - 1] == '\r');
        size_t after = pos + name.size();
        while (after < tag.size() && tag[after] == ' ')
            ++after;
        if (startsWord && after < tag.size() && tag[after] == '=') {
            size_t q = after + 1;
            while (q < tag.size() && tag[q] == ' ')
                ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                size_t close = tag.find(tag[q], q + 1);
                if (close == std::string_view::npos)
                    return std::nullopt;
                return tag.substr(q + 1, close - q - 1);
            }
            return std::nullopt;
        }
        pos = after;
    }
    return std::nullopt;
}

void Fail(std::string* error, std::string what) {
    if (error)
        *error = std::move(what);
}

} // namespace

std::optional<double> ParseIsoTime(std::string_view s) {
    s = Trim(s);
    int y, mo, d, h, mi, sec;
    // The size test comes before the first s[...] and covers the fixed indexes up to 18, so it
    // must stay ahead of them.
    if (!Digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, mo) ||
        s[7] != '-' || !Digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != ' ') ||
        !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi) || s[16] != ':' ||
        !Digits(s, 17, 2, sec))
        return std::nullopt;
    // Second 60 is let through for leap seconds and comes out equal to the first second of the
    // next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60)
        return std::nullopt;
    double seconds = double(DaysFromCivil(y, unsigned(mo), unsigned(d))) * 86400.0 + h * 3600.0 +
                     mi * 60.0 + sec;
    size_t pos = 19;
    if (pos < s.size() && s[pos] == '.') {
        double scale = 0.1;
        ++pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            seconds += (s[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
    }
    if (pos == s.size())
        return seconds; // no zone: taken as UTC
    if (s[pos] == 'Z' && pos + 1 == s.size())
        return seconds;
    if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && s[pos + 3] == ':') {
        int oh, om;
        if (!Digits(s, pos + 1, 2, oh) || !Digits(s, pos + 4, 2, om))
            return std::nullopt;
        double offset = oh * 3600.0 + om * 60.0;
        // A zone ahead of UTC is subtracted: 12:00:00+02:00 less 7200 seconds is 10:00:00 UTC.
        return s[pos] == '+' ? seconds - offset : seconds + offset;
    }
    return std::nullopt;
}

std::optional<LocationTrack> LocationTrack::ParseGpx(std::string_view text, std::string* error) {
    LocationTrack track;
    static constexpr std::string_view kTags[] = {"trkpt", "rtept", "wpt"};
    size_t pos = 0;
    size_t nextStart[std::size(kTags)] = {0, 0, 0};
    bool any = false;
    while (true) {
        // The next point element of any kind. Each kind's next start is remembered, so that
        // a kind the file does not use is searched for once, not once per point.
        size_t best = std::string_view::npos;
        std::string_view bestTag;
        for (size_t k = 0; k < std::size(kTags); ++k) {
            std::string_view tag = kTags[k];
            size_t& at = nextStart[k];
            // A remembered start that the last point has passed moves up to where reading resumes.
            // npos is left alone, so a kind once found absent stays absent.
            if (at != std::string_view::npos && at < pos)
                at = pos;
            while (at != std::string_view::npos &&
                   (at = text.find(tag, at)) != std::string_view::npos) {
                bool open = at > 0 && text[at - 1] == '<';
                size_t after = at + tag.size();
                bool ends = after < text.size() &&
                            (text[after] == ' ' || text[after] == '\t' || text[after] == '\n' ||
                             text[after] == '\r' || text[after] == '>' || text[after] == '/');
                if (open && ends)
                    break;
                at = after;
            }
            // The earliest start wins, so points of mixed kinds are taken in text order, which the
            // times given to unstamped points depend on.
            if (at < best) {
                best = at;
                bestTag = tag;
            }
        }
        if (best == std::string_view::npos)
            break;
        size_t tagEnd = text.find('>', best);
        if (tagEnd == std::string_view::npos) {
            Fail(error, "line " + std::to_string(LineOf(text, best)) + ": unterminated <" +
                            std::string(bestTag) + ">");
            return std::nullopt;
        }
        std::string_view startTag = text.substr(best, tagEnd - best);
        auto latText = Attribute(startTag, "lat");
        auto lonText = Attribute(startTag, "lon");
        std::optional<double> lat = latText ? ToDouble(Trim(*latText)) : std::nullopt;
        std::optional<double> lon = lonText ? ToDouble(Trim(*lonText)) : std::nullopt;
        if (!lat || !lon || !ValidPosition(*lat, *lon)) {
            Fail(error, "line " + std::to_string(LineOf(text, best)) + ": <" +
                            std::string(bestTag) + "> without a valid lat and lon");
            return std::nullopt;
        }
        // The point's own <time>, if any, before its closing tag.
        std::optional<double> time;
        bool selfClosing = tagEnd > 0 && text[tagEnd - 1] == '/';
        // A self-closing point ends at its own '>'. Without that case the search would run on to a
        // later point's closing tag and could take that point's <time>.
        size_t close = selfClosing ? tagEnd : text.find("</" + std::string(bestTag), tagEnd);
        if (close == std::string_view::npos)
            close = text.size();
        // For a self-closing point the length must be 0: the plain subtraction would wrap round to
        // the largest size_t and hand over the rest of the text.
        std::string_view inner = text.substr(tagEnd + 1, close > tagEnd ? close - tagEnd - 1 : 0);
        if (size_t t = inner.find("<time>"); t != std::string_view::npos) {
            size_t te = inner.find("</time>", t);
            std::string_view stamp = inner.substr(
                t + 6, te == std::string_view::npos ? std::string_view::npos : te - t - 6);
            time = ParseIsoTime(stamp);
            if (!time) {
                Fail(error, "line " + std::to_string(LineOf(text, tagEnd + 1 + t)) +
                                ": unreadable <time> \"" + std::string(Trim(stamp)) + "\"");
                return std::nullopt;
            }
        }
        // With stamps 100, none, none the times are 100, 101, 102. A text without any stamps
        // counts 0, 1, 2.
        double when = time ? *time : (track.points.empty() ? 0 : track.points.back().time + 1);
        track.points.push_back({when, *lat, *lon});
        any = true;
        pos = close;
    }
    if (!any) {
        Fail(error, "no <trkpt>, <rtept> or <wpt> with a position");
        return std::nullopt;
    }
    // Stable, so points with equal times keep their text order, and PointAt then picks the later
    // one in the text.
    std::stable_sort(track.points.begin(), track.points.end(),
                     [](const TrackPoint& a, const TrackPoint& b) { return a.time < b.time; });
    return track;
}

namespace {

// Empty fields are kept, since sentences are read by field number. Even empty input gives one
// field, so f[0] can be read without a check.
std::vector<std::string_view> SplitFields(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        out.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                      : comma - start));
        if (comma == std::string_view::npos)
            return out;
        start = comma + 1;
    }
}

// "ddmm.mmmm" / "dddmm.mmmm" and the hemisphere letter as signed degrees.
std::optional<double> NmeaDegrees(std::string_view value, std::string_view hemisphere,
                                  int degreeDigits) {
    // Whole degrees take a fixed number of digits and the rest is minutes: "2501.980" with N is 25
    // + 1.98 / 60 = 25.033, and "12133.924" with E is 121 + 33.924 / 60 = 121.5654.
    if (value.size() < size_t(degreeDigits) + 2 || hemisphere.size() != 1)
        return std::nullopt;
    int deg = 0;
    if (!Digits(value, 0, size_t(degreeDigits), deg))
        return std::nullopt;
    auto minutes = ToDouble(value.substr(size_t(degreeDigits)));
    if (!minutes || *minutes < 0 || *minutes >= 60)
        return std::nullopt;
    double v = deg + *minutes / 60.0;
    char h = hemisphere[0];
    if (h == 'S' || h == 'W')
        v = -v;
    else if (h != 'N' && h != 'E')
        return std::nullopt;
    return v;
}

std::optional<double> NmeaTimeOfDay(std::string_view t) {
    int h, m, s;
    if (!Digits(t, 0, 2, h) || !Digits(t, 2, 2, m) || !Digits(t, 4, 2, s) || h > 23 || m > 59 ||
        s > 60)
        return std::nullopt;
    double v = h * 3600.0 + m * 60.0 + s;
    if (t.size() > 6) {
        if (t[6] != '.')
            return std::nullopt;
        std::string fraction = "0" + std::string(t.substr(6)); // "0.25"
        auto frac = ToDouble(fraction);
        if (!frac || *frac >= 1)
            return std::nullopt;
        v += *frac;
    }
    return v;
}

// The checksum is the XOR of the bytes between the start character and the '*': "AB" gives 0x41 ^
// 0x42, written "03". Exactly two hex digits are accepted.
bool ChecksumMatches(std::string_view body, std::string_view hex) {
    unsigned sum = 0;
    for (unsigned char c : body)
        sum ^= c;
    if (hex.size() != 2)
        return false;
    unsigned want = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + 2, want, 16);
    return ec == std::errc() && end == hex.data() + 2 && want == sum;
}

} // namespace

std::optional<LocationTrack> LocationTrack::ParseNmea(std::string_view text, std::string* error) {
    LocationTrack track;
    std::optional<double> dayStart; // seconds since 1970 of the current RMC date
    double lastTimeOfDay = -1;
    double dayOffset = 0; // GGA-only logs: days added at each midnight
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        std::string_view line =
            Trim(text.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                          : lineEnd - lineStart));
        lineStart = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        if (line.size() < 7 || (line[0] != '$' && line[0] != '!'))
            continue;
        std::string_view body = line.substr(1);
        if (size_t star = body.find('*'); star != std::string_view::npos) {
            if (!ChecksumMatches(body.substr(0, star), body.substr(star + 1)))
                continue;
            body = body.substr(0, star);
        }
        auto f = SplitFields(body);
        if (f[0].size() < 5)
            continue;
        std::string_view type = f[0].substr(f[0].size() - 3);
        std::optional<double> tod, lat, lng;
        if (type == "RMC" && f.size() >= 10) {
            if (f[2] != "A")
                continue;
            tod = NmeaTimeOfDay(f[1]);
            lat = NmeaDegrees(f[3], f[4], 2);
            lng = NmeaDegrees(f[5], f[6], 3);
            int dd, mm, yy;
            if (Digits(f[9], 0, 2, dd) && Digits(f[9], 2, 2, mm) && Digits(f[9], 4, 2, yy) &&
                f[9].size() == 6 && mm >= 1 && mm <= 12 && dd >= 1 && dd <= 31) {
                // Two-digit years are read as 2000 to 2099, so "010524" is 2024-05-01. The date is
                // kept even when this sentence's position is unreadable, and later GGA sentences,
                // which carry no date, count from it.
                dayStart = double(DaysFromCivil(2000 + yy, unsigned(mm), unsigned(dd))) * 86400.0;
                dayOffset = 0;
            }
        } else if (type == "GGA" && f.size() >= 7) {
            if (f[6].empty() || f[6] == "0")
                continue;
            tod = NmeaTimeOfDay(f[1]);
            lat = NmeaDegrees(f[2], f[3], 2);
            lng = NmeaDegrees(f[4], f[5], 3);
        } else {
            continue;
        }
        if (!tod || !lat || !lng || !ValidPosition(*lat, *lng))
            continue;
        // Only a step back of more than half a day counts as midnight: from 86399 to 1 adds a day
        // and gives 86401, while a small step from 36005 to 36000 adds nothing.
        if (!dayStart && lastTimeOfDay >= 0 && *tod + 43200 < lastTimeOfDay)
            dayOffset += 86400; // past midnight in a log without dates
        lastTimeOfDay = *tod;
        double when = (dayStart ? *dayStart : 0) + dayOffset + *tod;
        // Only the point added last is compared, and the sentence that came first keeps its
        // position.
        if (!track.points.empty() && track.points.back().time == when)
            continue; // RMC and GGA of the same instant
        track.points.push_back({when, *lat, *lng});
    }
    if (track.points.empty()) {
        Fail(error, "no RMC or GGA sentence with a valid fix");
        return std::nullopt;
    }
    std::stable_sort(track.points.begin(), track.points.end(),
                     [](const TrackPoint& a, const TrackPoint& b) { return a.time < b.time; });
    return track;
}

std::optional<LocationTrack> LocationTrack::LoadFile(const std::string& path, std::string* error) {
    FileRead file = ReadWholeFile(path);
    if (!file.ok) {
        Fail(error, path + ": cannot be read");
        return std::nullopt;
    }
    std::string_view body = file.bytes;
    // Trim does not remove these bytes, so a GPX file that kept them would not start with '<' and
    // would go to the NMEA parser.
    if (body.size() >= 3 && (unsigned char)body[0] == 0xEF && (unsigned char)body[1] == 0xBB &&
        (unsigned char)body[2] == 0xBF)
        body.remove_prefix(3); // a UTF-8 byte order mark
    // Parsed untrimmed, so that line numbers in errors are the file's own.
    std::string_view start = Trim(body);
    std::string why;
    auto track =
        !start.empty() && start.front() == '<' ? ParseGpx(body, &why) : ParseNmea(body, &why);
    if (!track)
        Fail(error, path + ": " + why);
    return track;
}

// Finds the first point later than the limit and steps back one. With times 100, 101 and 105, 3
// seconds gives limit 103 and the point at 101. A negative time gives the first point, one past
// the end the last. The pointer refers into `points` and is good only while that vector is
// unchanged.
const TrackPoint* LocationTrack::PointAt(double secondsFromStart) const {
    if (points.empty())
        return nullptr;
    double limit = points.front().time + secondsFromStart;
    auto it = std::upper_bound(points.begin(), points.end(), limit,
                               [](double t, const TrackPoint& p) { return t < p.time; });
    return it == points.begin() ? &points.front() : &*(it - 1);
}

} // namespace plat
