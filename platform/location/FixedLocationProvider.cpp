/*
 * Serves one set position as a location source: ParsePosition can turn text into such a position,
 * Start stamps the stored position with the clock's time, and LastFix keeps returning that same
 * fix, also after Stop.
 */
#include "platform/location/FixedLocationProvider.h"

#include "platform/time/Clock.h"

#include <charconv>
#include <cmath>
#include <string>

namespace plat {

namespace {

// The whole text must be one number, so "25.0x" is refused. NaN would pass the limit comparison,
// hence the separate isfinite test.
std::optional<double> ParseDegrees(std::string_view text, double limit) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) ||
        std::fabs(v) > limit)
        return std::nullopt;
    return v;
}

} // namespace

double FixTimeNow() {
    return double(Clock::Current().Now().MicrosSinceEpoch()) / 1e6;
}

FixedLocationProvider::FixedLocationProvider(double lat, double lng)
    : latitude(lat), longitude(lng) {}

std::optional<LocationFix> FixedLocationProvider::ParsePosition(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto lat = ParseDegrees(text.substr(0, comma), 90);
    // A second comma stays in the longitude text and makes it unreadable, so "1,2,3" is refused.
    auto lng = ParseDegrees(text.substr(comma + 1), 180);
    if (!lat || !lng)
        return std::nullopt;
    return LocationFix{*lat, *lng, 0};
}

void FixedLocationProvider::Start(float, float) {
    if (status == LocationStatus::Running)
        return;
    status = LocationStatus::Running;
    // A start while running returns earlier, so the stamp changes only after a stop.
    fix = LocationFix{latitude, longitude, FixTimeNow()};
}

void FixedLocationProvider::Stop() {
    status = LocationStatus::Stopped;
}

} // namespace plat
