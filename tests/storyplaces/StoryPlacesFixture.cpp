/*
 * Runs the story's place and photo functions against a loopback server whose GET and POST answers
 * come from the fixture's table of replies. SetUp starts the server, points the backend and image
 * services at its address, and hooks the story so that its variables, messages and windows land in
 * the fixture's own containers. The request handler and the test body share the replies and
 * request records, so both sides take the mutex. TearDown replaces the process-wide services that
 * refer to this fixture before the next test begins.
 */
#include "tests/storyplaces/StoryPlacesFixture.h"

#include "platform/ui/UIAnimation.h"

namespace ghostline::test {

void StoryPlacesTest::SetUp() {
    ServiceFixture::SetUp();
    scopedClock.emplace(clock);
    plat::LocationProvider::Install(provider);
    auto answer = [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply;
        {
            std::lock_guard lock(m);
            ++requestsByPath[req.path];
            requestTargets.push_back(req.target);
            // Copied under the lock, so that a test may change the table while this answer is
            // still being sent. A path with no reply set gets a default entry here: status 200 and
            // an empty body.
            reply = replies[req.path];
        }
        // The sleep comes after the lock is released, otherwise Requests() and SetReply() would
        // block for 2.5 seconds. The request is already counted by then, so a hanging route still
        // shows up in Requests().
        if (reply.hang) // longer than the client waits
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        res.status = reply.status;
        res.set_content(reply.body, "application/json");
    };
    server.server.Get(".*", answer);
    server.server.Post(".*", answer);
    server.Start();

    BackendAPI& api = engine.CreateObject("BackendAPI").AddComponent<BackendAPI>();
    BackendConfig c;
    c.serverDomain = server.Url("");
    c.nearBySearchRoute = "/nearby?type={0}&lat={1}&lng={2}";
    c.nearestQueryRoute = "/nearest?keyword={0}&lat={1}&lng={2}";
    c.checkTypeRoute = "/check?type={0}&lat={1}&lng={2}";
    c.searchNearestStoreRoute = "/store?lat={0}&lng={1}";
    c.getCurCityRoute = "/city?lat={0}&lng={1}";
    c.scheduleRoute = "/push/schedule";
    c.testPushRoute = "/push/test";
    api.backendConfig = c;

    CloudVisionManager& cv =
        engine.CreateObject("CloudVisionManager").AddComponent<CloudVisionManager>();
    cv.baseAddress = server.Url("");
    cv.serviceConfig = CloudServiceConfig{{{std::string("test-key")}}};
    cv.faceDetectConfig = AnnotateImageRequest{{{{""}, {{"FACE_DETECTION", 5}}}}};
    cv.OCRConfig = AnnotateImageRequest{{{{""}, {{"TEXT_DETECTION", 10}}}}};

    // The story's terms, in English.
    plat::Localization::Shared().LoadFolder(GHOSTLINE_SOURCE_DIR "/content/localization");
    plat::Localization::Shared().SetCurrentLanguage("en");

    story = &engine.CreateObject("Managers").AddComponent<FunctionsManager>();
    story->hooks.setVariable = [this](const std::string& n, const plat::DynValue& v) {
        variables[n] = v;
    };
    story->hooks.getVariable = [this](const std::string& n) {
        auto it = variables.find(n);
        // A variable never set reads as a default DynValue, and the lookup adds no entry to the
        // map.
        return it == variables.end() ? plat::DynValue() : it->second;
    };
    story->hooks.sendSequencerMessage = [this](const std::string& msg) { messages.push_back(msg); };
    story->hooks.showMessage = [this](const std::string& key, const std::string&,
                                      StoryHooks::Done onClose) {
        windows.push_back(key);
        // Closes the window as soon as it is shown, so the story carries on within the same call.
        if (onClose)
            onClose();
    };
    story->hooks.showText = [this](const std::string& text) { windows.push_back(text); };
    RegisterPlaceOperations(*story);

    NativeServices& native = NativeServices::Shared();
    auto give = [this](NativeServices::PathAnswer answer) {
        ++pictureRequests;
        answer(pictureToGive);
    };
    // The gallery call has an extra string argument; dropping it lets both picture sources share
    // one answer and one counter.
    native.pickImage = [give](const std::string&, NativeServices::PathAnswer a) { give(a); };
    native.takePicture = give;
    native.cropImage = [](plat::Image image, const CropSettings&, NativeServices::ImageAnswer a) {
        a(std::move(image));
    };
    // Short waits, so that a server that never answers fails within the test.
    HttpSettings s;
    s.connectTimeoutSeconds = 1;
    s.totalTimeoutSeconds = 1;
    s.networkReachable = true;
    HttpUtility::SetSettings(s);
}

void StoryPlacesTest::TearDown() {
    // The functions installed in SetUp hold a pointer to this fixture and must not outlive it.
    NativeServices::Shared() = NativeServices{};
    plat::LocationProvider::Install(nullptr);
    for (int i = 0; i < 8; ++i) // a failed test must not lock the next
        plat::ui::UIAnimation::UnlockButtons();
    scopedClock.reset();
    ServiceFixture::TearDown();
}

std::string StoryPlacesTest::Places(
    const std::vector<std::pair<std::string, std::pair<float, float>>>& places) {
    std::string out = "{\"results\":[";
    for (size_t i = 0; i < places.size(); ++i) {
        char buf[160];
        // Names go in unescaped and an entry has room for 159 characters, so keep them short and
        // free of quotes. A place "A" at (25, 121.5) becomes
        // {"name":"A","lat":25.000000,"lng":121.500000}.
        std::snprintf(buf, sizeof buf, "%s{\"name\":\"%s\",\"lat\":%.6f,\"lng\":%.6f}",
                      i ? "," : "", places[i].first.c_str(), places[i].second.first,
                      places[i].second.second);
        out += buf;
    }
    return out + "]}";
}

} // namespace ghostline::test
