// The story functions' places and photo tasks on the real services: a loopback backend and
// image-analysis server whose answers each test sets, a location the test moves, the manual
// clock, the phone's gallery and camera answering with files of the test's own, and the
// story's variables, messages and windows recorded.
#pragma once

#include "foundation/ESCacheMgr.h"
#include "platform/image/Image.h"
#include "platform/localization/Localization.h"
#include "platform/location/LocationProvider.h"
#include "platform/time/Clock.h"
#include "services/BackendAPI.h"
#include "services/CloudVisionManager.h"
#include "services/LocationServiceMgr.h"
#include "services/NativeServices.h"
#include "story/FunctionsManager.h"
#include "story/StoryMessages.h"
#include "story/StoryPlaceOperations.h"

#include "tests/services/ServiceTestSupport.h"

#include <cmath>
#include <map>
#include <mutex>

namespace ghostline::test {

// A location service that runs at once, at a position the test sets.
struct MovableProvider : plat::LocationProvider {
    plat::LocationStatus status = plat::LocationStatus::Stopped;
    plat::LocationFix fix{25.0, 121.5, 1000};
    void Start(float, float) override { status = plat::LocationStatus::Running; }
    void Stop() override { status = plat::LocationStatus::Stopped; }
    plat::LocationStatus Status() override { return status; }
    plat::LocationFix LastFix() override { return fix; }
};

// The answer of one route: status and body, or no answer at all until the client gives up.
struct Reply {
    int status = 200;
    std::string body;
    bool hang = false;
};

class StoryPlacesTest : public ServiceFixture {
public:
    // A nearby-search answer with these places, nearest first.
    static std::string
    Places(const std::vector<std::pair<std::string, std::pair<float, float>>>& places);

protected:
    static constexpr double kLat = 25.0, kLng = 121.5;

    LoopbackServer server;
    std::mutex m;
    std::map<std::string, Reply> replies;      // by path
    std::map<std::string, int> requestsByPath; // by path
    std::vector<std::string> requestTargets;   // path and query, in order
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    std::optional<plat::ScopedClock> scopedClock;
    std::shared_ptr<MovableProvider> provider = std::make_shared<MovableProvider>();

    FunctionsManager* story = nullptr;
    std::map<std::string, plat::DynValue> variables;
    std::vector<std::string> messages; // sequencer messages, in order
    std::vector<std::string> windows;  // message keys and plain texts shown
    std::string pictureToGive;         // what the gallery and camera answer ("" cancels)
    int pictureRequests = 0;

    void SetUp() override;
    void TearDown() override;

    void SetReply(const std::string& path, Reply reply) {
        std::lock_guard lock(m);
        replies[path] = std::move(reply);
    }
    int Requests(const std::string& path) {
        std::lock_guard lock(m);
        return requestsByPath[path];
    }
    std::vector<std::string> Targets() {
        std::lock_guard lock(m);
        return requestTargets;
    }
    int Count(const std::string& message) const {
        return int(std::count(messages.begin(), messages.end(), message));
    }
    bool Shown(const std::string& key) const {
        return std::find(windows.begin(), windows.end(), key) != windows.end();
    }
    // Frames until the message has been sent `n` times in all.
    bool WaitFor(const std::string& message, int n = 1) {
        return Pump([&] { return Count(message) >= n; });
    }
    // Frames until no list operation is in flight and the server has answered `requests`.
    bool WaitForRequests(const std::string& path, int requests) {
        return Pump([&] { return Requests(path) >= requests && !story->isUpdatingList; }) &&
               (Frames(3), true);
    }
    // The player at (lat, lng), taken into the latest fix at once.
    void MoveTo(double lat, double lng) {
        provider->fix.latitude = lat;
        provider->fix.longitude = lng;
        provider->fix.timestamp += 1;
        LocationServiceMgr::Instance().UpdateLocInfo();
    }
    // The latitude `metres` north, as the 32-bit float that the location service keeps,
    // rounded away so that the player stands at least that far.
    static double NorthBy(double lat, double metres) {
        const double exact = lat + metres / 1000.0 / LocationServiceMgr::earthRadius * 180.0 / M_PI;
        float f = float(exact);
        if (double(f) < exact)
            f = std::nextafter(f, 90.0f);
        return f;
    }
    // A picture file in the test's folder for the gallery and camera to answer with.
    std::string WritePicture(const std::string& name, const plat::Image& image) {
        std::string path = (dir / name).string();
        EXPECT_TRUE(plat::SaveImageFile(image, path));
        return path;
    }
    ESCacheMgr& Cache() { return ESCacheMgr::Instance(); }
};

} // namespace ghostline::test
