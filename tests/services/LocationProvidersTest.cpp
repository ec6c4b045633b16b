/*
 * Checks where positions come from, starting with text parsed into a LocationTrack and ending with
 * command-line options that choose the installed provider. The replay and fixed-position tests
 * move a ManualClock by hand, so their results depend on stated seconds and not on how fast the
 * machine runs. The gpsd test is different: a small server on its own thread talks over a loopback
 * socket, and the test waits in real time for the status to change. The setup tests install
 * providers into one process-wide slot, so they end by emptying it for whatever runs next.
 */
#include "platform/location/FixedLocationProvider.h"
#include "platform/location/GpsdLocationProvider.h"
#include "platform/location/LocationTrack.h"
#include "platform/location/TrackLocationProvider.h"
#include "platform/time/Clock.h"
#include "services/LocationProviderSetup.h"

#include "ServiceTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace plat;
using ghostline::LocationOptions;
using ghostline::LocationProviderSetup;

namespace {

// "$" + body + "*" + checksum, as a receiver writes it.
std::string Sentence(const std::string& body) {
    // The checksum is the XOR of the bytes between "$" and "*", neither of which is counted.
    unsigned sum = 0;
    // Bytes are taken as unsigned char: a negative char would be sign-extended, set the high bits
    // of the sum and print as more than two hex digits.
    for (unsigned char c : body)
        sum ^= c;
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + body + tail + "\r\n";
}

} // namespace

TEST(LocationTrack, GpxPointsTimesAndFaults) {
    std::string error;
    // The second point has its attributes in the other order, in single quotes, and a zone offset:
    // 20:00:10.5+08:00 is 12:00:10.5Z, hence 10.5 s after the first. The third point and the
    // waypoint carry no time, so they continue at 11.5 and 12.5.
    auto t = LocationTrack::ParseGpx(R"(<gpx>
<trk><trkseg>
<trkpt lat="25.5" lon="121.25"><ele>10</ele><time>2026-12-24T12:00:00Z</time></trkpt>
<trkpt lon='121.5' lat='-25.5'><time>2026-12-24T20:00:10.5+08:00</time></trkpt>
<trkpt lat="1" lon="2"></trkpt>
</trkseg></trk>
<wpt lat="3" lon="4"/>
</gpx>)",
                                     &error);
    ASSERT_TRUE(t) << error;
    // An ASSERT and not an EXPECT, because the lines below index the points and would read past
    // the end of a shorter list.
    ASSERT_EQ(t->points.size(), 4u);
    double start = *ParseIsoTime("2026-12-24T12:00:00Z");
    EXPECT_EQ(t->points[0].latitude, 25.5);
    EXPECT_EQ(t->points[0].longitude, 121.25);
    EXPECT_EQ(t->points[1].time - start, 10.5); // the offset is taken off
    EXPECT_EQ(t->points[1].latitude, -25.5);
    EXPECT_EQ(t->points[2].time - start, 11.5); // no time: one second after the last
    EXPECT_EQ(t->points[3].time - start, 12.5);

    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"<gpx>\n<trkpt lat=\"1\"><time>2026-01-01T00:00:00Z</time></trkpt></gpx>",
         "line 2: <trkpt> without a valid lat and lon"},
        {"<gpx>\n\n<trkpt lat=\"91\" lon=\"0\"/></gpx>",
         "line 3: <trkpt> without a valid lat and lon"},
        {"<gpx><trkpt lat=\"1\" lon=\"2\">\n<time>yesterday</time></trkpt></gpx>",
         "line 2: unreadable <time> \"yesterday\""},
        {"<gpx><metadata/></gpx>", "no <trkpt>, <rtept> or <wpt> with a position"},
    };
    // One error string serves the whole loop, so each failure has to replace the earlier text and
    // not add to it.
    for (const Bad& b : bad) {
        EXPECT_FALSE(LocationTrack::ParseGpx(b.text, &error)) << b.text;
        EXPECT_EQ(error, b.error);
    }
}

TEST(LocationTrack, NmeaFixesFromRmcAndGga) {
    // Seven sentences and a line of noise, of which two give points. The date field 241226 is day,
    // month, year, and 2502.034 means 25 degrees and 2.034 minutes. The GGA at 12:00:00 repeats
    // the instant of the first RMC. The line with *00 is written out by hand because Sentence
    // would give it a matching checksum.
    std::string log = Sentence("GPRMC,120000.00,A,2502.034,N,12133.870,E,0.0,0.0,241226,,,A") +
                      Sentence("GPGGA,120000.00,2502.034,N,12133.870,E,1,08,0.9,10.0,M,,M,,") +
                      Sentence("GNRMC,120005.50,A,3352.128,S,15112.558,W,0.0,0.0,241226,,,A") +
                      "$GPRMC,120006.00,A,0000.000,N,00000.000,E,0,0,241226,,,A*00\r\n" +
                      Sentence("GPRMC,120007.00,V,2502.034,N,12133.870,E,0,0,241226,,,N") +
                      Sentence("GPGGA,120008.00,2502.034,N,12133.870,E,0,00,,,M,,M,,") +
                      Sentence("GPGSV,3,1,12,01,40,083,46") + "garbage line\n";
    std::string error;
    auto t = LocationTrack::ParseNmea(log, &error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->points.size(), 2u); // duplicate instant, bad checksum, void and no-fix skipped
    EXPECT_EQ(t->points[0].time, *ParseIsoTime("2026-12-24T12:00:00Z"));
    // Minutes are divided by 60, so 2502.034 becomes 25.0339 and 12133.870 becomes 121.5645.
    EXPECT_NEAR(t->points[0].latitude, 25 + 2.034 / 60, 1e-12);
    EXPECT_NEAR(t->points[0].longitude, 121 + 33.870 / 60, 1e-12);
    EXPECT_EQ(t->points[1].time - t->points[0].time, 5.5);
    // S and W turn the sign of the whole sum, degrees and minutes together: -(33 + 0.8688) is
    // -33.8688.
    EXPECT_NEAR(t->points[1].latitude, -(33 + 52.128 / 60), 1e-12);
    EXPECT_NEAR(t->points[1].longitude, -(151 + 12.558 / 60), 1e-12);

    // A log of GGA only has no dates: midnight keeps the times increasing.
    auto g = LocationTrack::ParseNmea(
        Sentence("GPGGA,235959.00,2500.000,N,12100.000,E,1,8,1,0,M,,M,,") +
            Sentence("GPGGA,000001.00,2500.000,N,12100.000,E,1,8,1,0,M,,M,,"),
        &error);
    ASSERT_TRUE(g) << error;
    ASSERT_EQ(g->points.size(), 2u);
    // From 23:59:59 to 00:00:01 is 2 s forward. Without the step to the next day the difference
    // would be -86398.
    EXPECT_EQ(g->points[1].time - g->points[0].time, 2);

    EXPECT_FALSE(LocationTrack::ParseNmea("$GPGSV,1,1,00*79\n", &error));
    EXPECT_EQ(error, "no RMC or GGA sentence with a valid fix");
}

TEST(LocationTrack, FilesAreRecognisedByTheirFirstCharacterAndNamedInErrors) {
    auto dir = std::filesystem::temp_directory_path();
    auto gpx = (dir / "ghostline_track_test.gpx").string();
    auto nmea = (dir / "ghostline_track_test.nmea").string();
    // The GPX text starts with a UTF-8 byte order mark and two spaces, which must be passed over
    // before the first character decides the format. The stream is a temporary, so it is flushed
    // and closed at the end of the statement, before LoadFile opens the file.
    std::ofstream(gpx) << "\xEF\xBB\xBF  <gpx><trkpt lat=\"1\" lon=\"2\"/></gpx>";
    std::ofstream(nmea) << Sentence("GPRMC,120000,A,0100.000,N,00200.000,E,0,0,010126,,,A");
    std::string error;
    auto a = LocationTrack::LoadFile(gpx, &error);
    auto b = LocationTrack::LoadFile(nmea, &error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(a->points[0].latitude, 1);
    EXPECT_NEAR(b->points[0].latitude, 1, 1e-12);
    EXPECT_FALSE(LocationTrack::LoadFile(dir / "ghostline_no_such_track.gpx", &error));
    EXPECT_EQ(error, (dir / "ghostline_no_such_track.gpx").string() + ": cannot be read");
    // Opening the stream again truncates the file, so the earlier track is gone. The parser's
    // message must now come back with the path in front.
    std::ofstream(gpx) << "<gpx></gpx>";
    EXPECT_FALSE(LocationTrack::LoadFile(gpx, &error));
    EXPECT_EQ(error, gpx + ": no <trkpt>, <rtept> or <wpt> with a position");
    std::filesystem::remove(gpx);
    std::filesystem::remove(nmea);
}

TEST(LocationTrack, ReplayFollowsTheClockAndKeepsGoingAcrossStops) {
    auto clock = std::make_shared<ManualClock>();
    ScopedClock scoped(clock);
    LocationTrack track;
    // The point times are 100, 110 and 130, so the points fall due 0, 10 and 30 s after the start.
    track.points = {{100, 1, 1}, {110, 2, 2}, {130, 3, 3}};
    TrackLocationProvider p(track);
    EXPECT_EQ(p.Status(), LocationStatus::Stopped);
    p.Start(10, 10);
    EXPECT_EQ(p.Status(), LocationStatus::Running);
    // Later stamps are compared with this one, so the steps check the spacing of the points and
    // not the base the provider counts from.
    double start = p.LastFix().timestamp;
    struct Step {
        double advance;
        double lat;
        double stampOffset;
    } steps[] = {{9.9, 1, 0}, {0.1, 2, 10}, {19.9, 2, 10}, {0.1, 3, 30}, {1000, 3, 30}};
    // Advances add up to 9.9, 10, 29.9, 30 and 1030 s. A point holds until the next is due, with
    // no values in between, and the last one stays after the track has ended.
    for (const Step& s : steps) {
        clock->Advance(s.advance);
        EXPECT_EQ(p.LastFix().latitude, s.lat);
        EXPECT_EQ(p.LastFix().timestamp - start, s.stampOffset);
    }
    // Stopped at 15 s and started again 20 s later, the replay stands at 35 s, past the third
    // point at 30. Had the stop frozen it at 15 s the latitude would be 2, and after a rewind 1.
    TrackLocationProvider q(track);
    q.Start(10, 10);
    clock->Advance(15);
    q.Stop();
    EXPECT_EQ(q.LastFix().latitude, 2); // a stopped service keeps its last fix
    clock->Advance(20);
    q.Start(10, 10);
    EXPECT_EQ(q.LastFix().latitude, 3); // the replay did not rewind

    // The braces matter: with LocationTrack() this line would declare a function. A track without
    // points has nothing to report, so starting it must fail.
    TrackLocationProvider empty(LocationTrack{});
    empty.Start(10, 10);
    EXPECT_EQ(empty.Status(), LocationStatus::Failed);
}

TEST(FixedLocation, PositionsAndStamps) {
    // The limits 90 and 180 are themselves valid, and spaces around either number are accepted.
    // The nan case matters because comparisons with NaN are false, so a test for "too small or too
    // large" alone would let it through.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"25.0339,121.5645", true},
                 {" -33.8688 , 151.2093 ", true},
                 {"+1,-2", true},
                 {"90,180", true},
                 {"91,0", false},
                 {"0,181", false},
                 {"25.0339", false},
                 {"a,b", false},
                 {"1,2,3", false},
                 {"nan,0", false}};
    for (const Case& c : cases)
        EXPECT_EQ(FixedLocationProvider::ParsePosition(c.text).has_value(), c.ok) << c.text;
    auto clock = std::make_shared<ManualClock>();
    ScopedClock scoped(clock);
    FixedLocationProvider p(25, 121);
    p.Start(10, 10);
    double stamp = p.LastFix().timestamp;
    EXPECT_GT(stamp, 0);
    clock->Advance(60);
    EXPECT_EQ(p.LastFix().timestamp, stamp); // one fix only: polls find nothing newer
}

TEST(LocationSetup, CommandLineOptions) {
    // The process id in the name keeps two test runs at the same time from writing and deleting
    // one another's file.
    const std::string walk = (std::filesystem::temp_directory_path() /
                              ("ghostline-walk-" + std::to_string(::getpid()) + ".gpx"))
                                 .string();
    std::ofstream(walk) << "<gpx><trkpt lat=\"25\" lon=\"121\"/></gpx>";
    // For the optional fields {} means the option was not given, while "" means it was given
    // without a value. That is how a bare --location-gpsd is told apart from none. The --headless
    // after it is another option, not its address, and must end up in rest.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::vector<std::string> rest;
        std::optional<std::string> fixed, track, gpsd;
        bool off;
    } cases[] = {
        {{"--headless", "--location", "25.03,121.56", "--frames", "3"},
         true,
         {"--headless", "--frames", "3"},
         "25.03,121.56",
         {},
         {},
         false},
        {{"--location-track", walk, "--location-off"}, true, {}, {}, walk, {}, true},
        {{"--location-gpsd", "--headless"}, true, {"--headless"}, {}, {}, "", false},
        {{"--location-gpsd", "gps.local:3000"}, true, {}, {}, {}, "gps.local:3000", false},
        {{"--location"}, false, {}, {}, {}, {}, false},
        {{"--location", "north"}, false, {}, {}, {}, {}, false},
        {{"--location-track"}, false, {}, {}, {}, {}, false},
        {{"--location-track", "/nonexistent/walk.gpx"}, false, {}, {}, {}, {}, false},
        {{"--location-track", walk + ".missing"}, false, {}, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        // Options start fresh for each case, so a position or track from an earlier command line
        // cannot satisfy a later one.
        LocationOptions o;
        std::vector<std::string> rest;
        std::string error;
        EXPECT_EQ(LocationProviderSetup::ParseArgs(c.args, o, rest, error), c.ok) << c.args[0];
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            // After a refusal only the presence of a message is checked; what the options and rest
            // then hold is left open.
            continue;
        }
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(o.fixedPosition, c.fixed);
        EXPECT_EQ(o.trackFile, c.track);
        EXPECT_EQ(o.gpsd, c.gpsd);
        EXPECT_EQ(o.turnedOff, c.off);
        // The track is already loaded while the arguments are parsed, which is why the file has to
        // exist until the loop is done.
        EXPECT_EQ(o.track.has_value(), c.track.has_value());
    }
    std::filesystem::remove(walk);

    // A track that cannot be read says which file and why, as one message.
    LocationOptions o;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_FALSE(LocationProviderSetup::ParseArgs({"--location-track", "/nonexistent/walk.gpx"}, o,
                                                  rest, error));
    EXPECT_EQ(error, "--location-track wants a GPX or NMEA track: /nonexistent/walk.gpx: cannot "
                     "be read");
}

TEST(LocationSetup, InstallsTheChosenProvider) {
    // With the data directory at a path that is not expected to exist, settings kept on the
    // machine do not decide the default position checked below.
    plat::Paths::SetDataDirOverride("/nonexistent-ghostline-config");
    std::string error;
    LocationOptions fixed;
    fixed.fixedPosition = "10.5,20.25";
    ASSERT_TRUE(LocationProviderSetup::Install(fixed, error)) << error;
    EXPECT_EQ(LocationProviderSetup::DefaultPositionInUse(), ""); // a given position
    // This reference is used only up to the next Install, which puts another provider in place.
    // Later checks ask Current() again.
    LocationProvider& p = LocationProvider::Current();
    p.Start(10, 10);
    EXPECT_EQ(p.Status(), LocationStatus::Running);
    EXPECT_EQ(p.LastFix().latitude, 10.5);
    EXPECT_TRUE(p.IsEnabledByUser());

    // The copy still holds a position, so this shows that being turned off does not make Install
    // fail; it shows in IsEnabledByUser.
    LocationOptions off = fixed;
    off.turnedOff = true;
    ASSERT_TRUE(LocationProviderSetup::Install(off, error));
    EXPECT_FALSE(LocationProvider::Current().IsEnabledByUser());

    // The file name is set directly, without ParseArgs, so Install has to load the track itself.
    // Its message lacks the option's name, and the provider then in place fails on start, so the
    // earlier fixed position does not live on.
    LocationOptions missing;
    missing.trackFile = "/nonexistent/walk.gpx";
    EXPECT_FALSE(LocationProviderSetup::Install(missing, error));
    EXPECT_EQ(error, "/nonexistent/walk.gpx: cannot be read");
    LocationProvider::Current().Start(10, 10);
    EXPECT_EQ(LocationProvider::Current().Status(), LocationStatus::Failed);

    // Without options the shipped settings choose a fixed position.
    error.clear();
    ASSERT_TRUE(LocationProviderSetup::Install(LocationOptions{}, error)) << error;
    EXPECT_EQ(LocationProviderSetup::DefaultPositionInUse(), "25.0266,121.5434");
    LocationProvider::Current().Start(10, 10);
    EXPECT_EQ(LocationProvider::Current().Status(), LocationStatus::Running);
    // Giving a position afterwards clears it.
    ASSERT_TRUE(LocationProviderSetup::Install(fixed, error)) << error;
    EXPECT_EQ(LocationProviderSetup::DefaultPositionInUse(), "");
    // The provider slot outlives the test, so it is emptied here.
    LocationProvider::Install(nullptr);
    plat::Paths::SetDataDirOverride("");
}

namespace {

// Speaks just enough of gpsd's protocol: a greeting, then the given reports once watched.
class FakeGpsd {
public:
    // Once this returns, port is known and a client may connect. The thread starts last because
    // Serve uses fd, and a client arriving before accept waits in the listen queue.
    explicit FakeGpsd(std::vector<std::string> reports) : reports(std::move(reports)) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The zeroed port asks the system for any free one, so parallel runs do not collide.
        // getsockname then tells which it was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    // Shutting the listening socket down wakes an accept that no client ever reached. The join
    // must come before the members go, since Serve reads reports, and destroying a joinable
    // std::thread ends the program.
    ~FakeGpsd() {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        thread.join();
    }
    int port = 0;

private:
    void Serve() {
        int c = ::accept(fd, nullptr, nullptr);
        // Reached when the object is destroyed before a client came.
        if (c < 0)
            return;
        std::string hello = "{\"class\":\"VERSION\",\"release\":\"3.22\",\"rev\":\"3.22\","
                            "\"proto_major\":3,\"proto_minor\":14}\r\n";
        ::send(c, hello.data(), hello.size(), MSG_NOSIGNAL);
        // The request is read but not examined; it only holds the reports back until the client
        // has sent something.
        char buf[512];
        ::recv(c, buf, sizeof buf, 0); // ?WATCH=...
        for (const std::string& r : reports) {
            std::string line = r + "\r\n";
            ::send(c, line.data(), line.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Keeps the connection open long enough for a caller polling every millisecond to see
        // Running before the close turns it into Failed.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(c);
    }
    std::vector<std::string> reports;
    int fd = -1;
    std::thread thread;
};

// Polls for at least 5 s of real time. On a time-out it returns the status it was waiting to
// leave, so the caller's comparison fails instead of the test hanging.
LocationStatus WaitWhile(GpsdLocationProvider& p, LocationStatus status) {
    LocationStatus s = p.Status();
    for (int i = 0; i < 5000 && s == status; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s = p.Status();
    }
    return s;
}

} // namespace

TEST(GpsdLocation, FixesFromAReceiverAndAClosedConnection) {
    if (!GpsdLocationProvider::Available())
        GTEST_SKIP() << "built without libgps";
    // The first report has mode 1 and no position, so it must leave the status at Initializing;
    // the second brings the position.
    FakeGpsd gpsd({
        R"({"class":"TPV","device":"/dev/ttyACM0","mode":1})",
        R"({"class":"TPV","device":"/dev/ttyACM0","mode":3,"time":"2026-12-24T12:00:00.000Z","lat":25.0339,"lon":121.5645})",
    });
    GpsdLocationProvider p("127.0.0.1", std::to_string(gpsd.port));
    p.Start(10, 10);
    EXPECT_EQ(p.Status(), LocationStatus::Initializing); // no fix yet
    ASSERT_EQ(WaitWhile(p, LocationStatus::Initializing), LocationStatus::Running);
    LocationFix f = p.LastFix();
    EXPECT_NEAR(f.latitude, 25.0339, 1e-9);
    EXPECT_NEAR(f.longitude, 121.5645, 1e-9);
    EXPECT_EQ(f.timestamp, *ParseIsoTime("2026-12-24T12:00:00Z"));
    // The fake closes the connection about 200 ms after its last report, and the provider has to
    // turn that into Failed by itself.
    EXPECT_EQ(WaitWhile(p, LocationStatus::Running), LocationStatus::Failed);
    EXPECT_EQ(p.LastFix().latitude, f.latitude); // the last fix stays
    p.Stop();
    EXPECT_EQ(p.Status(), LocationStatus::Stopped);

    // There is no waiting here: a connection that cannot be made has to show as Failed as soon as
    // Start returns.
    GpsdLocationProvider nowhere("127.0.0.1", std::to_string(ghostline::test::ClosedPort()));
    nowhere.Start(10, 10);
    EXPECT_EQ(nowhere.Status(), LocationStatus::Failed);
}
