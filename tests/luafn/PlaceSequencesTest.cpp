// The places and photo tasks as a conversation reaches them in the built scene: a sequence
// sends the operation and waits for its message, which must come on success and on failure.
#include "LuaFnHarness.h"

#include "platform/location/FixedLocationProvider.h"
#include "services/BackendAPI.h"
#include "services/HttpUtility.h"
#include "services/NativeServices.h"
#include "services/ServiceMessages.h"
#include "story/StoryOperations.h"

#include "tests/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace ghostline;
using ghostline::testing::LuaFnHarness;

namespace {

// Runs sequences in a built scene against real HTTP answers from a loopback server and a fixed
// position. Each sequence in kWaits sends an operation and then waits for a message, so it can end
// only if that message arrives. Both tests play the same table: with the location on, the named
// variables must become strings; with it off, they must stay nil although the message still comes.
// SetUp changes process-wide settings that TearDown puts back, and each test sets the picture
// answers and the backend address after it has built its harness.
class PlaceSequencesTest : public ::testing::Test {
protected:
    LoopbackServer server;
    std::shared_ptr<plat::FixedLocationProvider> fixed =
        std::make_shared<plat::FixedLocationProvider>(25.0339, 121.5645);

    void SetUp() override {
        plat::LocationProvider::Install(fixed);
        HttpSettings s;
        s.connectTimeoutSeconds = 5;
        s.totalTimeoutSeconds = 10;
        s.networkReachable = true;
        HttpUtility::SetSettings(s);
        ServiceMessages::SetErrorMessageHandler([](ServiceErrorKind, const std::string&) {});
        // The returned handler keeps only the pointer, so the body must outlive the server. The
        // string literals passed below do.
        auto answer = [](const char* body) {
            return [body](const httplib::Request&, httplib::Response& res) {
                res.set_content(body, "application/json");
            };
        };
        server.server.Get("/nearby", answer(R"({"results":[{"name":"North High","lat":25.04,)"
                                            R"("lng":121.56}]})"));
        server.server.Get("/nearest", answer(R"({"result":{"name":"City Hospital","lat":25.05,)"
                                             R"("lng":121.57}})"));
        server.server.Get("/city", answer(R"({"result":"Xinyi"})"));
        server.Start();
    }
    void TearDown() override {
        ServiceMessages::SetErrorMessageHandler(nullptr);
        HttpUtility::SetSettings(HttpSettings{});
        plat::LocationProvider::Install(nullptr);
    }
    // The routes are templates whose numbered places take the query values. httplib matches
    // handlers on the path alone, so "/nearby" answers whatever type and position are filled in.
    void PointBackendAtServer() {
        BackendConfig& c = BackendAPI::Instance().backendConfig;
        c.serverDomain = server.Url("");
        c.nearBySearchRoute = "/nearby?type={0}&lat={1}&lng={2}";
        c.nearestQueryRoute = "/nearest?keyword={0}&lat={1}&lng={2}";
        c.getCurCityRoute = "/city?lat={0}&lng={1}";
    }
    // The scene's gallery and camera wait for a player; this one cancels.
    static void PlayerCancelsPictures() {
        NativeServices& native = NativeServices::Shared();
        // An empty path stands for a cancelled choice, and it is given inside the call itself. The
        // photo sequences must therefore get their message even when no picture exists.
        native.pickImage = [](const std::string&, NativeServices::PathAnswer a) { a(""); };
        native.takePicture = [](NativeServices::PathAnswer a) { a(""); };
    }
    // The sleep gives the HTTP exchange real time to finish, at least 5 s over 5000 frames. The
    // condition is read once more at the end, so an end on the last frame still counts.
    bool Pump(LuaFnHarness& h, const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            h.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

struct Wait {
    const char* sequence;
    const char* variable; // set on success
};

const Wait kWaits[] = {
    {"SendToManager(SetDialogSchoolOptions); WaitForMessage(SchoolOptSet)", "schoolOpt1"},
    {"SendToManager(SetClosestHospital); WaitForMessage(hospitalSet)", "hospitalName"},
    {"SendToManager(SetCurPlayerLoc); WaitForMessage(LocSet)", "playerLoc"},
    {"SendToManager(ChoosePhotoAndDetectFace); WaitForMessage(PhotoPicked)", nullptr},
    {"SendToManager(SavePhotoToStore, later.png); WaitForMessage(PhotoPicked)", nullptr},
    {"SendToManager(TakePhotoAndDetectWord, bookShelf.jpg); WaitForMessage(PhotoPicked)", nullptr},
};

} // namespace

TEST_F(PlaceSequencesTest, WaitingSequencesGoOnWhenTheAnswerCame) {
    LuaFnHarness h;
    PlayerCancelsPictures();
    PointBackendAtServer();
    for (const Wait& w : kWaits) {
        SCOPED_TRACE(w.sequence);
        // A new flag for each sequence keeps the end of an earlier one from counting for this one.
        auto ended = std::make_shared<bool>(false);
        h.Play(w.sequence, ended);
        // A sequence still waiting stops the test here, since its variable would prove nothing.
        ASSERT_TRUE(Pump(h, [&] { return *ended; }));
        if (w.variable) {
            EXPECT_TRUE(std::holds_alternative<std::string>(h.Lua().GetVariable(w.variable)));
        }
    }
    // This name is in the server's "/nearest" body, so the value came through the HTTP answer and
    // is not just some string.
    EXPECT_EQ(h.Lua().GetVariable("hospitalName"), plat::DynValue(std::string("City Hospital")));
}

TEST_F(PlaceSequencesTest, WaitingSequencesGoOnWhenTheLocationIsOff) {
    // The installed provider is this same object, so the switch reaches the scene. It is turned
    // off before the harness is built, so the scene never sees it on.
    fixed->SetEnabledByUser(false);
    LuaFnHarness h;
    PlayerCancelsPictures();
    PointBackendAtServer();
    for (const Wait& w : kWaits) {
        SCOPED_TRACE(w.sequence);
        auto ended = std::make_shared<bool>(false);
        h.Play(w.sequence, ended);
        ASSERT_TRUE(Pump(h, [&] { return *ended; }));
        if (w.variable) {
            EXPECT_TRUE(plat::IsNil(h.Lua().GetVariable(w.variable)));
        }
    }
}
