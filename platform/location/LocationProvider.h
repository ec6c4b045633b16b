// The device's location service: one provider at a time, installed for the whole process.
//
// A provider is started and stopped by its user and reports a status and the last fix. Status
// and fix are read on the main thread, each read doing whatever small work is due (reading a
// socket, advancing a replayed track), never blocking.
#pragma once

#include <memory>

namespace plat {

enum class LocationStatus { Stopped, Initializing, Running, Failed };

struct LocationFix {
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    double timestamp = 0; // seconds of the fix; 0 when there is none yet
};

class LocationProvider {
public:
    virtual ~LocationProvider() = default;

    // False when the player has turned location off on the device.
    virtual bool IsEnabledByUser() const { return enabledByUser; }
    void SetEnabledByUser(bool on) { enabledByUser = on; }

    // Starts delivering fixes; accuracy and update distance in metres are hints.
    virtual void Start(float desiredAccuracyMetres, float updateDistanceMetres) = 0;
    virtual void Stop() = 0;
    virtual LocationStatus Status() = 0;
    virtual LocationFix LastFix() = 0;

    // The installed provider; a provider that always fails until one is installed.
    static LocationProvider& Current();
    // Installs the process-wide provider (nullptr restores the failing one).
    static void Install(std::shared_ptr<LocationProvider> provider);
    // Whether a provider is installed (the device has some location source).
    static bool IsInstalled();

private:
    bool enabledByUser = true;
};

} // namespace plat
