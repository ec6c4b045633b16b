// ghostline-vision answers the game's own Cloud Vision client: faces found or not in the
// fixture photos, the shelf number read from a label, and refusals in the API's error shape.
#include "tools/vision/lib/VisionService.h"
#include "services/CloudVisionManager.h"
#include "services/CloudVisionRecords.h"
#include "tools/vision/lib/VisionHttp.h"

#include "platform/image/Image.h"
#include "platform/net/WireText.h"
#include "tests/services/ServiceTestSupport.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

using namespace ghostline;
using namespace ghostline::vision;
using namespace ghostline::test;

namespace {

// The service options, the default of Post and the client's serviceConfig share this key. Two
// tests also spell it out inside a URL, so a change here has to be made there as well.
constexpr const char* kKey = "local-key";

// A file that cannot be opened gives an empty vector and no error here, so a wrong name or
// directory shows up only in the caller's checks.
std::vector<uint8_t> FixtureBytes(const std::string& name) {
    std::ifstream in(std::string(GHOSTLINE_TEST_DIR) + "/fixtures/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Puts content into the request exactly as given, so tests can pass broken Base64 through it. The
// extra pair of braces makes "requests" and "features" arrays of one object each; with one pair
// fewer the JSON library would build a plain object.
std::string Request(const std::string& content, const char* feature) {
    return nlohmann::json{{"requests",
                           {{{"image", {{"content", content}}},
                             {"features", {{{"type", feature}, {"maxResults", 5}}}}}}}}
        .dump();
}

// The photo task's reading of an answer: the best face, and all text pieces joined.
struct Reading {
    // Stays 0 when no face is found, which any threshold comparison then treats as no face.
    float bestFace = 0;
    size_t faces = 0;
    std::string text;
};

// Parses with the game's own record type, so each use also checks that the client can read the
// answer. EXPECT is used because gtest's ASSERT macros return from the function without a value;
// the early return then yields an empty Reading.
Reading Read(const std::string& body) {
    Reading r;
    std::string why;
    auto answer = AnnotateImageResponse::FromJson(body, &why);
    EXPECT_TRUE(answer) << why << ": " << body;
    if (!answer)
        return r;
    for (const auto& response : answer->responses) {
        for (const auto& face : response.faceAnnotations) {
            r.bestFace = std::max(r.bestFace, face.detectionConfidence);
            ++r.faces;
        }
        // Pieces are joined with no separator, so neighbouring pieces "8" and "13" would read as
        // 813.
        for (const auto& piece : response.textAnnotations)
            r.text += piece.description;
    }
    return r;
}

class VisionTest : public ServiceFixture {
protected:
    // Shared by the tests of this suite so that the cascade and the text models load once. It
    // stays null if either load fails in SetUpTestSuite.
    static inline std::unique_ptr<VisionService> service;

    static void SetUpTestSuite() {
        std::string error;
        auto faces = FaceDetector::Load(FaceDetector::DefaultCascade, error);
        ASSERT_TRUE(faces) << error;
        auto texts = TextReader::Load("", TextReader::DefaultLanguages, error);
        ASSERT_TRUE(texts) << error;
        VisionOptions options;
        options.key = kKey;
        // Base64 grows data by a third, so a fixture has to stay below about 192 KiB to fit in 256
        // KiB with its JSON. The oversize tests send 300 and 400 KiB and must stay above this
        // value.
        options.maxBodyBytes = 256 * 1024;
        service = std::make_unique<VisionService>(std::move(*faces), std::move(*texts), options);
    }
    static void TearDownTestSuite() { service.reset(); }

    // Calls the handler directly, with no socket involved. The key goes into the query unescaped,
    // so it must hold only characters that are valid there.
    VisionAnswer Post(const std::string& body, const std::string& key = kKey) {
        return service->Handle("POST", "/v1/images:annotate?key=" + key, body);
    }
};

} // namespace

TEST_F(VisionTest, FacesAndTheShelfNumberAreFoundWhereThereAreSome) {
    const std::regex shelfNumber("(8\\d\\d)"); // what the bookshelf task looks for
    struct Case {
        const char* file;
        const char* feature;
        bool face;      // a face above the photo task's 0.6
        bool shelfText; // text that holds the shelf number 813
    } cases[] = {
        {"face.jpg", "FACE_DETECTION", true, false},
        {"bookshelf.jpg", "FACE_DETECTION", false, false},
        {"shelf_label_813.jpg", "FACE_DETECTION", false, false},
        {"shelf_label_813.jpg", "TEXT_DETECTION", false, true},
        {"shelf_label_813.jpg", "DOCUMENT_TEXT_DETECTION", false, true},
        {"bookshelf.jpg", "TEXT_DETECTION", false, false},
    };
    // Each picture is checked both ways: what should be found is found, and what should not be is
    // absent. A status other than 200 ends the whole test, since the body would hold no reading.
    for (const Case& c : cases) {
        VisionAnswer a = Post(Request(plat::Base64Encode(FixtureBytes(c.file)), c.feature));
        ASSERT_EQ(a.status, 200) << c.file << ": " << a.body;
        Reading r = Read(a.body);
        EXPECT_EQ(r.bestFace > 0.6f, c.face) << c.file << " " << c.feature << ": " << r.bestFace;
        // A face of confidence 0.4 would pass the comparison above as "no face", but it fails
        // here.
        if (!c.face) {
            EXPECT_EQ(r.faces, 0u) << c.file; // nothing weaker either
        }
        // The match keeps iterators into r.text, so r has to live as long as m is read.
        std::smatch m;
        bool found = std::regex_search(r.text, m, shelfNumber);
        EXPECT_EQ(found, c.shelfText) << c.file << " " << c.feature << ": \"" << r.text << "\"";
        if (c.shelfText && found) {
            EXPECT_EQ(m[1].str(), "813");
        }
    }
}

TEST_F(VisionTest, RefusalsAndBadPicturesComeInTheApiShape) {
    // A valid picture, so that in the two key cases only the key can be the cause of the refusal.
    const std::string face = plat::Base64Encode(FixtureBytes("face.jpg"));
    // The answers are computed while this table is built; the loop below only compares them.
    struct Case {
        const char* what;
        VisionAnswer answer;
        int status;
        std::string status_text; // error.status, or for a picture's own error its code
    } cases[] = {
        {"no key", service->Handle("POST", "/v1/images:annotate", Request(face, "FACE_DETECTION")),
         403, "PERMISSION_DENIED"},
        {"another key", Post(Request(face, "FACE_DETECTION"), "guess"), 400, "INVALID_ARGUMENT"},
        {"over the limit", Post(Request(std::string(300 * 1024, 'A'), "FACE_DETECTION")), 400,
         "INVALID_ARGUMENT"},
        {"no JSON", Post("{\"requests\": [}"), 400, "INVALID_ARGUMENT"},
        {"no requests", Post("{\"requests\": 3}"), 400, "INVALID_ARGUMENT"},
        {"another path", service->Handle("POST", "/v1/files:annotate?key=local-key", "{}"), 404,
         "NOT_FOUND"},
        {"not an image", Post(Request(plat::Base64Encode({1, 2, 3, 4, 5}), "FACE_DETECTION")), 200,
         "3"},
        {"not Base64", Post(Request("%%%%", "TEXT_DETECTION")), 200, "3"},
        {"no content", Post(Request("", "TEXT_DETECTION")), 200, "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer.status, c.status) << c.what;
        // With exceptions off, a body that is not JSON becomes a discarded value, which is no
        // object, so the next line reports the case by name.
        auto body = nlohmann::json::parse(c.answer.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << c.what;
        if (c.status == 200) {
            // The request is taken; the picture's own entry carries the error, and the client
            // reads the answer as one that found nothing.
            EXPECT_EQ(body["responses"][0]["error"]["code"].dump(), c.status_text) << c.what;
            EXPECT_EQ(body["responses"][0]["error"]["message"], "Bad image data.");
            Reading r = Read(c.answer.body);
            EXPECT_EQ(r.faces + r.text.size(), 0u) << c.what;
        } else {
            // Indexing a non-const object by an absent name inserts null, so a missing field fails
            // the comparison.
            EXPECT_EQ(body["error"]["code"], c.status) << c.what;
            EXPECT_EQ(body["error"]["status"], c.status_text) << c.what;
            EXPECT_TRUE(body["error"]["message"].is_string()) << c.what;
        }
    }
}

// Runs the whole path: the client component sends a photo over a loopback socket to the same
// service object the other tests call directly.
TEST_F(VisionTest, TheGamesClientGetsItsAnswersOverHttp) {
    LoopbackServer server;
    MountVision(server.server, *service);
    server.Start();
    auto& cv = engine.CreateObject("CloudVisionManager").AddComponent<CloudVisionManager>();
    cv.baseAddress = server.Url("");
    cv.serviceConfig = CloudServiceConfig{{{std::string(kKey)}}};
    ASSERT_TRUE(cv.faceDetectConfig && cv.OCRConfig); // the shipped templates

    // Sends one photo through face detection or, with face false, through text reading, and waits
    // for the callback. The client is handed the decoded picture, not the bytes of the fixture
    // file.
    auto analyse = [&](const char* file, bool face) {
        auto photo = plat::DecodeImage(FixtureBytes(file));
        EXPECT_TRUE(photo) << file;
        // New for each call, so calls > 0 can only mean that this request was answered.
        Outcome o;
        EXPECT_TRUE(face ? cv.DoFaceDetection(*photo, o.Callback())
                         : cv.DoOCR(*photo, o.Callback()));
        EXPECT_TRUE(Pump([&] { return o.calls > 0; }));
        EXPECT_EQ(o.error, std::nullopt) << file;
        return Read(o.body.value_or(""));
    };
    EXPECT_GT(analyse("face.jpg", true).bestFace, 0.6f);
    EXPECT_EQ(analyse("bookshelf.jpg", true).faces, 0u);
    EXPECT_NE(analyse("shelf_label_813.jpg", false).text.find("813"), std::string::npos);

    // A body over the limit is cut off by the server, in the same shape.
    httplib::Client client("127.0.0.1", server.port);
    auto res = client.Post("/v1/images:annotate?key=local-key", std::string(400 * 1024, 'x'),
                           "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    auto body = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_EQ(body["error"]["status"], "INVALID_ARGUMENT") << res->body;
}

TEST(VisionBase64, DecodesTheStandardAlphabetAndRefusesOthers) {
    struct Case {
        const char* text;
        // nullopt means the text must be refused, which differs from the empty string: "" decodes
        // successfully to no bytes.
        std::optional<std::string> bytes;
    } cases[] = {
        {"", std::string()},          {"TQ==", std::string("M")}, {"TWE=", std::string("Ma")},
        {"TWFu", std::string("Man")}, {"TW", std::string("M")},   {"TW-u", std::nullopt},
        {"TWFu===", std::nullopt},    {"TW Fu", std::nullopt},
    };
    // "TW" shows that padding may be left out: its 12 bits begin with 01001101, the letter M, and
    // the remaining 0110 are dropped. The '-' of the URL alphabet, surplus padding and a space are
    // refused.
    for (const Case& c : cases) {
        auto got = plat::Base64Decode(c.text);
        // Stops on a mismatch, so that c.bytes is known to hold a value when it is dereferenced
        // below.
        ASSERT_EQ(got.has_value(), c.bytes.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(std::string(got->begin(), got->end()), *c.bytes) << c.text;
        }
    }
}
