#include "platform/location/GpsdLocationProvider.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <cmath>
#include <string>

#include "platform/location/FixedLocationProvider.h"

#ifndef GHOSTLINE_HAVE_GPSD
#define GHOSTLINE_HAVE_GPSD 0
#endif
#if GHOSTLINE_HAVE_GPSD
#include "platform/os/SystemLibrary.h"

#include <gps.h>
#endif

namespace plat {

#if GHOSTLINE_HAVE_GPSD
namespace {

// libgps, opened with dlopen when a provider first starts: a start on a fixed position or a
// track maps none of it nor the fourteen libraries it pulls in (D-Bus, Bluetooth, USB...).
struct GpsLibrary {
    decltype(&gps_open) open = nullptr;
    decltype(&gps_close) close = nullptr;
    decltype(&gps_stream) stream = nullptr;
    decltype(&gps_waiting) waiting = nullptr;
    decltype(&gps_read) read = nullptr;
    decltype(&gps_errstr) errstr = nullptr;
};

// Null when libgps cannot be opened (logged once, on the first start).
const GpsLibrary* Gps() {
    static const GpsLibrary* library = []() -> const GpsLibrary* {
        // The build's own version: gps_data_t's layout changes from one to the next.
        const std::string file = GHOSTLINE_GPS_LIBRARY;
        SystemLibrary so(file);
        static GpsLibrary g;
        so.Resolve("gps_open", g.open);
        so.Resolve("gps_close", g.close);
        so.Resolve("gps_stream", g.stream);
        so.Resolve("gps_waiting", g.waiting);
        so.Resolve("gps_read", g.read);
        so.Resolve("gps_errstr", g.errstr);
        if (!so.Error().empty()) {
            Log::Warning(so.Error() + ": no position from gpsd");
            return nullptr;
        }
        return &g;
    }();
    return library;
}

} // namespace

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
    const GpsLibrary* gps = Gps();
    if (!gps) {
        status = LocationStatus::Failed;
        return;
    }
    connection = std::make_unique<Connection>();
    if (gps->open(host.c_str(), port.c_str(), &connection->data) != 0) {
        Log::Warning("gpsd at " + host + ":" + port + " cannot be reached: " + gps->errstr(errno));
        connection.reset();
        status = LocationStatus::Failed;
        return;
    }
    connection->open = true;
    gps->stream(&connection->data, WATCH_ENABLE | WATCH_JSON, nullptr);
    status = LocationStatus::Initializing;
#else
    Log::Warning("this build has no gpsd support");
    status = LocationStatus::Failed;
#endif
}

void GpsdLocationProvider::Stop() {
#if GHOSTLINE_HAVE_GPSD
    if (connection && connection->open) {
        Gps()->stream(&connection->data, WATCH_DISABLE, nullptr);
        Gps()->close(&connection->data);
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
    const GpsLibrary* gps = Gps(); // open: a connection was made through it
    for (int i = 0; i < 64 && gps->waiting(&d, 0); ++i) {
        if (gps->read(&d, nullptr, 0) < 0) {
            Log::Warning("gpsd closed the connection");
            gps->close(&d);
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
