#include "platform/location/TrackLocationProvider.h"

#include "platform/location/FixedLocationProvider.h"

namespace plat {

TrackLocationProvider::TrackLocationProvider(LocationTrack t) : track(std::move(t)) {}

void TrackLocationProvider::Start(float, float) {
    if (track.points.empty()) {
        status = LocationStatus::Failed;
        return;
    }
    if (!replayStart)
        replayStart = FixTimeNow();
    status = LocationStatus::Running;
}

void TrackLocationProvider::Stop() {
    LastFix(); // the position at the moment of stopping is the one kept
    status = LocationStatus::Stopped;
}

LocationFix TrackLocationProvider::LastFix() {
    // A stopped service keeps answering its last fix.
    if (status != LocationStatus::Running || !replayStart)
        return last;
    double elapsed = FixTimeNow() - *replayStart;
    if (elapsed < 0)
        elapsed = 0; // the clock was set back
    if (const TrackPoint* p = track.PointAt(elapsed))
        last = LocationFix{p->latitude, p->longitude,
                           *replayStart + (p->time - track.points.front().time)};
    return last;
}

} // namespace plat
