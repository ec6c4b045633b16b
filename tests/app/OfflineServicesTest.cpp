// The embedded default: with no addresses in the settings the game runs its own places and
// photo-analysis services and its clients use them, with no network at all; addresses that
// are set win.
#include "services/OfflineServices.h"
#include "services/BackendAPI.h"
#include "services/BackendRecords.h"
#include "services/CloudVisionManager.h"
#include "services/CloudVisionRecords.h"

#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/os/ChildProcess.h"
#include "tests/services/ServiceTestSupport.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sched.h>
#include <thread>

using namespace ghostline;
using namespace ghostline::test;

namespace {

// Runs the services as real child processes and reaches them through the game's own clients.
// OfflineServices starts the programs and holds their addresses; a BackendAPI or
// CloudVisionManager component created afterwards takes its address from there or from the
// settings, and Pump runs until the Outcome has counted a callback. The order matters: settings
// files first, then Start, then the clients.
class OfflineServicesTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // No network: only the local services can answer.
        HttpSettings s = HttpUtility::Settings();
        // One field of a copy is changed and the whole set back, so the other settings stay as the
        // base fixture left them.
        s.networkReachable = false;
        HttpUtility::SetSettings(s);
    }
    void WriteSetting(const std::string& file, const std::string& json) {
        std::filesystem::create_directories(plat::Paths::ConfigDir() + "/settings");
        // The stream is a temporary, so the file is written out and closed when this statement
        // ends, before a test goes on to Start.
        std::ofstream(plat::Paths::ConfigDir() + "/settings/" + file) << json;
    }
    static int PortOf(const std::string& address) {
        return std::stoi(address.substr(address.rfind(':') + 1));
    }
};

} // namespace

TEST_F(OfflineServicesTest, WithNoAddressesTheGamesOwnServicesAnswerWithoutANetwork) {
    OfflineServices services;
    services.Start({});
    // rfind from position 0 can match only at the very start, so this is a prefix check that
    // leaves the port open.
    ASSERT_EQ(services.PlacesAddress().rfind("http://127.0.0.1:", 0), 0u);
    ASSERT_EQ(services.VisionAddress().rfind("http://127.0.0.1:", 0), 0u);

    // The place check of the demo's library meeting, at the shipped starting position.
    auto& api = engine.CreateObject("BackendAPI").AddComponent<BackendAPI>();
    EXPECT_EQ(api.backendConfig.serverDomain, services.PlacesAddress());
    Outcome check;
    api.DoCheckTypeReq(PlaceType::Library, 25.0266f, 121.5434f, check.Callback());
    // Waits for a callback, not for success: a failed request ends the wait too and shows up in
    // the check of its error.
    ASSERT_TRUE(Pump([&] { return check.calls > 0; }));
    ASSERT_EQ(check.error, std::nullopt);
    auto response = CheckTypeResponse::FromJson(check.body.value_or(""));
    ASSERT_TRUE(response) << check.body.value_or("");
    EXPECT_TRUE(response->result);
    EXPECT_EQ(response->place.name, "臺北市立圖書館總館");

    // The bookshelf photo: its shelf number is read.
    auto& cv = engine.CreateObject("CloudVisionManager").AddComponent<CloudVisionManager>();
    EXPECT_EQ(cv.baseAddress, services.VisionAddress());
    std::ifstream in(std::string(GHOSTLINE_SOURCE_DIR) +
                         "/tests/vision/fixtures/shelf_label_813.jpg",
                     std::ios::binary);
    auto photo = plat::DecodeImage(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_TRUE(photo);
    Outcome ocr;
    ASSERT_TRUE(cv.DoOCR(*photo, ocr.Callback()));
    ASSERT_TRUE(Pump([&] { return ocr.calls > 0; }));
    ASSERT_EQ(ocr.error, std::nullopt);
    auto answer = AnnotateImageResponse::FromJson(ocr.body.value_or(""));
    ASSERT_TRUE(answer && !answer->responses.empty() &&
                !answer->responses[0].textAnnotations.empty())
        << ocr.body.value_or("");
    // The first annotation in Cloud Vision's answer format holds the whole text found, so the
    // number is searched for in it rather than compared with it.
    EXPECT_NE(answer->responses[0].textAnnotations[0].description.find("813"), std::string::npos);
    EXPECT_TRUE(shownErrors.empty()); // no "no network" window

    // Stopped, the services are gone and the clients' defaults with them.
    int placesPort = PortOf(services.PlacesAddress());
    services.Stop();
    EXPECT_EQ(BackendAPI::DefaultServerDomain(), "");
    HttpSettings s = HttpUtility::Settings();
    // With the network reported as reachable, the failure expected below has to come from the
    // stopped service, not from the check for a network.
    s.networkReachable = true;
    HttpUtility::SetSettings(s);
    Outcome after;
    api.DoCheckTypeReq(PlaceType::Library, 25.0266f, 121.5434f, after.Callback());
    ASSERT_TRUE(Pump([&] { return after.calls > 0; }));
    // A missing error becomes "" and fails the prefix check as well, so an answer from a service
    // still running cannot pass.
    EXPECT_EQ(after.error.value_or("").rfind("server error:", 0), 0u)
        << "port " << placesPort << " still answers";
}

// Between the two halves of the start the vision address is already there, while the places
// address and the clients' default are still empty. The BackendAPI is therefore created only after
// FinishStart.
TEST_F(OfflineServicesTest, BegunThePlacesServiceIsTheBackendOnlyOnceFinished) {
    OfflineServices services;
    services.BeginStart({});
    EXPECT_EQ(services.PlacesAddress(), "") << "its address is read by FinishStart";
    EXPECT_EQ(BackendAPI::DefaultServerDomain(), "");
    EXPECT_EQ(services.VisionAddress().rfind("http://127.0.0.1:", 0), 0u);
    services.FinishStart();
    ASSERT_EQ(services.PlacesAddress().rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(BackendAPI::DefaultServerDomain(), services.PlacesAddress());
    services.FinishStart(); // once is enough
    EXPECT_EQ(BackendAPI::DefaultServerDomain(), services.PlacesAddress());

    auto& api = engine.CreateObject("BackendAPI").AddComponent<BackendAPI>();
    Outcome check;
    api.DoCheckTypeReq(PlaceType::Library, 25.0266f, 121.5434f, check.Callback());
    ASSERT_TRUE(Pump([&] { return check.calls > 0; }));
    EXPECT_EQ(check.error, std::nullopt);
}

// Watches the process from outside, through /proc, to show that AskToStop is enough to end it.
// Calling Stop straight away would not tell whether the request or Stop itself had ended the
// service.
TEST_F(OfflineServicesTest, AskedToStopTheServicesEndBeforeStopWaitsForThem) {
    plat::LogCapture log;
    OfflineServices services;
    OfflineServices::Options placesOnly;
    placesOnly.vision = false;
    services.Start(placesOnly);
    int pid = 0;
    // The process number comes from the start message: from "(pid 4242)" the 5 characters of "(pid
    // " are skipped and std::stoi stops at the bracket, giving 4242. If the wording of the message
    // changes, pid stays 0 and the assertion below fails.
    for (const plat::LogLine& line : log.Lines())
        if (size_t at = line.text.find("ghostline-places: started at "); at != std::string::npos)
            pid = std::stoi(line.text.substr(line.text.find("(pid ", at) + 5));
    ASSERT_GT(pid, 0);
    // The service's line in /proc, or "" once it is gone or its number went to another program
    // (process numbers are reused quickly on a busy machine).
    auto state = [pid]() -> std::string {
        // When the process is gone the file cannot be opened, the text stays empty and neither
        // bracket is found, which gives "".
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        // The line has the form "4242 (ghostline-place) S ...". A name may itself contain
        // brackets, so it runs from the first "(" to the last ")", and the state letter stands two
        // characters after that.
        const size_t open = text.find('(');
        const size_t close = text.rfind(')');
        // Linux keeps 15 characters of a process name, so the 16 of "ghostline-places" lose their
        // last one here.
        if (open == std::string::npos || close == std::string::npos ||
            text.compare(open + 1, close - open - 1, "ghostline-place") != 0)
            return "";
        return text.substr(close + 2, 1);
    };
    // Ended: gone, or a zombie that only waits to be reaped.
    auto ended = [&state] {
        const std::string s = state();
        return s.empty() || s == "Z";
    };
    // Shows that the probe does see the running service. Without this, a wrong number or name
    // would read as ended and the check after AskToStop would pass for nothing.
    EXPECT_FALSE(ended());

    services.AskToStop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(ended());
    services.Stop();
    // Stricter than ended(): a zombie still has its line in /proc and would give "Z", so Stop must
    // have collected the child.
    EXPECT_EQ(state(), "") << "reaped";
    EXPECT_EQ(BackendAPI::DefaultServerDomain(), "");
}

// A service asked to stop right after it says where it listens ends, even when the request
// comes before its server has started: on one processor the service is often interrupted
// there, by the very reader of its line.
TEST_F(OfflineServicesTest, AServiceStoppedAsSoonAsItListensEnds) {
    // The program is started without OfflineServices, so the test itself decides how soon the stop
    // request follows the service's first line.
    const std::string program = OfflineServices::FindProgram(OfflineServices::PlacesProgram, "");
    ASSERT_FALSE(program.empty());
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor this thread may already use: from a mask of 2, 3 and 5 it picks 2.
    // A fixed choice of 0 could be refused where the mask leaves it out, as in a container.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0); // the services started inherit it
    int lingered = 0;
    for (int round = 0; round < 20; ++round) {
        std::string error;
        // Port 0 lets the system pick a free port, so no round depends on the port of the one
        // before.
        auto child = plat::ChildProcess::Start(program, {"--port", "0"}, {}, error);
        ASSERT_TRUE(child) << error;
        auto line = child->ReadLine(10, error);
        ASSERT_TRUE(line) << error;
        child->AskToStop();
        // If no service ended in time, the 20 rounds would wait 2 s each, 40 s in all.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (child->Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Counted instead of failing at once, so the remaining rounds still run and the final
        // message can say how many lingered.
        if (child->Running())
            ++lingered;
        child->Stop();
    }
    // The mask belongs to the thread and outlasts the test, so it is put back before the result is
    // judged.
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(lingered, 0) << "of 20 services asked to stop as soon as they listened";
}

TEST_F(OfflineServicesTest, AddressesInTheSettingsWin) {
    WriteSetting("backend.json", R"({"serverDomain": "http://127.0.0.1:9"})");
    WriteSetting("cloud_vision.json", R"({"baseAddress": "https://vision.example"})");
    OfflineServices services;
    services.Start({});
    EXPECT_EQ(services.PlacesAddress(), "");
    EXPECT_EQ(services.VisionAddress(), "");
    auto& api = engine.CreateObject("BackendAPI").AddComponent<BackendAPI>();
    EXPECT_EQ(api.backendConfig.serverDomain, "http://127.0.0.1:9");
    auto& cv = engine.CreateObject("CloudVisionManager").AddComponent<CloudVisionManager>();
    EXPECT_EQ(cv.baseAddress, "https://vision.example");
    // Being on this machine does not make an address local: it has to be registered as a local
    // origin, and Start does not do that for one from the settings.
    EXPECT_FALSE(HttpUtility::IsLocalOrigin("http://127.0.0.1:9/api"));
}

// The two services are decided separately: a key in cloud_vision.json turns off the game's own
// photo analysis even without a baseAddress, while the places service still starts.
TEST_F(OfflineServicesTest, AKeyAloneMeansCloudVisionItself) {
    WriteSetting("cloud_vision.json", R"({"configs": [{"APIKey": "a-key"}]})");
    OfflineServices services;
    services.Start({});
    EXPECT_NE(services.PlacesAddress(), ""); // the backend is still left to the game
    EXPECT_EQ(services.VisionAddress(), "");
    auto& cv = engine.CreateObject("CloudVisionManager").AddComponent<CloudVisionManager>();
    EXPECT_EQ(cv.baseAddress, CloudVisionManager::DefaultBaseAddress);
}

TEST_F(OfflineServicesTest, WithoutTheProgramsTheGameGoesOnAsWithoutABackend) {
    plat::LogCapture log;
    OfflineServices services;
    services.Start({.programDir = dir.string()}); // an empty folder
    EXPECT_EQ(services.PlacesAddress(), "");
    EXPECT_TRUE(log.Contains("ghostline-places: not found", plat::LogLevel::Warning));
    auto& api = engine.CreateObject("BackendAPI").AddComponent<BackendAPI>();
    EXPECT_FALSE(api.HasBackend());
}

TEST_F(OfflineServicesTest, APhotoAnalysisThatNeverStartsFailsItsRequestAndSaysWhy) {
    // The game does not wait for the photo analysis at start; a program that ends before it
    // listens must still answer the first request (an error) and be named in the log.
    std::string program = (dir / OfflineServices::VisionProgram).string();
    std::ofstream(program) << "#!/bin/sh\necho 'cannot load the face model' >&2\nexit 1\n";
    // A newly written file has no execute permission, and the script could not be started without
    // it.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    plat::LogCapture log;
    OfflineServices services;
    services.Start({.programDir = dir.string(), .places = false});
    // The address is handed out before the program has proved that it runs, so having one does not
    // mean that anything will answer.
    ASSERT_NE(services.VisionAddress(), "");
    auto& cv = engine.CreateObject("CloudVisionManager").AddComponent<CloudVisionManager>();
    Outcome ocr;
    ASSERT_TRUE(cv.DoOCR(plat::Image::Filled(8, 8, 0, 0, 0), ocr.Callback()));
    ASSERT_TRUE(Pump([&] { return ocr.calls > 0; }));
    EXPECT_EQ(ocr.error.value_or("").rfind("server error:", 0), 0u);
    EXPECT_TRUE(log.Contains("ghostline-vision: did not start (it ended)"));
    // The failure must also end the request on the client's side, or it would go on counting as
    // busy.
    EXPECT_FALSE(cv.isRequesting());
}

// The cases mark where an origin may end: at the end of the text, or before "/" or "?". A plain
// prefix comparison would also accept port 40001 and the longer host name.
TEST(LocalOrigins, OnlyTheOriginItselfIsLocal) {
    HttpUtility::AddLocalOrigin("http://127.0.0.1:4000");
    struct Case {
        const char* uri;
        bool local;
    } cases[] = {
        {"http://127.0.0.1:4000", true},
        {"http://127.0.0.1:4000/api/x", true},
        {"http://127.0.0.1:4000?x=1", true},
        {"http://127.0.0.1:40001/api", false},
        {"http://127.0.0.1:4000.evil.test/", false},
        {"https://127.0.0.1:4000/", false},
        {"http://127.0.0.1/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpUtility::IsLocalOrigin(c.uri), c.local) << c.uri;
    // The list of origins is shared through HttpUtility's static functions, so the entry is taken
    // out again for the tests that follow.
    HttpUtility::RemoveLocalOrigin("http://127.0.0.1:4000");
    EXPECT_FALSE(HttpUtility::IsLocalOrigin("http://127.0.0.1:4000/api/x"));
}
