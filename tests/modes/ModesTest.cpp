// Black-screen and hunted modes end to end: the scene headless on the manual clock, the
// player's position from a fixed point or a replayed track, the target from the save or from
// a loopback backend.
#include "ModesHarness.h"

#include "foundation/ESCacheMgr.h"
#include "foundation/LatLng.h"
#include "platform/location/FixedLocationProvider.h"
#include "platform/location/TrackLocationProvider.h"
#include "services/BackendAPI.h"
#include "services/LocationServiceMgr.h"
#include "story/FunctionsManager.h"
#include "story/MultiOutputTimer.h"

#include "tests/net/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

using namespace ghostline;
using namespace ghostline::testing;

namespace {

// Latitude first, then longitude, in degrees. The countdown test expects a newly drawn target to
// be saved in the same form, as "25.2,121.7".
constexpr const char* kTarget = "25,121.5"; // the stored nearest store

// Installs a location provider for the enclosing block and puts null back at its end, so the next
// test does not inherit this player position. The tests declare it before the harness; locals are
// destroyed in reverse order, so the game quits while its provider is still installed.
struct ScopedProvider {
    explicit ScopedProvider(std::shared_ptr<plat::LocationProvider> p) {
        plat::LocationProvider::Install(std::move(p));
    }
    ~ScopedProvider() { plat::LocationProvider::Install(nullptr); }
};

std::shared_ptr<plat::LocationProvider> StandingAt(double lat, double lng) {
    return std::make_shared<plat::FixedLocationProvider>(lat, lng);
}

// Call it once the harness is built, because the save cache belongs to the running game, and
// before a mode is switched on: with a target in the save the mode starts without asking the
// backend.
void StoreTarget() {
    ESCacheMgr::Instance().Save(LocationServiceMgr::BlackScreenTargetInfoKey, std::string(kTarget));
}

// What the phone was told to show.
struct Screen {
    // Each list keeps the values in the order the events came, so {true, false} means switched on
    // once and off once, with no repeats between.
    std::vector<bool> glitch, background, countdown;
    std::vector<bool> targetPins; // hunted or not, per pin set
    int pinsRemoved = 0;
    // The handlers capture this, so a Screen must not be copied or moved once it is built. It sees
    // just the events raised after that, which is why the tests build it before they switch a mode
    // on.
    explicit Screen(FunctionsManager& story) {
        story.modeEvents.glitchChanged.Subscribe([this](bool on) { glitch.push_back(on); });
        story.modeEvents.backgroundChanged.Subscribe([this](bool on) { background.push_back(on); });
        story.modeEvents.countdownShown.Subscribe([this](bool on) { countdown.push_back(on); });
        story.modeEvents.targetShown.Subscribe(
            [this](const LocInfo&, const LocInfo&, bool hunted) { targetPins.push_back(hunted); });
        story.modeEvents.targetRemoved.Subscribe([this] { ++pinsRemoved; });
    }
};

// Equality with the boolean true, so a false answer also covers a variable that holds something
// other than a boolean.
bool IsTrue(const plat::DynValue& v) {
    return v == plat::DynValue(true);
}

} // namespace

// One degree of latitude is about 111.2 km, so 0.0025 degrees short of the target is 0.278 km and
// 0.00085 degrees is 0.0945 km. The mode has to survive 0.167 km and end at 0.0945 km, which
// places the closing distance between those two.
TEST(BlackScreenMode, EndsWhenARecordedTrackWalksIntoTheTarget) {
    // Northwards along the target's meridian, ten seconds apart: 0.278, 0.167, 0.0945 and
    // 0.0556 km from it.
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
    ScopedProvider provider(std::make_shared<plat::TrackLocationProvider>(*track));
    ModesHarness h;
    Screen screen(h.Story());
    StoreTarget();
    int done = 0;
    h.Story().SetBlackScreenMode(true, [&] { ++done; });
    // Switching the mode on does not finish at once: the location service comes up during a frame,
    // and the callback waits for it.
    h.Frame();
    ASSERT_EQ(done, 1) << "set up with the stored target";
    EXPECT_EQ(screen.glitch, std::vector<bool>{true});
    EXPECT_EQ(screen.background, std::vector<bool>{true});
    EXPECT_EQ(screen.targetPins, std::vector<bool>{false});
    EXPECT_TRUE(IsTrue(h.Variable("hasBeenBlackScreen")));

    // The watch looks every 3 s; the fix of the 20 s point reaches it at the poll after it
    // (every 5 s), so the mode ends between 20 and 27 s.
    h.Run(19.5);
    // The clock stands at 19.6 s, the first frame included, so the 20 s point has not been reached
    // and the 10 s point is the newest one.
    EXPECT_TRUE(IsTrue(h.Variable("isBlackScreen"))) << "still 0.167 km away";
    // This takes the clock to 27.6 s, just past the latest expected end and still before the
    // track's last point at 30 s, so it is the 0.0945 km point that ends the mode.
    h.Run(8);
    EXPECT_FALSE(IsTrue(h.Variable("isBlackScreen")));
    EXPECT_TRUE(IsTrue(h.Variable("eyeOpen")));
    EXPECT_EQ(screen.glitch, (std::vector<bool>{true, false}));
    EXPECT_EQ(screen.background, (std::vector<bool>{true, false}));
    EXPECT_EQ(screen.pinsRemoved, 1);
    // A target left in the save would be taken up again by the next mode, so ending the mode has
    // to remove it.
    EXPECT_FALSE(ESCacheMgr::Instance().KeyExists(LocationServiceMgr::BlackScreenTargetInfoKey));
    EXPECT_FALSE(
        h.Engine().Routines().IsTagRunning(FunctionsManager::CheckIsCloseToTargetRoutineTag));
}

// The distance is zero from the start, so the time of the ending depends on the watch alone. The
// flag is still on at 2.9 s and off at 3.1 s, which shows that the watch waits one interval before
// its first look.
TEST(BlackScreenMode, TheWatchLooksFirstAfterThreeSeconds) {
    ScopedProvider provider(StandingAt(25, 121.5)); // on the target already
    ModesHarness h;
    StoreTarget();
    h.Story().SetBlackScreenMode(true);
    h.Run(2.9);
    EXPECT_TRUE(IsTrue(h.Variable("isBlackScreen")));
    h.Run(0.2);
    EXPECT_FALSE(IsTrue(h.Variable("isBlackScreen")));
}

TEST(BlackScreenMode, NoLocationLeavesTheFlagOnAndNeverCallsBack) {
    ModesHarness h; // the failing provider: location is unavailable
    Screen screen(h.Story());
    StoreTarget();
    int done = 0;
    h.Story().SetBlackScreenMode(true, [&] { ++done; });
    // Running 5 s past the timeout means that the zero below is the outcome after the failure, not
    // a callback that is still to come.
    h.Run(25); // the location start-up times out after 20 s
    EXPECT_EQ(done, 0);
    // The flag is set before the location is known, so it stays on although the set-up behind it
    // never finished.
    EXPECT_TRUE(IsTrue(h.Variable("isBlackScreen")));
    EXPECT_TRUE(screen.glitch.empty()) << "no warning without a position";
}

// The player stands on the target, so the same 3 s watch that ends black-screen mode ends hunted
// mode too, long before the five minutes are over.
TEST(HuntedMode, ReachingTheTargetInTimeEndsBothModes) {
    ScopedProvider provider(StandingAt(25, 121.5));
    ModesHarness h;
    Screen screen(h.Story());
    StoreTarget();
    h.Story().SetHuntedMode(true);
    h.Frame();
    EXPECT_EQ(h.warnings, std::vector<bool>{true});
    EXPECT_EQ(screen.countdown, std::vector<bool>{true});
    EXPECT_EQ(screen.targetPins, std::vector<bool>{true}) << "the hunted-mode pin";
    // The static text holds the full time at the start, 300 s written as 05:00.
    EXPECT_EQ(h.Story().HuntedModeTimer().StaticText(), "05:00");
    // With the frame above this makes 3.2 s, enough for the first look of the watch.
    h.Run(3.1);
    EXPECT_EQ(screen.countdown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(h.Story().isHuntedMode());
    EXPECT_FALSE(IsTrue(h.Variable("isBlackScreen")));
    EXPECT_FALSE(h.Story().HuntedModeTimer().IsCounting());
}

TEST(HuntedMode, TheCountdownRunningOutDrawsANewTargetForPlainBlackScreenMode) {
    LoopbackServer backend;
    // Atomic because the handler counts on the server's thread while the test reads the value on
    // its own.
    std::atomic<int> storeRequests = 0;
    backend.server.Get("/store", [&](const httplib::Request&, httplib::Response& res) {
        ++storeRequests;
        res.set_content(R"({"lat":25.2,"lng":121.7,"name":"便利商店"})", "application/json");
    });
    backend.Start();
    ScopedProvider provider(StandingAt(25.1, 121.5)); // 11 km from the first target
    ModesHarness h;
    BackendAPI& api = BackendAPI::Instance();
    api.backendConfig.serverDomain = backend.Url("");
    // The placeholders take the latitude and the longitude of the search, in that order.
    api.backendConfig.searchNearestStoreRoute = "/store?lat={0}&lng={1}";
    Screen screen(h.Story());
    StoreTarget();
    h.Story().SetHuntedMode(true);
    h.Frame();
    ASSERT_TRUE(h.Story().HuntedModeTimer().IsCounting());
    // Half-second frames keep the number of steps low over five minutes of game time. With the
    // first frame 120.1 s are gone and 179.9 s are left, which truncates to 02:59.
    h.Run(120, 0.5);
    // Updated once a second, so at most a second behind.
    EXPECT_THAT(h.Story().HuntedModeTimer().DynamicText(), ::testing::AnyOf("03:00", "02:59"));
    // Now 299.1 s have passed, so the hunt must still be on.
    h.Run(179, 0.5);
    EXPECT_TRUE(h.Story().isHuntedMode()) << "one second is left";
    EXPECT_EQ(storeRequests, 0) << "the stored target needs no backend";

    // At 300.6 s the countdown of 300 s is over, while the player is still 11 km away.
    h.Run(1.5, 0.5);
    EXPECT_FALSE(h.Story().isHuntedMode());
    EXPECT_EQ(screen.countdown, (std::vector<bool>{true, false}));
    EXPECT_EQ(h.Story().HuntedModeTimer().StaticText(), "00:00");
    // The answer comes over a real socket, so the test waits in real time; moving the manual clock
    // alone would not bring it.
    ASSERT_TRUE(h.Pump([&] { return screen.targetPins.size() == 2; }));
    EXPECT_EQ(storeRequests, 1) << "a new target from where the player stands";
    // The second entry is the warning of plain black-screen mode, which is set up anew once the
    // hunt is lost.
    EXPECT_EQ(h.warnings, (std::vector<bool>{true, false}));
    EXPECT_EQ(screen.targetPins, (std::vector<bool>{true, false}));
    EXPECT_TRUE(IsTrue(h.Variable("isBlackScreen")));
    EXPECT_FALSE(h.Story().forceResetTargetLoc);
    // The new target has replaced the first one in the save, so a restart from here would go on
    // with the new place.
    EXPECT_EQ(
        ESCacheMgr::Instance().Load<std::string>(LocationServiceMgr::BlackScreenTargetInfoKey, ""),
        "25.2,121.7");
}

TEST(ModesAtStart, ARestartDuringAModeSetsItUpAgainBeforeThePhoneIsUsed) {
    for (bool hunted : {false, true}) {
        SCOPED_TRACE(hunted ? "hunted" : "black-screen");
        ScopedProvider provider(StandingAt(25.1, 121.5));
        ModesHarness h;
        StoreTarget();
        if (hunted)
            h.Story().SetHuntedMode(true);
        else
            h.Story().SetBlackScreenMode(true);
        h.Run(1);
        // The game stays closed for 600 s, twice the length of the hunt, yet the countdown is
        // expected to be running afterwards: closed time does not use it up.
        h.Restart(600);
        Screen screen(h.Story());
        // Checked before the first frame: the flags come back from the save during the start,
        // while the warning and the effects wait for the location.
        EXPECT_TRUE(IsTrue(h.Variable("isBlackScreen")));
        EXPECT_EQ(h.Story().isHuntedMode(), hunted);
        h.Frame(); // the location service comes up
        // The harness collects warnings per start, so the single entry belongs to the restart and
        // not to the mode set before it.
        EXPECT_EQ(h.warnings, std::vector<bool>{hunted});
        EXPECT_TRUE(h.Story().HauntedScreen().glitch);
        EXPECT_TRUE(h.Story().HauntedScreen().background);
        EXPECT_EQ(h.Story().HauntedScreen().countdown, hunted);
        EXPECT_EQ(h.Story().HuntedModeTimer().IsCounting(), hunted);
        EXPECT_TRUE(
            h.Engine().Routines().IsTagRunning(FunctionsManager::CheckIsCloseToTargetRoutineTag));
    }
}

TEST(ModesAtStart, RestoringWaitsForTheSetUpBeforeGoingOn) {
    ScopedProvider provider(StandingAt(25.1, 121.5));
    ModesHarness h;
    StoreTarget();
    h.closeWindows = false;
    // Sets the saved flag directly, without the set-up that SetBlackScreenMode would do, to leave
    // the state a closed game leaves behind.
    h.SetVariable("isBlackScreen", true);
    int shownHome = 0;
    h.Story().RestoreSavedMode([&] { ++shownHome; });
    h.Run(1);
    EXPECT_EQ(shownHome, 0) << "the warning is still open";
    ASSERT_EQ(h.openWindows.size(), 1u);
    // Closing the window runs the rest of the set-up within this call, so the callback has come
    // without another frame.
    h.openWindows[0]();
    EXPECT_EQ(shownHome, 1);
    h.SetVariable("isBlackScreen", false);
    h.Story().RestoreSavedMode([&] { ++shownHome; });
    EXPECT_EQ(shownHome, 2) << "no mode: at once";
}

// Being first in the list counts, not being nearest: with schools at 0.5, 0.15 and 0.05 km the
// answer is index 1, although index 2 is closer. Index -1 stands for no school in range.
TEST(SchoolProximity, TheFirstSchoolStrictlyWithinTwoHundredMetresIsChosen) {
    // Schools due north of the player at the distance given, in list order.
    struct Case {
        const char* name;
        std::vector<double> kmNorth;
        bool close;
        int index;
    };
    const Case cases[] = {
        {"0.19 km is near", {0.19}, true, 0},
        {"just past 0.2 km is not", {0.2005}, false, -1},
        {"two near: the first in the list", {0.5, 0.15, 0.05}, true, 1},
        {"none", {}, false, -1},
    };
    // Kilometres per degree of latitude on a sphere of radius 6371 km, about 111.195. Moving due
    // north leaves the longitude out of the sum, so 0.19 km becomes about 0.00171 degrees.
    const double lat = 25, lng = 121.5, kmPerDegree = 6371 * 3.14159265358979 / 180;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedProvider provider(StandingAt(lat, lng));
        ModesHarness h;
        std::vector<LatLng> schools;
        std::vector<std::string> names;
        for (double km : c.kmNorth) {
            schools.push_back({lat + km / kmPerDegree, lng});
            // The number is taken before the push, so names start at "school 0" and match the
            // index expected in the case.
            names.push_back("school " + std::to_string(names.size()));
        }
        ESCacheMgr::Instance().Save(FunctionsManager::MetaSchoolLocationsKey, schools);
        ESCacheMgr::Instance().Save(FunctionsManager::MetaSchoolNamesKey, names);
        int answers = 0;
        h.Story().CheckIsCloseToSchool([&] { ++answers; });
        h.Frame();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(h.Story().IsCurrentlyCloseToSchool(), c.close);
        EXPECT_EQ(h.Story().currentSchoolIndex, c.index);
        EXPECT_EQ(IsTrue(h.Variable("isCloseToSchool")), c.close);
        if (c.close) {
            h.Story().GoToMetaSchool();
            // The name has to come from the same index as the chosen location, so the two saved
            // lists must be kept in the same order.
            EXPECT_EQ(h.Variable("MetaSchoolName"), plat::DynValue(names[size_t(c.index)]));
        }
    }
}

TEST(SchoolProximity, GoToMetaSchoolKeepsANameAlreadySet) {
    ScopedProvider provider(StandingAt(25, 121.5));
    ModesHarness h;
    ESCacheMgr::Instance().Save(FunctionsManager::MetaSchoolLocationsKey,
                                std::vector<LatLng>{{25, 121.5}});
    ESCacheMgr::Instance().Save(FunctionsManager::MetaSchoolNamesKey,
                                std::vector<std::string>{"near school"});
    h.Story().CheckIsCloseToSchool({});
    h.Frame();
    // Set between the check and the move, so a school is in range and its name is ready, and still
    // the earlier choice has to win.
    h.SetVariable("MetaSchoolName", std::string("chosen before"));
    h.Story().GoToMetaSchool();
    EXPECT_EQ(h.Variable("MetaSchoolName"), plat::DynValue(std::string("chosen before")));
}
