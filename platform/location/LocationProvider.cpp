/*
 * Keeps the process-wide provider in one shared slot that never holds null, so Current can
 * dereference it unchecked.
 */
#include "platform/location/LocationProvider.h"

namespace plat {

namespace {

// Stands in while nothing is installed: a device without any location source.
class NoLocationProvider final : public LocationProvider {
public:
    void Start(float, float) override { started = true; }
    void Stop() override { started = false; }
    LocationStatus Status() override {
        return started ? LocationStatus::Failed : LocationStatus::Stopped;
    }
    LocationFix LastFix() override { return {}; }

private:
    bool started = false;
};

std::shared_ptr<LocationProvider>& Slot() {
    // Built on the first call, so it is ready even for callers that run during static
    // initialisation.
    static std::shared_ptr<LocationProvider> slot = std::make_shared<NoLocationProvider>();
    return slot;
}

} // namespace

LocationProvider& LocationProvider::Current() {
    return *Slot();
}

bool LocationProvider::IsInstalled() {
    // Tells by type, since the slot is filled either way.
    return !dynamic_cast<NoLocationProvider*>(Slot().get());
}

void LocationProvider::Install(std::shared_ptr<LocationProvider> provider) {
    Slot() = provider ? std::move(provider) : std::make_shared<NoLocationProvider>();
}

} // namespace plat
