// The place check of the story functions as the scene connects it: a fixed position, the
// backend's type check on a loopback server, and the IsAtPlace command waiting on it.
#include "LuaFnHarness.h"

#include "platform/core/Log.h"
#include "platform/location/FixedLocationProvider.h"
#include "services/BackendAPI.h"
#include "services/HttpUtility.h"
#include "services/ServiceMessages.h"

#include "tests/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace ghostline;
using ghostline::testing::LuaFnHarness;

namespace {

// Joins a fixed position, a loopback server and a recorder for error windows. A test calls Serve,
// builds the harness, points the backend at the server, plays the command and pumps frames until
// something is seen. The test without a backend skips the server steps.
class PlaceCheckBackendTest : public ::testing::Test {
protected:
    LoopbackServer server;
    // Guards queries, which the server's handler fills on another thread while the test reads it
    // on its own.
    std::mutex mutex;
    std::vector<std::string> queries; // of the type checks, in order
    std::vector<ServiceErrorKind> shown;

    void SetUp() override {
        plat::LocationProvider::Install(
            std::make_shared<plat::FixedLocationProvider>(25.0339, 121.5645));
        HttpSettings s;
        s.connectTimeoutSeconds = 5;
        s.totalTimeoutSeconds = 10;
        s.networkReachable = true;
        HttpUtility::SetSettings(s);
        ServiceMessages::SetErrorMessageHandler(
            [this](ServiceErrorKind kind, const std::string&) { shown.push_back(kind); });
    }
    // Provider, settings and handler are shared by the whole process, so they are put back for the
    // tests that follow. The handler also holds this fixture's address and must be gone before the
    // fixture is.
    void TearDown() override {
        ServiceMessages::SetErrorMessageHandler(nullptr);
        HttpUtility::SetSettings(HttpSettings{});
        plat::LocationProvider::Install(nullptr);
    }

    void Serve(int status, std::string body) {
        // The handler runs after Serve has returned, so it keeps copies of the status and the
        // body. The route is added before the server starts.
        server.server.Get("/check", [this, status, body](const httplib::Request& req,
                                                         httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                // Joins the three parameters into one text, such as "Library 25.0339 121.5645", so
                // a test can compare a whole request at once.
                queries.push_back(req.get_param_value("type") + " " + req.get_param_value("lat") +
                                  " " + req.get_param_value("lng"));
            }
            res.status = status;
            res.set_content(body, "application/json");
        });
        server.Start();
    }
    // Called after Serve, which starts the server whose address is read here, and after the
    // harness, which builds the scene with the shipped settings.
    void PointBackendAtServer() {
        BackendConfig& c = BackendAPI::Instance().backendConfig;
        c.serverDomain = server.Url("");
        // The placeholders stand for type, latitude and longitude in that order, under the
        // parameter names that the handler in Serve reads.
        c.checkTypeRoute = "/check?type={0}&lat={1}&lng={2}";
    }
    size_t Requests() {
        std::lock_guard lock(mutex);
        return queries.size();
    }
    // Frames of 0.1 s with real time let pass for the network; the bound only keeps a broken
    // build from hanging.
    bool Pump(LuaFnHarness& h, const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // bound is 500 s of game time and at least 5 s of real time.
        for (int i = 0; i < 5000 && !done(); ++i) {
            h.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so that a result from the very last frame still counts.
        return done();
    }
};

} // namespace

TEST_F(PlaceCheckBackendTest, ALibraryAnswerSetsTheVariables) {
    Serve(200, R"({"result":true,"place":{"lat":25.034,"lng":121.565,"name":"市立圖書館"}})");
    LuaFnHarness h;
    PointBackendAtServer();
    auto ended = std::make_shared<bool>(false);
    h.Play("IsAtPlace(30, Library, atLibrary, libraryName)", ended);
    ASSERT_TRUE(Pump(h, [&] { return *ended; }));
    EXPECT_EQ(h.Lua().GetVariable("atLibrary"), plat::DynValue(true));
    EXPECT_EQ(h.Lua().GetVariable("libraryName"), plat::DynValue(std::string("市立圖書館")));
    std::lock_guard lock(mutex);
    // The list must match as a whole, so a second request for the same check would fail here.
    EXPECT_EQ(queries, std::vector<std::string>{"Library 25.0339 121.5645"});
    EXPECT_TRUE(shown.empty());
}

TEST_F(PlaceCheckBackendTest, AServerErrorShowsTheNetworkMessageOnceAndTheCommandWaits) {
    Serve(500, "{}");
    LuaFnHarness h;
    PointBackendAtServer();
    auto ended = std::make_shared<bool>(false);
    h.Play("IsAtPlace(30, Library, atLibrary, libraryName)", ended);
    ASSERT_TRUE(Pump(h, [&] { return !shown.empty(); }));
    // The check never answers: no second request however long the line stays.
    h.Run(120);
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(shown, std::vector<ServiceErrorKind>{ServiceErrorKind::Network});
    EXPECT_FALSE(*ended);
    // Compared with true and not with false, because the variable may also be unset as long as no
    // answer has come.
    EXPECT_NE(h.Lua().GetVariable("atLibrary"), plat::DynValue(true));
}

TEST_F(PlaceCheckBackendTest, AWronglyTypedAnswerIsAFailureNamingTheField) {
    // The result is the text "true" and not a JSON boolean. The status is 200, so the failure can
    // come only from reading the body.
    Serve(200, R"({"result":"true","place":{"lat":25.034,"lng":121.565}})");
    LuaFnHarness h;
    PointBackendAtServer();
    plat::LogCapture log;
    auto ended = std::make_shared<bool>(false);
    h.Play("IsAtPlace(30, Library, atLibrary, libraryName)", ended);
    ASSERT_TRUE(Pump(h, [&] { return !shown.empty(); }));
    // The player sees the same kind of message as for a server error; the log alone names the
    // field.
    EXPECT_EQ(shown, std::vector<ServiceErrorKind>{ServiceErrorKind::Network});
    EXPECT_TRUE(log.Contains(R"(result is "true", not true or false)"));
    EXPECT_FALSE(*ended);
}

TEST_F(PlaceCheckBackendTest, WithTheShippedSettingsThereIsNoBackendAndNoNetworkWindow) {
    LuaFnHarness h; // the shipped settings: no server address
    ASSERT_FALSE(BackendAPI::Instance().HasBackend());
    plat::LogCapture log;
    auto ended = std::make_shared<bool>(false);
    h.Play("IsAtPlace(30, Library, atLibrary, libraryName)", ended);
    h.Run(65);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(log.Contains("place check: no backend is set; Library is not checked",
                             plat::LogLevel::Warning));
    // The absent backend is reported as a warning, so a story played with the shipped settings
    // logs no error for it.
    EXPECT_EQ(log.Count(plat::LogLevel::Error), 0u);
    EXPECT_FALSE(*ended); // the story goes on by its other branches
}
