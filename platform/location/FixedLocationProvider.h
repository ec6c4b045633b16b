// A device that stands still: one fix at a set position, stamped when the service starts.
#pragma once

#include "platform/location/LocationProvider.h"

#include <optional>
#include <string_view>

namespace plat {

class FixedLocationProvider final : public LocationProvider {
public:
    FixedLocationProvider(double latitude, double longitude);

    // "LAT,LNG" in degrees ("25.033,121.5654"); empty when it is no such position.
    static std::optional<LocationFix> ParsePosition(std::string_view text);

    void Start(float desiredAccuracyMetres, float updateDistanceMetres) override;
    void Stop() override;
    LocationStatus Status() override { return status; }
    LocationFix LastFix() override { return fix; }

private:
    double latitude;
    double longitude;
    LocationStatus status = LocationStatus::Stopped;
    LocationFix fix;
};

// Seconds since 1970 of the installed clock's "now", the time stamp of fixes.
double FixTimeNow();

} // namespace plat
