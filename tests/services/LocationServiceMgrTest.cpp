/*
 * Checks how LocationServiceMgr starts the position service, polls it, measures distances and
 * obtains its target. A scripted provider stands in for the receiver, and game time passes only
 * when a test steps the engine, so time-outs and poll intervals are exact to a frame of 0.1 s.
 * Answers arrive through callbacks, where an empty optional means success. The manager is a single
 * shared instance, so tests that run several cases put its state back themselves. The target tests
 * add a loopback HTTP server, whose handler shares its counter and scripted answer with the test
 * under a mutex.
 */
#include "services/LocationServiceMgr.h"

#include "foundation/ESCacheMgr.h"
#include "platform/core/Log.h"
#include "platform/location/LocationProvider.h"
#include "platform/location/TrackLocationProvider.h"
#include "platform/time/Clock.h"
#include "services/BackendAPI.h"

#include "ServiceTestSupport.h"

#include <cmath>
#include <cstring>
#include <mutex>

using namespace ghostline;
using namespace ghostline::test;

namespace {

// A location service whose status the test scripts.
struct FakeProvider : plat::LocationProvider {
    // Start copies this into status, so a test chooses how a start turns out. Changing status
    // later plays a receiver that comes up or fails afterwards.
    plat::LocationStatus afterStart = plat::LocationStatus::Running;
    plat::LocationStatus status = plat::LocationStatus::Stopped;
    // The manager takes a fix by its timestamp, so a test that wants a new position noticed must
    // raise the third value as well.
    plat::LocationFix fix{25.0339, 121.5645, 1000};
    int starts = 0;
    int stops = 0;
    float accuracy = 0, distance = 0;

    void Start(float a, float d) override {
        ++starts;
        accuracy = a;
        distance = d;
        status = afterStart;
    }
    void Stop() override {
        ++stops;
        status = plat::LocationStatus::Stopped;
    }
    plat::LocationStatus Status() override { return status; }
    plat::LocationFix LastFix() override { return fix; }
};

// Collects the answers in order of arrival. The callback holds the address of this object, so it
// must stay alive and in place until the pending call has been answered or cancelled.
struct Answers {
    std::vector<std::optional<std::string>> errors;
    LocationServiceMgr::ErrorCallback Callback() {
        return [this](const std::optional<std::string>& e) { errors.push_back(e); };
    }
};

class LocationTest : public ServiceFixture {
protected:
    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
    LocationServiceMgr* mgr = nullptr;

    // The base fixture comes first, and the fake is installed before the manager is fetched or
    // used. TearDown takes the fake out again before the base fixture is taken down.
    void SetUp() override {
        ServiceFixture::SetUp();
        plat::LocationProvider::Install(provider);
        mgr = &LocationServiceMgr::Instance();
    }
    void TearDown() override {
        plat::LocationProvider::Install(nullptr);
        ServiceFixture::TearDown();
    }
    // Game seconds in frames of 0.1 s.
    void Seconds(double s) {
        // Rounded and not cut, since a product such as s * 10 may land just below a whole number
        // and would lose a frame.
        for (int i = 0, n = int(std::lround(s * 10)); i < n; ++i)
            engine.Step(0.1);
    }
};

} // namespace

TEST_F(LocationTest, EnableReportsEachStartUpFailure) {
    // The starts column tells the failures apart: a service turned off by the user is refused
    // without touching the provider, while the other two begin a start that goes wrong. A
    // failsAfter of 0 means the answer comes inside EnableService, before any frame is stepped.
    struct Case {
        const char* name;
        bool turnedOff;
        plat::LocationStatus afterStart;
        double failsAfter; // seconds until the answer
        const char* error;
        int starts;
    } cases[] = {
        {"turned off", true, plat::LocationStatus::Running, 0, "位置查詢服務未被啟動", 0},
        {"no first fix", false, plat::LocationStatus::Initializing, 20, "位置服務初始化超時", 1},
        {"failed", false, plat::LocationStatus::Failed, 0, "位置服務啟動失敗", 1},
    };
    for (const Case& c : cases) {
        // Provider and manager carry over from case to case, so their status, counter and message
        // are put back first. A leftover errorMsg could hide one that was not set.
        provider->status = plat::LocationStatus::Stopped;
        provider->starts = 0;
        provider->SetEnabledByUser(!c.turnedOff);
        provider->afterStart = c.afterStart;
        mgr->errorMsg.reset();
        Answers a;
        mgr->EnableService(a.Callback());
        // For the 20 s time-out this looks at 19.5 s, when nothing may have been answered, and
        // again at 20.5 s, when the answer must be there.
        if (c.failsAfter > 0) {
            Seconds(c.failsAfter - 0.5);
            EXPECT_TRUE(a.errors.empty()) << c.name << ": answered before " << c.failsAfter;
            Seconds(1);
        }
        ASSERT_EQ(a.errors.size(), 1u) << c.name;
        EXPECT_EQ(a.errors[0], c.error) << c.name;
        EXPECT_EQ(mgr->errorMsg, c.error) << c.name;
        EXPECT_EQ(provider->starts, c.starts) << c.name;
        EXPECT_FALSE(mgr->isServiceUsable());
        EXPECT_FALSE(engine.Routines().IsTagRunning(LocationServiceMgr::PollRoutineTag));
    }
}

TEST_F(LocationTest, EnableWaitsForTheFirstFixThenPollsEveryFiveSeconds) {
    provider->afterStart = plat::LocationStatus::Initializing;
    Answers a;
    mgr->EnableService(a.Callback());
    EXPECT_EQ(provider->accuracy, 10);
    EXPECT_EQ(provider->distance, 10);
    Seconds(2.5);
    EXPECT_TRUE(a.errors.empty());
    // The receiver comes up at 2.5 s, and the manager has to notice within the next second.
    provider->status = plat::LocationStatus::Running;
    Seconds(1);
    ASSERT_EQ(a.errors.size(), 1u);
    EXPECT_EQ(a.errors[0], std::nullopt);
    EXPECT_TRUE(mgr->isServiceUsable());
    EXPECT_TRUE(engine.Routines().IsTagRunning(LocationServiceMgr::PollRoutineTag));
    // The first fix is read as part of the start, without waiting for a poll. Coordinates are kept
    // as float, hence the f on the expected latitude.
    EXPECT_EQ(mgr->latestData.timestamp, 1000);
    EXPECT_EQ(mgr->latestData.latitude, 25.0339f);

    // A newer fix is read at the next poll, not before.
    provider->fix = {25.5, 121.0, 1001};
    Seconds(4);
    EXPECT_EQ(mgr->latestData.timestamp, 1000);
    Seconds(1.5);
    EXPECT_EQ(mgr->latestData.timestamp, 1001);
    EXPECT_EQ(mgr->latestData.latitude, 25.5f);

    // Enabling a running service answers at once.
    mgr->EnableService(a.Callback());
    EXPECT_EQ(a.errors.size(), 2u);
}

TEST_F(LocationTest, CallsMadeDuringStartUpAreAnsweredInTurn) {
    provider->afterStart = plat::LocationStatus::Initializing;
    std::vector<std::string> order;
    // Both calls are made while the provider is still initialising. One start must serve the two
    // of them, with the answers in calling order.
    mgr->EnableService(
        [&](const std::optional<std::string>& e) { order.push_back(e ? "first:" + *e : "first"); });
    mgr->EnableService([&](const std::optional<std::string>& e) {
        order.push_back(e ? "second:" + *e : "second");
    });
    Seconds(3);
    EXPECT_TRUE(order.empty());
    provider->status = plat::LocationStatus::Running;
    Seconds(2);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(provider->starts, 1);
}

TEST_F(LocationTest, ChecksDuringASlowStartJoinItInsteadOfQueueingAttempts) {
    // A receiver without a fix, checked every 3 s for 93 s as the Lua conditions do.
    provider->afterStart = plat::LocationStatus::Initializing;
    Answers a;
    // The 32 checks fall at 0, 3 and so on up to 93 s. A start begun at 0 gives up at 20 s, so the
    // check at 21 s begins the next. Each of the first four starts thus answers 7 checks, 28 in
    // all, and the one at 84 s answers the last 4, giving up at 104 s, within the 20 s added after
    // the loop.
    for (int i = 0; i < 32; ++i) {
        mgr->EnableService(a.Callback());
        Seconds(3);
    }
    Seconds(20); // the last start-up under way gives up
    // Start-ups at 0, 21, 42, 63 and 84 s; every other check waited for the one running.
    EXPECT_EQ(provider->starts, 5);
    ASSERT_EQ(a.errors.size(), 32u);
    for (const auto& e : a.errors)
        EXPECT_EQ(e, LocationServiceMgr::InitTimeoutError);
    // Nothing is left queued once the checks have stopped.
    Seconds(120);
    EXPECT_EQ(provider->starts, 5);
    EXPECT_EQ(a.errors.size(), 32u);
}

TEST_F(LocationTest, AnAnswerThatEnablesAgainStartsAFreshStartUp) {
    provider->SetEnabledByUser(false);
    int answers = 0;
    // The first call fails at once, and its callback enables the service again from inside that
    // answer. The failed attempt must be over before it is answered, or the second call would join
    // an attempt that has nothing more to report. No frame is stepped, so both answers come within
    // the outer call.
    mgr->EnableService([&](const std::optional<std::string>&) {
        ++answers;
        provider->SetEnabledByUser(true);
        mgr->EnableService([&](const std::optional<std::string>& e) {
            ++answers;
            EXPECT_EQ(e, std::nullopt);
        });
    });
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(mgr->isServiceUsable());
}

TEST_F(LocationTest, AFixAfterTheTimeOutIsNotTakenForAUsableService) {
    provider->afterStart = plat::LocationStatus::Initializing;
    Answers a;
    mgr->EnableService(a.Callback());
    Seconds(21);
    ASSERT_EQ(a.errors,
              std::vector<std::optional<std::string>>{LocationServiceMgr::InitTimeoutError});
    // The timed-out start is stopped: nothing runs behind the error.
    EXPECT_EQ(provider->stops, 1);
    // A receiver that comes up late anyway is not used until something starts the service.
    provider->status = plat::LocationStatus::Running;
    provider->fix = {25.0339, 121.5645, 2000};
    Seconds(10);
    EXPECT_FALSE(mgr->isServiceUsable());
    // A timestamp of -1 means no fix has been read, so the late one went unnoticed for the 10 s.
    EXPECT_EQ(mgr->latestData.timestamp, -1);
    // The target is exactly where the receiver stands, so the false below comes from the service
    // not running when asked, and not from the distance.
    mgr->targetLoc = {1, 25.0339f, 121.5645f};
    EXPECT_FALSE(mgr->isCloseToTargetLoc()); // starts it: the fix is read and polled
    EXPECT_TRUE(mgr->isServiceUsable());
    EXPECT_EQ(mgr->latestData.timestamp, 2000);
    EXPECT_TRUE(mgr->isCloseToTargetLoc());
    provider->fix = {25.5, 121.0, 2001};
    Seconds(5.5);
    EXPECT_EQ(mgr->latestData.timestamp, 2001);
}

TEST_F(LocationTest, AFixWithAnEqualTimestampChangesNothing) {
    mgr->EnableService(nullptr);
    ASSERT_EQ(mgr->latestData.timestamp, 1000);
    // The position differs but the stamp does not, so a comparison by position would wrongly take
    // it. Stamps must be strictly newer, and half a second is enough: 1000.5 is accepted.
    provider->fix = {10, 20, 1000};
    EXPECT_FALSE(mgr->UpdateLocInfo());
    EXPECT_EQ(mgr->latestData.latitude, 25.0339f);
    EXPECT_EQ(mgr->latestData.longitude, 121.5645f);
    provider->fix = {10, 20, 999}; // older still
    EXPECT_FALSE(mgr->UpdateLocInfo());
    provider->fix = {10, 20, 1000.5};
    EXPECT_TRUE(mgr->UpdateLocInfo());
    EXPECT_EQ(mgr->latestData.latitude, 10.0f);
}

TEST_F(LocationTest, PauseStopsTheServiceAndResumeDoesNotRestartIt) {
    mgr->EnableService(nullptr);
    ASSERT_TRUE(mgr->isServiceUsable());
    // Pausing stops the provider and ends the polling. Unpausing leaves both as they are, so the
    // service stays unusable until something enables it again, and starts remains 1.
    engine.SetPaused(true);
    EXPECT_FALSE(mgr->isServiceUsable());
    EXPECT_EQ(provider->stops, 1);
    EXPECT_FALSE(engine.Routines().IsTagRunning(LocationServiceMgr::PollRoutineTag));
    engine.SetPaused(false);
    Seconds(10);
    EXPECT_FALSE(mgr->isServiceUsable());
    EXPECT_EQ(provider->starts, 1);
    // The last fix survives the stop.
    EXPECT_EQ(mgr->latestData.timestamp, 1000);
}

TEST_F(LocationTest, DisableCancelsAPendingEnableWithoutAnswer) {
    provider->afterStart = plat::LocationStatus::Initializing;
    Answers a;
    mgr->EnableService(a.Callback());
    Seconds(2);
    mgr->DisableService();
    // Together with the 2 s before, this runs well past the 20 s time-out, so a start-up wait
    // still alive after DisableService would have answered by now.
    Seconds(30);
    EXPECT_TRUE(a.errors.empty());
    EXPECT_EQ(provider->status, plat::LocationStatus::Stopped);
}

TEST_F(LocationTest, DistancesInKilometres) {
    // Equal points must give exactly 0, hence the tolerance of 0. Opposite points are the extreme
    // for the formula, and a NaN there would fail the comparison whatever the tolerance. The last
    // row is close to the 0.1 km limit: 0.0009 degrees times 111.195 km is about 0.1001.
    struct Case {
        float lat1, lon1, lat2, lon2;
        float km;
        float tolerance;
    } cases[] = {
        {25.0f, 121.5f, 25.0f, 121.5f, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 0.0f, 111.19493f, 0.01f},  // 6371 km * pi / 180
        {0.0f, 0.0f, 0.0f, 180.0f, 20015.086f, 1.0f}, // half the circumference, no NaN
        {25.0f, 121.5f, 25.0009f, 121.5f, 0.10008f, 0.0005f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LocationServiceMgr::GetDistance(c.lat1, c.lon1, c.lat2, c.lon2), c.km,
                    c.tolerance);
}

TEST_F(LocationTest, ExactlyOneHundredMetresIsNotCloseToTheTarget) {
    mgr->EnableService(nullptr);
    mgr->targetLoc = {1, 0.0f, 0.0f};
    // Near the origin floats are fine enough to walk the latitude bit by bit to where the
    // distance is 0.1 km to the last bit.
    float lat = 0.00089f;
    float d = 0;
    for (int i = 0; i < 1000000; ++i, lat = std::nextafter(lat, 1.0f)) {
        // One step moves the distance by about 6.5e-9 km, less than the 7.5e-9 km between
        // neighbouring floats near 0.1, so the walk can be expected to land on 0.1f and not jump
        // over it. The assertion after the loop makes sure.
        d = LocationServiceMgr::GetDistance(0.0f, 0.0f, lat, 0.0f);
        if (d >= 0.1f)
            break;
    }
    ASSERT_EQ(d, 0.1f) << "no latitude gives exactly 0.1 km";
    // The fix holds doubles, which represent a float exactly, so the latitude found above reaches
    // latestData unchanged.
    provider->fix = {lat, 0, 2000};
    ASSERT_TRUE(mgr->UpdateLocInfo());
    EXPECT_FALSE(mgr->isCloseToTargetLoc());
    // One float lower was the step before the walk stopped, so its distance is below 0.1f. This
    // pins the limit as strictly less than.
    provider->fix = {std::nextafter(lat, 0.0f), 0, 2001};
    ASSERT_TRUE(mgr->UpdateLocInfo());
    EXPECT_LT(LocationServiceMgr::GetDistance(0, 0, mgr->latestData.latitude, 0), 0.1f);
    EXPECT_TRUE(mgr->isCloseToTargetLoc());
}

TEST_F(LocationTest, ProximityAndGatedCallsStartTheServiceAndShowItsError) {
    provider->SetEnabledByUser(false);
    EXPECT_FALSE(mgr->isCloseToTargetLoc());
    EXPECT_EQ(shownErrors, std::vector<ServiceErrorKind>{ServiceErrorKind::Location});

    int ran = 0;
    // The callback is dropped when the service cannot start, not kept for later: after the next
    // successful call ran is 1, where a kept callback would have made it 2.
    mgr->CallWithLocation([&](const LocInfo&) { ++ran; });
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(shownErrors.size(), 2u);

    provider->SetEnabledByUser(true);
    LocInfo seen;
    mgr->CallWithLocation([&](const LocInfo& l) {
        ++ran;
        seen = l;
    });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(seen.latitude, 25.0339f);
    mgr->CallWithLocation([&](const LocInfo&) { ++ran; }); // running: at once
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(shownErrors.size(), 2u);
}

TEST_F(LocationTest, AReplayedTrackCrossesTheGamesThresholds) {
    // Two times run side by side here: the track replays by this clock, while the manager polls by
    // the engine's frames. Both have to move by the same amount.
    auto clock = std::make_shared<plat::ManualClock>();
    plat::ScopedClock scoped(clock);
    // Northwards along a meridian towards the target at 25.0 N: 0.278, 0.167, 0.0945 and
    // 0.0556 km away, ten seconds apart.
    const char* gpx = R"(<?xml version="1.0"?>
<gpx version="1.1"><trk><trkseg>
  <trkpt lat="24.9975" lon="121.5"><time>2026-12-24T12:00:00Z</time></trkpt>
  <trkpt lat="24.9985" lon="121.5"><time>2026-12-24T12:00:10Z</time></trkpt>
  <trkpt lat="24.99915" lon="121.5"><time>2026-12-24T12:00:20Z</time></trkpt>
  <trkpt lat="24.9995" lon="121.5"><time>2026-12-24T12:00:30Z</time></trkpt>
</trkseg></trk></gpx>)";
    std::string error;
    auto track = plat::LocationTrack::ParseGpx(gpx, &error);
    ASSERT_TRUE(track) << error;
    // Takes the place of the scripted provider that SetUp installed, before the manager starts
    // anything.
    plat::LocationProvider::Install(std::make_shared<plat::TrackLocationProvider>(*track));
    mgr->targetLoc = {1, 25.0f, 121.5f};
    mgr->EnableService(nullptr);
    ASSERT_TRUE(mgr->isServiceUsable());

    struct Seen {
        double at;
        float km;
    };
    std::vector<Seen> polls;
    // Differs from the stamp of the first fix, so the position read by EnableService is recorded
    // at frame 0.
    double lastStamp = -1;
    for (int frame = 0; frame < 400; ++frame) { // 40 s in frames of 0.1 s
        // Looks before time moves, so a change is booked under the seconds already stepped. Polls
        // that bring no new point, such as those at 5 and 15 s, leave the stamp alone and add
        // nothing.
        if (mgr->latestData.timestamp != lastStamp) {
            lastStamp = mgr->latestData.timestamp;
            polls.push_back(
                {frame / 10.0, LocationServiceMgr::GetDistance(
                                   mgr->targetLoc.latitude, mgr->targetLoc.longitude,
                                   mgr->latestData.latitude, mgr->latestData.longitude)});
        }
        // The clock goes first, so a poll in this frame already sees the track at the new time.
        // The other way round, a point due at 10 s could be missed by the poll at 10 s and show at
        // 15.
        clock->Advance(0.1);
        engine.Step(0.1);
    }
    // A new point shows at the first poll (every 5 s) after it was reached.
    ASSERT_EQ(polls.size(), 4u);
    // The tolerance of 0.15 s allows for one frame of 0.1 s either way.
    const double at[] = {0, 10, 20, 30};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(polls[i].at, at[i], 0.15) << i;
    EXPECT_GT(polls[0].km, 0.2f);  // no school yet
    EXPECT_LT(polls[1].km, 0.2f);  // at the school
    EXPECT_GE(polls[1].km, 0.1f);  // but not at the target
    EXPECT_LT(polls[2].km, 0.1f);  // at the black-screen target
    EXPECT_GE(polls[2].km, 0.06f); // not yet isCloseToLoc
    EXPECT_LT(polls[3].km, 0.06f); // isCloseToLoc
    EXPECT_TRUE(mgr->isCloseToTargetLoc());
}

namespace {

class TargetTest : public LocationTest {
protected:
    LoopbackServer server;
    // The request handler runs on the server's thread, so the counter, the answer and the status
    // are touched under this lock once the server is running.
    std::mutex m;
    int storeRequests = 0;
    std::string answer = R"({"lat":25.1,"lng":121.6,"name":"便利商店"})";
    int status = 200;

    void SetUp() override {
        LocationTest::SetUp();
        // The route is registered before the server starts, and the backend's address is taken
        // from the running server.
        server.server.Get("/store", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m);
            ++storeRequests;
            res.status = status;
            res.set_content(answer, "application/json");
        });
        server.Start();
        BackendAPI& api = BackendAPI::Instance();
        api.backendConfig.serverDomain = server.Url("");
        api.backendConfig.searchNearestStoreRoute = "/store?lat={0}&lng={1}";
        // The fake is Running at once, so every test here begins with a current position of
        // 25.0339, 121.5645.
        mgr->EnableService(nullptr);
    }
    int Requests() {
        std::lock_guard lock(m);
        return storeRequests;
    }
    // Steps until the answer is in, so the callback's hold on the local Answers is no longer
    // needed when the function returns.
    Answers SetTarget(bool forceReset) {
        Answers a;
        mgr->SetTargetLocation(a.Callback(), forceReset);
        Pump([&] { return !a.errors.empty(); });
        return a;
    }
    ESCacheMgr& Cache() { return ESCacheMgr::Instance(); }
};

} // namespace

TEST_F(TargetTest, AStoredTargetIsUsedWithoutAskingTheBackend) {
    // The stored form is "latitude,longitude" as one text, the same that a backend answer leaves
    // behind.
    Cache().Save(LocationServiceMgr::BlackScreenTargetInfoKey, std::string("25.05,121.55"));
    Answers a = SetTarget(false);
    ASSERT_EQ(a.errors, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(Requests(), 0);
    // 1 marks a target that is set and -1 one that is not; it is not a time.
    EXPECT_EQ(mgr->TargetLoc().timestamp, 1);
    EXPECT_EQ(mgr->TargetLoc().latitude, 25.05f);
    EXPECT_EQ(mgr->TargetLoc().longitude, 121.55f);
    // Once set in memory, not even the cache is read again.
    Cache().DeleteKey(LocationServiceMgr::BlackScreenTargetInfoKey);
    // With the key gone, a second look at the cache would find nothing and go to the backend, so
    // the count of 0 below shows that the target in memory was enough.
    EXPECT_EQ(SetTarget(false).errors.size(), 1u);
    EXPECT_EQ(Requests(), 0);
}

TEST_F(TargetTest, ForceResetAlwaysAsksAndOverwritesTheKey) {
    Cache().Save(LocationServiceMgr::BlackScreenTargetInfoKey, std::string("25.05,121.55"));
    Answers a = SetTarget(true);
    ASSERT_EQ(a.errors, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(Requests(), 1);
    // The values are the server's and not the stored 25.05, 121.55, so the old key was not
    // consulted.
    EXPECT_EQ(mgr->TargetLoc().latitude, 25.1f);
    EXPECT_EQ(Cache().Load<std::string>(LocationServiceMgr::BlackScreenTargetInfoKey),
              "25.1,121.6");
    // Clears the target in memory and in the cache together; with just one of them cleared, a
    // later call without forceReset would find the other.
    mgr->ResetTargetLoc();
    EXPECT_EQ(mgr->TargetLoc().timestamp, -1);
    EXPECT_FALSE(Cache().KeyExists(LocationServiceMgr::BlackScreenTargetInfoKey));
}

TEST_F(TargetTest, FailedOrUnreadableAnswersLeaveTheTargetUnset) {
    // Numbers sent as text are refused, not converted, and null counts as missing. A name may be
    // absent, but if present it must be text.
    struct Case {
        int status;
        std::string body;
        std::string error; // the whole text, or its start for a parser's own words
    } cases[] = {
        {404, "{}", "server error:HTTP/1.1 404 Not Found"},
        {200, "{}", "server error:lat is missing"},
        {200, R"({"lat":"25.1","lng":"121.6"})", R"(server error:lat is "25.1", not a number)"},
        {200, R"({"lat":25.1})", "server error:lng is missing"},
        {200, R"({"lat":25.1,"lng":null})", "server error:lng is missing"},
        {200, R"({"lat":95,"lng":121.6})", "server error:lat is 95, outside -90 to 90"},
        {200, R"({"lat":25.1,"lng":121.6,"name":7})", "server error:name is 7, not a text"},
        {200, "[]", "server error:the answer is [], not a JSON object"},
        {200, "not json", "server error:the answer is no JSON ("},
    };
    for (const Case& c : cases) {
        {
            // The lock is confined to this block. Held during SetTarget, it would block the
            // handler, which takes the same mutex, and the answer waited for would not come.
            std::lock_guard lock(m);
            status = c.status;
            answer = c.body;
        }
        plat::LogCapture log;
        Answers a = SetTarget(false);
        ASSERT_EQ(a.errors.size(), 1u);
        ASSERT_TRUE(a.errors[0]) << c.body;
        EXPECT_EQ(a.errors[0]->substr(0, c.error.size()), c.error) << c.body;
        // This matters for the next case too: a target left set would be used from memory, and the
        // server's next answer would not be asked for.
        EXPECT_EQ(mgr->TargetLoc().timestamp, -1) << c.body;
        EXPECT_FALSE(Cache().KeyExists(LocationServiceMgr::BlackScreenTargetInfoKey)) << c.body;
        // The log carries the reason without the "server error:" prefix, so that is cut off before
        // searching.
        if (c.status == 200) { // what was wrong is in the log too
            EXPECT_TRUE(log.Contains(c.error.substr(std::strlen("server error:")))) << c.body;
        }
    }
}

TEST_F(TargetTest, ADamagedStoredTargetIsAskedForAgain) {
    plat::LogCapture log;
    // Text that is not a position counts as no stored target, not as a failure. The caller gets a
    // normal success after one request, and the damaged value is overwritten.
    Cache().Save(LocationServiceMgr::BlackScreenTargetInfoKey, std::string("somewhere"));
    Answers a = SetTarget(false);
    ASSERT_EQ(a.errors, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(Requests(), 1);
    EXPECT_TRUE(log.Contains("blackScreenTargetInfo holds no position"));
    EXPECT_EQ(Cache().Load<std::string>(LocationServiceMgr::BlackScreenTargetInfoKey),
              "25.1,121.6");
}
