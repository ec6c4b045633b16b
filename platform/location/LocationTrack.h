// A recorded route: positions with the seconds at which they were taken, read from GPX
// (track, route or way points) or from NMEA 0183 sentences (RMC and GGA).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct TrackPoint {
    double time = 0; // seconds; only differences between points matter
    double latitude = 0;
    double longitude = 0;
};

struct LocationTrack {
    std::vector<TrackPoint> points; // in time order

    // Points without a time stamp follow the previous one by one second.
    static std::optional<LocationTrack> ParseGpx(std::string_view text, std::string* error);
    // Sentences with a bad checksum or without a valid fix are skipped.
    static std::optional<LocationTrack> ParseNmea(std::string_view text, std::string* error);
    // GPX when the text starts with "<", NMEA otherwise; `error` names the file.
    static std::optional<LocationTrack> LoadFile(const std::string& path, std::string* error);

    // The last point taken at or before `secondsFromStart` after the first one.
    const TrackPoint* PointAt(double secondsFromStart) const;
};

// "2024-05-01T10:00:00Z", with optional fractions and a "+hh:mm" offset, as seconds since 1970.
std::optional<double> ParseIsoTime(std::string_view text);

} // namespace plat
