// A real receiver through gpsd: a watch on gpsd's JSON stream, read without blocking whenever
// the status or the fix is asked for. Initializing until the first 2D or 3D fix; failed when
// gpsd cannot be reached or closes the connection.
#pragma once

#include "platform/location/LocationProvider.h"

#include <memory>
#include <string>

namespace plat {

class GpsdLocationProvider final : public LocationProvider {
public:
    explicit GpsdLocationProvider(std::string host = "localhost", std::string port = "2947");
    ~GpsdLocationProvider() override;

    void Start(float desiredAccuracyMetres, float updateDistanceMetres) override;
    void Stop() override;
    LocationStatus Status() override;
    LocationFix LastFix() override;

    // Whether this build can talk to gpsd at all.
    static bool Available();

private:
    void Drain();

    struct Connection;
    std::string host;
    std::string port;
    std::unique_ptr<Connection> connection;
    LocationStatus status = LocationStatus::Stopped;
    LocationFix last;
};

} // namespace plat
