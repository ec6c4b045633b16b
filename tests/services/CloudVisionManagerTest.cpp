/*
 * Runs CloudVisionManager against a local HTTP server that stands in for the annotate endpoint,
 * and checks what goes out as well as what comes back. The fixture's handler stores the last
 * request and replies with a status and body held in the fixture. A test starts an analysis, pumps
 * frames until the callback has been counted, then compares the stored request, the outcome and
 * the manager's state. Handler and test run on different threads and share those fields under one
 * mutex. The later tests send nothing to that server: they parse answers directly or load settings
 * files.
 */
#include "services/CloudVisionManager.h"

#include "platform/core/Log.h"
#include "platform/net/JsonValue.h"
#include "platform/net/WireText.h"

#include "ServiceTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace ghostline;
using namespace ghostline::test;

namespace {

constexpr const char* kKey = "test-key-SECRET123";

// Leaves the first request's image content empty, as the slot for the photo, and fills the others
// with "kept" so that a test can see whether they are left alone. Template("TEXT_DETECTION", 10,
// 2) gives the contents "" and "kept", with the same feature in both.
AnnotateImageRequest Template(const char* type, int maxResults, int requests = 1) {
    AnnotateImageRequest t;
    for (int i = 0; i < requests; ++i)
        t.requests.push_back({{i == 0 ? "" : "kept"}, {{type, maxResults}}});
    return t;
}

class CloudVisionTest : public ServiceFixture {
protected:
    LoopbackServer server;
    // Guards the fields that the handler writes on the server's thread. It is not recursive, so
    // Requests() and Body() must not be called while a test holds it.
    std::mutex m;
    int requests = 0;
    std::string target, body, contentType;
    int status = 200;
    // Not changed after construction, so tests compare against it without taking the lock.
    std::string answer = R"({"responses":[{"faceAnnotations":[{"detectionConfidence":0.93}]}]})";
    CloudVisionManager* cv = nullptr;
    // A flat colour comes through lossy JPEG almost unchanged, which lets a test compare a decoded
    // pixel with a small tolerance.
    plat::Image photo = plat::Image::Filled(16, 12, 200, 40, 40);

    void SetUp() override {
        ServiceFixture::SetUp();
        server.server.Post(CloudVisionManager::AnnotatePath,
                           [this](const httplib::Request& req, httplib::Response& res) {
                               // One lock spans recording and answering, so a status set by a test
                               // applies to a whole request. The counter adds up, while the
                               // strings hold just the latest request.
                               std::lock_guard lock(m);
                               ++requests;
                               target = req.target;
                               body = req.body;
                               contentType = req.get_header_value("Content-Type");
                               res.status = status;
                               res.set_content(answer, "application/json");
                           });
        server.Start();
        cv = &engine.CreateObject("CloudVisionManager").AddComponent<CloudVisionManager>();
        // No path here: the manager appends AnnotatePath itself and so reaches the handler above.
        cv->baseAddress = server.Url("");
        cv->serviceConfig = CloudServiceConfig{{{std::string(kKey)}}};
        cv->faceDetectConfig = Template("FACE_DETECTION", 5);
        cv->OCRConfig = Template("TEXT_DETECTION", 10, 2);
    }
    // The working configuration of SetUp again.
    void ResetManager() {
        // Restores the manager's key and templates but not baseAddress, the server's status or the
        // request counter.
        cv->serviceConfig = CloudServiceConfig{{{std::string(kKey)}}};
        cv->faceDetectConfig = Template("FACE_DETECTION", 5);
        cv->OCRConfig = Template("TEXT_DETECTION", 10, 2);
    }
    int Requests() {
        std::lock_guard lock(m);
        return requests;
    }
    std::string Body() {
        // Returns a copy, which stays valid when a later request overwrites the field.
        std::lock_guard lock(m);
        return body;
    }
};

} // namespace

TEST_F(CloudVisionTest, TheRequestIsTheTemplateWithThePhotoAsBase64Jpeg) {
    Outcome o;
    ASSERT_TRUE(cv->DoFaceDetection(photo, o.Callback()));
    // Already busy when the call returns, before a frame has run.
    EXPECT_TRUE(cv->isRequesting());
    ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    EXPECT_EQ(o.error, std::nullopt);
    EXPECT_EQ(o.body, answer); // the raw answer
    EXPECT_FALSE(cv->isRequesting());
    // The template must not hold on to the photo's Base64 text once the answer is in.
    EXPECT_EQ(cv->faceDetectConfig->requests[0].image.content, "");

    // Encodes the photo a second time, so the comparison relies on EncodeJpeg giving the same
    // bytes for the same pixels. Comparing the whole text also fixes the field order and the
    // absence of spaces.
    const std::string content = plat::Base64Encode(plat::EncodeJpeg(photo));
    EXPECT_EQ(Body(), "{\"requests\":[{\"image\":{\"content\":\"" + content +
                          "\"},\"features\":[{\"type\":\"FACE_DETECTION\",\"maxResults\":5}]}]}");
    {
        std::lock_guard lock(m);
        EXPECT_EQ(target, std::string(CloudVisionManager::AnnotatePath) + "?key=" + kKey);
        EXPECT_EQ(contentType, "application/json");
    }
    // What was sent is a JPEG of the photo.
    auto sent = plat::DecodeImage(plat::Base64Decode(content).value_or(std::vector<uint8_t>{}));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->width, 16);
    EXPECT_EQ(sent->height, 12);
    // JPEG is lossy, so a channel may be off by up to 8: red passes from 192 to 208.
    EXPECT_NEAR(sent->Pixel(8, 6)[0], 200, 8);
    EXPECT_NEAR(sent->Pixel(8, 6)[1], 40, 8);
}

TEST_F(CloudVisionTest, OnlyTheFirstRequestCarriesThePhoto) {
    Outcome o;
    ASSERT_TRUE(cv->DoOCR(photo, o.Callback()));
    ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    auto sent = plat::JsonValue::Parse(Body());
    ASSERT_TRUE(sent);
    // More than 100 Base64 characters stand for at least 75 bytes, which rules out an empty slot
    // or a leftover word.
    EXPECT_GT((*sent)["requests"][0]["image"]["content"].String()->size(), 100u);
    EXPECT_EQ((*sent)["requests"][1]["image"]["content"].String(), "kept");
    EXPECT_EQ((*sent)["requests"][1]["features"][0]["type"].String(), "TEXT_DETECTION");
    // Clearing goes by position: the first slot is emptied again, while the second request keeps
    // the content it was configured with.
    EXPECT_EQ(cv->OCRConfig->requests[0].image.content, "");
    EXPECT_EQ(cv->OCRConfig->requests[1].image.content, "kept");
}

// A refused call returns false, leaves the manager idle and drops the callback. Each case takes
// something the calls need out of a working setup and tries both kinds of analysis.
TEST_F(CloudVisionTest, RefusedCallsSendNothingAndNeverCallBack) {
    struct Case {
        const char* name;
        std::function<void(CloudVisionManager&)> setup;
    } cases[] = {
        {"no service config", [](CloudVisionManager& c) { c.serviceConfig.reset(); }},
        {"no entries", [](CloudVisionManager& c) { c.serviceConfig = CloudServiceConfig{}; }},
        {"null key",
         [](CloudVisionManager& c) { c.serviceConfig = CloudServiceConfig{{{std::nullopt}}}; }},
        {"blank key",
         [](CloudVisionManager& c) { c.serviceConfig = CloudServiceConfig{{{std::string()}}}; }},
        {"no templates",
         [](CloudVisionManager& c) {
             c.faceDetectConfig.reset();
             c.OCRConfig.reset();
         }},
        {"templates without requests",
         [](CloudVisionManager& c) {
             c.faceDetectConfig = AnnotateImageRequest{};
             c.OCRConfig = AnnotateImageRequest{};
         }},
    };
    for (const Case& c : cases) {
        // Without this a case could be refused for what the previous one removed.
        ResetManager();
        c.setup(*cv);
        Outcome o;
        EXPECT_FALSE(cv->DoFaceDetection(photo, o.Callback())) << c.name;
        EXPECT_FALSE(cv->DoOCR(photo, o.Callback())) << c.name;
        EXPECT_FALSE(cv->isRequesting());
        // Gives a wrongly started routine time to call back; checking at once would miss it.
        Frames(10);
        EXPECT_EQ(o.calls, 0) << c.name;
    }
    plat::LogCapture log;
    Outcome o;
    // The last case left templates without requests, so without the reset the call would be
    // refused for those and not for the empty photo.
    ResetManager();
    EXPECT_FALSE(cv->DoFaceDetection(plat::Image{}, o.Callback()));
    EXPECT_TRUE(log.Contains("Cloud Vision: the photo is empty"));
    // Covers the whole test, since nothing above sets the counter back.
    EXPECT_EQ(Requests(), 0);
}

// The manager stays busy until its callback has returned, so a call made inside the callback is
// refused just like one made while the answer is pending.
TEST_F(CloudVisionTest, OneAnalysisAtATimeEvenFromInsideTheCallback) {
    Outcome first;
    // Both flags start opposite to what is expected, so a callback that never ran cannot pass.
    bool innerStarted = true;
    bool requestingInCallback = false;
    ASSERT_TRUE(cv->DoFaceDetection(
        photo, [&](const std::optional<std::string>& e, const std::optional<std::string>& b) {
            first.Callback()(e, b);
            requestingInCallback = cv->isRequesting();
            innerStarted = cv->DoFaceDetection(photo, nullptr);
        }));
    Outcome second;
    // No frame has run since the start, so the refusal must rest on state that DoFaceDetection set
    // before returning.
    EXPECT_FALSE(cv->DoOCR(photo, second.Callback()));
    EXPECT_EQ(cv->OCRConfig->requests[0].image.content, ""); // untouched by the refused call
    ASSERT_TRUE(Pump([&] { return first.calls > 0; }));
    Frames(10);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_TRUE(requestingInCallback);
    EXPECT_FALSE(innerStarted);
    EXPECT_EQ(Requests(), 1);
    // Free again afterwards.
    Outcome third;
    EXPECT_TRUE(cv->DoOCR(photo, third.Callback()));
    ASSERT_TRUE(Pump([&] { return third.calls > 0; }));
    // The counter runs on from the first analysis, so 2 means that just the OCR call was added.
    EXPECT_EQ(Requests(), 2);
}

// A failure differs from a refusal: the call returns true, the error arrives through the callback,
// and the manager is idle and its slot empty afterwards.
TEST_F(CloudVisionTest, FailuresClearTheRequestToo) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string error;
    } cases[] = {
        {"500",
         [this] {
             std::lock_guard lock(m);
             status = 500;
         },
         "server error:HTTP/1.1 500 Internal Server Error"},
        {"no network",
         [] {
             // Changes one field in a copy of the current settings. The server's status is still
             // 500 from the case before, but the reachability check comes before any transfer, so
             // that status does not show.
             HttpSettings s = HttpUtility::Settings();
             s.networkReachable = false;
             HttpUtility::SetSettings(s);
         },
         "no network"},
    };
    for (const Case& c : cases) {
        c.setup();
        Outcome o;
        ASSERT_TRUE(cv->DoFaceDetection(photo, o.Callback())) << c.name;
        ASSERT_TRUE(Pump([&] { return o.calls > 0; })) << c.name;
        EXPECT_EQ(o.error, c.error) << c.name;
        EXPECT_EQ(o.body, std::nullopt);
        EXPECT_FALSE(cv->isRequesting()) << c.name;
        EXPECT_EQ(cv->faceDetectConfig->requests[0].image.content, "") << c.name;
    }
}

TEST_F(CloudVisionTest, TheKeyNeverReachesTheLog) {
    plat::LogCapture log;
    for (int s : {200, 500}) {
        {
            // Released before the analysis starts: the handler needs the same lock to answer, so
            // holding it while pumping would block the reply.
            std::lock_guard lock(m);
            status = s;
        }
        Outcome o;
        ASSERT_TRUE(cv->DoFaceDetection(photo, o.Callback()));
        ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    }
    // An empty log would also contain no key. At least one line with key=*** proves that an
    // address was logged with its value masked.
    bool masked = false;
    for (const plat::LogLine& line : log.Lines()) {
        EXPECT_EQ(line.text.find("SECRET123"), std::string::npos) << line.text;
        masked = masked || line.text.find("key=***") != std::string::npos;
    }
    EXPECT_TRUE(masked);
    EXPECT_GE(log.Count(plat::LogLevel::Warning), 1u); // the failed request was logged
}

// Status 307 asks the client to repeat the POST, body included, at the new address. That address
// is on the same server, which the ordinary redirect rule accepts, so the manager has to refuse
// redirects altogether.
TEST_F(CloudVisionTest, ARedirectIsNotFollowedWithThePhotoAndTheKey) {
    std::atomic<int> elsewhere{0};
    server.server.Post("/v1/images:annotate2",
                       [&](const httplib::Request&, httplib::Response& res) {
                           ++elsewhere;
                           res.set_content(answer, "application/json");
                       });
    cv->baseAddress = server.Url("/moved");
    server.server.Post(
        "/moved/v1/images:annotate", [this](const httplib::Request& req, httplib::Response& res) {
            res.status = 307;
            // Carries the received query over: the part after '?' in
            // "/moved/v1/images:annotate?key=K" is "key=K". Without a '?', npos + 1 wraps to 0 and
            // the whole target would be appended.
            res.set_header("Location", server.Url("/v1/images:annotate2?" +
                                                  req.target.substr(req.target.find('?') + 1)));
        });
    plat::LogCapture log;
    Outcome o;
    ASSERT_TRUE(cv->DoFaceDetection(photo, o.Callback()));
    ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    ASSERT_TRUE(o.error);
    // The refusal names the address it did not follow, with the key masked there too.
    EXPECT_EQ(*o.error, "server error:redirect to " + server.Url("/v1/images:annotate2?key=***") +
                            " refused");
    EXPECT_EQ(elsewhere, 0);
    EXPECT_FALSE(cv->isRequesting());
    for (const plat::LogLine& line : log.Lines())
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
}

TEST_F(CloudVisionTest, TheKeyIsEscapedAsOneQueryValue) {
    cv->serviceConfig = CloudServiceConfig{{{std::string("a&b=c d")}}};
    // Unescaped, the '&' would end the key after "a" and start a second parameter "b". The space
    // becomes %20 here, not the '+' of a form body.
    EXPECT_EQ(cv->RequestUri(), server.Url("") + "/v1/images:annotate?key=a%26b%3Dc%20d");
    Outcome o;
    ASSERT_TRUE(cv->DoFaceDetection(photo, o.Callback()));
    ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    std::lock_guard lock(m);
    EXPECT_EQ(target, "/v1/images:annotate?key=a%26b%3Dc%20d");
}

// Disabling must clear the busy flag, the photo slot and the tagged routine at once, with no frame
// in between.
TEST_F(CloudVisionTest, DisablingCancelsAndFreesTheManager) {
    RawServer silent(RawServer::Mode::NeverAnswer);
    cv->baseAddress = silent.Url("");
    Outcome o;
    ASSERT_TRUE(cv->DoFaceDetection(photo, o.Callback()));
    // Lets the request get under way, so that disabling interrupts a pending one.
    Frames(3);
    cv->SetEnabled(false);
    EXPECT_FALSE(cv->isRequesting());
    EXPECT_EQ(cv->faceDetectConfig->requests[0].image.content, "");
    EXPECT_FALSE(engine.Routines().IsTagRunning(CloudVisionManager::RequestTag));
    Frames(20);
    EXPECT_EQ(o.calls, 0);
    cv->SetEnabled(true);
    cv->baseAddress = server.Url("");
    // Reuses the same Outcome: its count is still 0, so the pump below waits for this second
    // request.
    ASSERT_TRUE(cv->DoFaceDetection(photo, o.Callback()));
    ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    EXPECT_EQ(o.error, std::nullopt);
}

TEST(CloudVisionRecords, AnswersAreReadWithTheirRequiredFields) {
    auto r = AnnotateImageResponse::FromJson(R"({"responses":[
        {"faceAnnotations":[{"detectionConfidence":0.93,"joyLikelihood":"VERY_LIKELY"}],
         "textAnnotations":[{"description":"A-12\n","locale":"en"}]},
        {"error":{"code":3,"message":"Bad image data."}}]})");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->responses.size(), 2u);
    ASSERT_EQ(r->responses[0].faceAnnotations.size(), 1u);
    EXPECT_FLOAT_EQ(r->responses[0].faceAnnotations[0].detectionConfidence, 0.93f);
    EXPECT_EQ(r->responses[0].textAnnotations[0].description, "A-12\n");
    EXPECT_TRUE(r->responses[1].faceAnnotations.empty()); // an error inside: nothing found
    // Absent arrays read as empty, so a response without fields is valid. Fields inside an array's
    // entry, such as detectionConfidence, are required, as the cases below show.
    EXPECT_TRUE(AnnotateImageResponse::FromJson(R"({"responses":[{}]})")
                    ->responses[0]
                    .textAnnotations.empty());

    // The reason gives the path from the root, with indexes from 0, then the offending value as
    // JSON. That is why the text "0.9" appears in quotes and is rejected as no number, while 3 is
    // a number but out of range.
    struct Case {
        const char* body;
        const char* why;
    } cases[] = {
        {"{}", "responses is missing"},
        {R"({"responses":{}})", "responses is {}, not an array"},
        {R"({"responses":[7]})", "responses[0] is 7, not an object"},
        {R"({"responses":[{"faceAnnotations":[{}]}]})",
         "responses[0].faceAnnotations[0].detectionConfidence is missing"},
        {R"({"responses":[{"faceAnnotations":[{"detectionConfidence":"0.9"}]}]})",
         R"(responses[0].faceAnnotations[0].detectionConfidence is "0.9", not a number)"},
        {R"({"responses":[{"faceAnnotations":[{"detectionConfidence":3}]}]})",
         "responses[0].faceAnnotations[0].detectionConfidence is 3, outside 0 to 1"},
        {R"({"responses":[{"textAnnotations":[{"locale":"en"}]}]})",
         "responses[0].textAnnotations[0].description is missing"},
        {R"({"responses":[{"faceAnnotations":"none"}]})",
         R"(responses[0].faceAnnotations is "none", not an array)"},
        {"[]", "the answer is [], not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(AnnotateImageResponse::FromJson(c.body, &why)) << c.body;
        EXPECT_EQ(why, c.why) << c.body;
    }
    // Called without the second argument, so asking for the reason is optional.
    for (const char* bad : {"", "null", "{\"responses\":"})
        EXPECT_FALSE(AnnotateImageResponse::FromJson(bad)) << bad;
}

TEST_F(CloudVisionTest, AFaultySettingsFileIsReportedByPlaceNeverByItsText) {
    std::filesystem::create_directories(plat::Paths::ConfigDir() + "/settings");
    {
        // The block ends the stream's life, which writes the file out before LoadSettings reads
        // it.
        std::ofstream out(plat::Paths::ConfigDir() + "/settings/cloud_vision.json");
        // The closing quote of the key is missing: the parser reads the key as it goes.
        out << "{\n  \"configs\": [ { \"APIKey\": \"file-key-SECRET456 } ]\n}\n";
    }
    plat::LogCapture log;
    cv->LoadSettings();
    EXPECT_TRUE(log.Contains("settings/cloud_vision.json: line 2, column 51: not valid JSON"));
    for (const plat::LogLine& line : log.Lines())
        EXPECT_EQ(line.text.find("SECRET456"), std::string::npos) << line.text;
}

TEST(CloudVisionSettings, TheShippedFileHasBothTemplatesAndNoKey) {
    const char* saved = std::getenv(CloudServiceConfig::KeyEnvironmentVariable);
    // Copied into a string because the pointer from getenv may stop being valid once the
    // environment is changed.
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::unsetenv(CloudServiceConfig::KeyEnvironmentVariable);
    // A directory that is not expected to exist keeps a user's own settings from replacing the
    // shipped ones.
    plat::Paths::SetDataDirOverride("/nonexistent-ghostline-config");
    {
        // The inner block destroys the engine before the directory and the environment are put
        // back.
        plat::Engine engine;
        auto& cv = engine.CreateObject("cv").AddComponent<CloudVisionManager>();
        // LoadSettings has not been called here, so adding the component must already have loaded
        // the file.
        ASSERT_TRUE(cv.faceDetectConfig && cv.OCRConfig);
        EXPECT_EQ(cv.faceDetectConfig->requests.at(0).features.at(0).type, "FACE_DETECTION");
        EXPECT_EQ(cv.OCRConfig->requests.at(0).features.at(0).type, "TEXT_DETECTION");
        EXPECT_EQ(cv.baseAddress, "https://vision.googleapis.com");
        ASSERT_TRUE(cv.serviceConfig);
        EXPECT_EQ(cv.serviceConfig->APIKey(), std::nullopt);
        // With no key the call is refused, so nothing goes to the public address checked above.
        EXPECT_FALSE(cv.DoFaceDetection(plat::Image::Filled(2, 2, 0, 0, 0), nullptr));

        ::setenv(CloudServiceConfig::KeyEnvironmentVariable, "from-env", 1);
        // The key was null after the first load; loading again picks up the variable set just
        // before.
        cv.LoadSettings();
        EXPECT_EQ(cv.serviceConfig->APIKey(), "from-env");
    }
    plat::Paths::SetDataDirOverride("");
    // A variable that was unset before is removed again, not left as an empty text.
    if (previous)
        ::setenv(CloudServiceConfig::KeyEnvironmentVariable, previous->c_str(), 1);
    else
        ::unsetenv(CloudServiceConfig::KeyEnvironmentVariable);
}
