#include "platform/location/GpsdLocationProvider.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <cmath>

#include "platform/location/FixedLocationProvider.h"

#ifndef GHOSTLINE_HAVE_GPSD
#define GHOSTLINE_HAVE_GPSD 0
#endif
#if GHOSTLINE_HAVE_GPSD
#include <gps.h>
#endif

namespace plat {

#if GHOSTLINE_HAVE_GPSD
struct GpsdLocationProvider::Connection {
    gps_data_t data{};
    bool open = false;
};
#else
struct GpsdLocationProvider::Connection {};
#endif

GpsdLocationProvider::GpsdLocationProvider(std::string h, std::string p)
    : host(std::move(h)), port(std::move(p)) {}

GpsdLocationProvider::~GpsdLocationProvider() {
    Stop();
}

bool GpsdLocationProvider::Available() {
    return GHOSTLINE_HAVE_GPSD != 0;
}

void GpsdLocationProvider::Start(float, float) {
    if (status == LocationStatus::Running || status == LocationStatus::Initializing)
        return;
#if GHOSTLINE_HAVE_GPSD
    connection = std::make_unique<Connection>();
    if (gps_open(host.c_str(), port.c_str(), &connection->data) != 0) {
        Log::Warning("gpsd at " + host + ":" + port + " cannot be reached: " + gps_errstr(errno));
        connection.reset();
        status = LocationStatus::Failed;
        return;
    }
    connection->open = true;
    gps_stream(&connection->data, WATCH_ENABLE | WATCH_JSON, nullptr);
    status = LocationStatus::Initializing;
#else
    Log::Warning("this build has no gpsd support");
    status = LocationStatus::Failed;
#endif
}

void GpsdLocationProvider::Stop() {
#if GHOSTLINE_HAVE_GPSD
    if (connection && connection->open) {
        gps_stream(&connection->data, WATCH_DISABLE, nullptr);
        gps_close(&connection->data);
    }
#endif
    connection.reset();
    status = LocationStatus::Stopped;
}

void GpsdLocationProvider::Drain() {
#if GHOSTLINE_HAVE_GPSD
    if (!connection || !connection->open)
        return;
    gps_data_t& d = connection->data;
    // Bounded, so that a flood of reports cannot hold the frame.
    for (int i = 0; i < 64 && gps_waiting(&d, 0); ++i) {
        if (gps_read(&d, nullptr, 0) < 0) {
            Log::Warning("gpsd closed the connection");
            gps_close(&d);
            connection->open = false;
            status = LocationStatus::Failed;
            return;
        }
        if ((d.set & LATLON_SET) && d.fix.mode >= MODE_2D && std::isfinite(d.fix.latitude) &&
            std::isfinite(d.fix.longitude)) {
            double stamp = double(d.fix.time.tv_sec) + double(d.fix.time.tv_nsec) / 1e9;
            if (stamp <= 0)
                stamp = FixTimeNow(); // a fix without time: stamped on arrival
            last = LocationFix{d.fix.latitude, d.fix.longitude, stamp};
            status = LocationStatus::Running;
        }
    }
#endif
}

LocationStatus GpsdLocationProvider::Status() {
    Drain();
    return status;
}

LocationFix GpsdLocationProvider::LastFix() {
    Drain();
    return last;
}

} // namespace plat
