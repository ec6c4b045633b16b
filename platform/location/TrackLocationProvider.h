// A recorded track replayed in real time: the fix is the last point taken at or before the time
// passed since the service was first started, stamped at that moment of the replay. After the
// last point the device stays where the track ended. The replay clock is the installed clock,
// so it does not rewind when the service is stopped and started again.
#pragma once

#include "platform/location/LocationProvider.h"
#include "platform/location/LocationTrack.h"

#include <optional>

namespace plat {

class TrackLocationProvider final : public LocationProvider {
public:
    explicit TrackLocationProvider(LocationTrack track);

    void Start(float desiredAccuracyMetres, float updateDistanceMetres) override;
    void Stop() override;
    LocationStatus Status() override { return status; }
    LocationFix LastFix() override;

private:
    LocationTrack track;
    LocationStatus status = LocationStatus::Stopped;
    std::optional<double> replayStart; // FixTimeNow() at the first start
    LocationFix last;
};

} // namespace plat
