// The WAV encoder's conversion and header, a recording through SDL's disk audio driver fed
// from a file, and the speech client against a loopback server.
#include "services/EncoderUtility.h"
#include "services/MicManager.h"
#include "services/SpeechRecogManager.h"

#include "platform/net/JsonValue.h"
#include "platform/net/WireText.h"

#include "ServiceTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

using namespace ghostline;
using namespace ghostline::test;

namespace {

// Each byte is widened to uint32_t before its shift, since a byte of 0x80 or more moved up 24 bits
// would not fit a signed int. There is no bounds check: the caller must know that at + 3 lies
// inside b.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
uint16_t Read16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
// i counts single samples, not frames, so in a stereo file frame f starts at i = 2 * f. The cast
// back to int16_t restores the sign: bytes 01 80 read as 0x8001 and become -32767.
int16_t Sample(const std::vector<uint8_t>& b, size_t i) {
    return int16_t(Read16(b, EncoderUtility::HeaderSize + 2 * i));
}

} // namespace

// The scale is 32767 on both sides. 0.5 gives 16383.5 and is cut to 16383, where rounding would
// give 16384; -0.00004 gives about -1.31 and is cut to -1. Values beyond ±1 are clamped first, so
// -32768 is not expected even for -7, and NaN becomes silence.
TEST(EncoderUtility, SamplesAreScaledAndTruncatedTowardsZero) {
    struct Case {
        float value;
        int16_t expected;
    } cases[] = {
        {1.0f, 32767},     {-1.0f, -32767},    {0.5f, 16383}, {-0.5f, -16383},
        {0.99999f, 32766}, {0.0f, 0},          {-0.0f, 0},    {1.5f, 32767},
        {-7.0f, -32767},   {std::nanf(""), 0}, {0.00002f, 0}, {-0.00004f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncoderUtility::ToPcm16(c.value), c.expected) << c.value;
}

TEST(EncoderUtility, HeaderFieldsForMonoStereoAndOddLengths) {
    // writtenChannels is what the header must say after the optional mixdown: two channels with
    // inMono set become 1. The row with zero frames expects a bare 44-byte header.
    struct Case {
        int channels, rate;
        size_t frames;
        bool inMono;
        int writtenChannels;
    } cases[] = {
        {1, 16000, 16000, false, 1}, {2, 44100, 3, false, 2}, {2, 8000, 5, true, 1},
        {1, 16000, 0, true, 1},      {3, 11025, 7, false, 3},
    };
    for (const Case& c : cases) {
        plat::PcmClip clip{c.rate, c.channels, std::vector<float>(c.frames * c.channels, 0.25f)};
        std::vector<uint8_t> wav = EncoderUtility::EncodeToWAV(clip, c.inMono);
        // Two bytes per sample: 3 stereo frames make 2 * 2 * 3 = 12 data bytes, so that file is 56
        // bytes long and its RIFF size field holds 48.
        uint32_t data = uint32_t(c.writtenChannels * 2 * c.frames);
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.frames));
        // An ASSERT, because the reads below index the header unchecked and would run past a
        // shorter buffer.
        ASSERT_EQ(wav.size(), 44 + data);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        // The RIFF size leaves out its own 8-byte chunk head, hence 36 and not 44 on top of the
        // data.
        EXPECT_EQ(Read32(wav, 4), 36 + data);
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Read32(wav, 16), 16u);
        // Format tag 1 is uncompressed PCM.
        EXPECT_EQ(Read16(wav, 20), 1);
        EXPECT_EQ(Read16(wav, 22), c.writtenChannels);
        EXPECT_EQ(Read32(wav, 24), uint32_t(c.rate));
        // Bytes per second, which must agree with the block size in the next field: 44100 Hz
        // stereo gives 4 * 44100 = 176400.
        EXPECT_EQ(Read32(wav, 28), uint32_t(c.writtenChannels * 2 * c.rate));
        EXPECT_EQ(Read16(wav, 32), c.writtenChannels * 2);
        EXPECT_EQ(Read16(wav, 34), 16);
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
        EXPECT_EQ(Read32(wav, 40), data);
    }
}

// The three whole frames average to 0.5, -0.5 and 0.5. The seventh value, 0.2, has no partner and
// must appear in neither output.
TEST(EncoderUtility, MonoIsEachFramesMeanAndSamplesKeepTheirOrder) {
    plat::PcmClip stereo{16000, 2, {1.0f, 0.0f, -0.5f, -0.5f, 0.25f, 0.75f, 0.2f}}; // odd tail
    std::vector<uint8_t> mono = EncoderUtility::EncodeToWAV(stereo, true);
    ASSERT_EQ(mono.size(), 44u + 3 * 2);
    EXPECT_EQ(Sample(mono, 0), 16383);
    EXPECT_EQ(Sample(mono, 1), -16383);
    EXPECT_EQ(Sample(mono, 2), 16383);

    std::vector<uint8_t> both = EncoderUtility::EncodeToWAV(stereo, false);
    ASSERT_EQ(both.size(), 44u + 6 * 2); // the half frame is dropped
    EXPECT_EQ(Sample(both, 0), 32767);
    EXPECT_EQ(Sample(both, 1), 0);
    // The right sample of the last whole frame: 0.75 * 32767 = 24575.25, cut to 24575.
    EXPECT_EQ(Sample(both, 5), 24575);
    EXPECT_EQ(both[45], 0x7f); // little-endian
    EXPECT_EQ(both[44], 0xff);
}

// --- recording through SDL's disk audio driver ---

class MicRecording : public ServiceFixture {
protected:
    std::string inputFile;
    // Samples written to the input file, kept for comparison with the clip. They are multiples of
    // 1/128 from -100/128 to 99/128, which a float holds exactly, so the test can compare with ==
    // and no tolerance.
    std::vector<float> fed;

    void SetUp() override {
        // Has to come first: it creates dir, where the input file goes.
        ServiceFixture::SetUp();
        // Two seconds of a known signal, read by the driver in real time.
        for (int i = 0; i < 32000; ++i)
            fed.push_back(float((i % 200) - 100) / 128.f);
        inputFile = (dir / "mic.raw").string();
        std::ofstream out(inputFile, std::ios::binary);
        // Raw floats in the machine's own byte order with no header, 4 bytes each.
        out.write(reinterpret_cast<const char*>(fed.data()), std::streamsize(fed.size() * 4));
        // Flushes the file, so the driver finds all of it when it opens the path.
        out.close();
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILEIN", inputFile.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILEIN");
        // Runs last because it deletes dir together with the input file.
        ServiceFixture::TearDown();
    }
};

TEST_F(MicRecording, TheClipHoldsTheDevicesSamplesAndTheProgressCountsDown) {
    MicManager& mic = engine.CreateObject("mic").AddComponent<MicManager>();
    mic.lengthInSecs = 1;
    std::vector<std::string> progress;
    int ends = 0;
    std::optional<std::string> error;
    std::shared_ptr<const plat::PcmClip> clip;
    mic.OnRecording = [&](const std::string& m) { progress.push_back(m); };
    mic.OnRecordEnd = [&](const std::optional<std::string>& e,
                          std::shared_ptr<const plat::PcmClip> c) {
        // Counted, not just flagged, so that a second end callback would show up.
        ++ends;
        error = e;
        clip = c;
    };
    Frames(1); // the device list is read before the first frame
    ASSERT_TRUE(mic.MicName().has_value()) << "the disk driver offers a capture device";
    ASSERT_TRUE(mic.StartRecording());
    EXPECT_FALSE(mic.StartRecording()) << "one recording at a time";
    EXPECT_EQ(mic.LatestClip(), nullptr);
    // Frames of real length: the driver delivers in real time.
    for (int i = 0; i < 600 && ends == 0; ++i) {
        // At most 600 sleeps of 16 ms, about 9.6 s, for a one-second recording; the loop leaves as
        // soon as the end is reported.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        engine.Step(0.016);
    }
    Frames(5);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(error, std::nullopt);
    ASSERT_NE(clip, nullptr);
    // Compares pointers: the callback and the manager must share one clip object, not two equal
    // ones.
    EXPECT_EQ(mic.LatestClip(), clip);
    EXPECT_EQ(clip->sampleRate, 16000);
    EXPECT_EQ(clip->channels, 1);
    // Also keeps the loop below in range, as fed holds 32000 samples and the clip is indexed
    // alongside it.
    ASSERT_EQ(clip->Frames(), 16000u);
    // The driver runs in real time and may start a little late: what arrived is the file's
    // start, in order.
    size_t arrived = 0;
    // The count may run one past the captured part, because fed itself is 0 wherever i % 200 is
    // 100 and padding matches there.
    while (arrived < clip->samples.size() && clip->samples[arrived] == fed[arrived])
        ++arrived;
    EXPECT_GT(arrived, 8000u);
    for (size_t i = arrived; i < clip->samples.size(); ++i)
        ASSERT_EQ(clip->samples[i], 0.f) << "after the captured part only silence, at " << i;
    ASSERT_FALSE(progress.empty());
    // Remaining time is cut to whole seconds, as 4.9 gives 4 below, so a one-second recording
    // shows 0 from its first message.
    EXPECT_EQ(progress.front(), "錄音中,剩餘時間:0秒");
    EXPECT_EQ(MicManager::RecordingMessage(4.9), "錄音中,剩餘時間:4秒");
}

TEST_F(MicRecording, WithoutACaptureDeviceTheManagerTurnsItselfOff) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1); // no audio at all, so no capture device
    // Added only after the driver name is replaced, so the device lookup meets the bad name and
    // not the "disk" set in SetUp.
    MicManager& mic = engine.CreateObject("mic").AddComponent<MicManager>();
    Frames(1);
    EXPECT_FALSE(mic.MicName().has_value());
    EXPECT_FALSE(mic.IsEnabled());
    EXPECT_FALSE(mic.StartRecording());
}

// --- speech recognition ---

namespace {

constexpr const char* kSpeechKey = "speech-key-SECRET42";

class SpeechTest : public ServiceFixture {
protected:
    LoopbackServer server;
    // Guards requests, target, body, status and answer, which the HTTP handler uses on a server
    // thread while the test runs on its own.
    std::mutex m;
    int requests = 0;
    std::string target, body;
    int status = 200;
    std::string answer =
        R"({"results":[{"alternatives":[{"transcript":"你好","confidence":0.87}]}]})";
    SpeechRecogManager* speech = nullptr;
    int calls = 0;
    std::optional<std::string> error;
    std::optional<RecognitionResponse> response;
    // Two stereo frames whose means are 0.5 and -0.5, so a correct mixdown yields two samples.
    plat::PcmClip clip{8000, 2, {0.5f, 0.5f, -1.0f, 0.0f}};

    void SetUp() override {
        ServiceFixture::SetUp();
        server.server.Post(SpeechRecogManager::RecognizePath,
                           [this](const httplib::Request& req, httplib::Response& res) {
                               std::lock_guard lock(m);
                               ++requests;
                               target = req.target;
                               body = req.body;
                               res.status = status;
                               res.set_content(answer, "application/json");
                           });
        server.Start();
        speech = &engine.CreateObject("speech").AddComponent<SpeechRecogManager>();
        speech->baseAddress = server.Url("");
        speech->serviceConfig = CloudServiceConfig{{{std::string(kSpeechKey)}}};
        speech->OnRecognize = [this](const std::optional<std::string>& e,
                                     const std::optional<RecognitionResponse>& r) {
            ++calls;
            error = e;
            response = r;
        };
    }
    // Sets the reply for later requests; both values change under one lock, so the handler cannot
    // pair a new status with an old text.
    void Answer(int code, std::string text) {
        std::lock_guard lock(m);
        status = code;
        answer = std::move(text);
    }
    int Requests() {
        std::lock_guard lock(m);
        return requests;
    }
};

} // namespace

TEST_F(SpeechTest, TheRequestCarriesTheMonoWavAndTheAnswerIsRead) {
    ASSERT_TRUE(speech->DoRecognition(clip));
    EXPECT_TRUE(speech->isRecognizing());
    EXPECT_FALSE(speech->DoRecognition(clip)) << "one request at a time";
    ASSERT_TRUE(Pump([&] { return calls > 0; }));
    // Extra frames give a repeated callback the chance to raise calls above 1.
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, std::nullopt);
    ASSERT_TRUE(response.has_value());
    ASSERT_EQ(response->results.size(), 1u);
    ASSERT_EQ(response->results[0].alternatives.size(), 1u);
    EXPECT_EQ(response->results[0].alternatives[0].transcript, "你好");
    EXPECT_FLOAT_EQ(response->results[0].alternatives[0].confidence, 0.87f);
    EXPECT_FALSE(speech->isRecognizing());
    // The encoded audio must not stay behind in the reusable request config.
    EXPECT_EQ(speech->reqConfig->audio.content, "");

    // Taken only after pumping: held earlier, it would block the handler and the answer would
    // never come.
    std::lock_guard lock(m);
    EXPECT_EQ(target, std::string(SpeechRecogManager::RecognizePath) + "?key=" + kSpeechKey);
    const std::string prefix = R"({"config":{"encoding":"LINEAR16","sampleRateHertz":8000,)"
                               R"("languageCode":"zh-TW","enableWordTimeOffsets":false},)"
                               R"("audio":{"content":")";
    // rfind from position 0 matches only at the very start. The prefix fixes key order and spacing
    // too, and a match ensures that body is long enough for the substr after it.
    ASSERT_EQ(body.rfind(prefix, 0), 0u) << body;
    // The 3 characters cut off are the closing quote and the two braces that end the audio object
    // and the whole body.
    std::string b64 = body.substr(prefix.size(), body.size() - prefix.size() - 3);
    EXPECT_EQ(body.substr(body.size() - 3), "\"}}");
    auto wav = plat::Base64Decode(b64);
    ASSERT_TRUE(wav.has_value());
    ASSERT_EQ(wav->size(), 44u + 2 * 2);
    EXPECT_EQ(Read16(*wav, 22), 1) << "mixed to one channel";
    EXPECT_EQ(Sample(*wav, 0), 16383);
    EXPECT_EQ(Sample(*wav, 1), -16383);
}

// Transport and parse failures give an error and no response. Valid JSON with missing or mistyped
// fields gives a response and no error: mistyped results read as an empty list, while a mistyped
// transcript keeps its entry with empty text.
TEST_F(SpeechTest, EveryFailureIsReportedOnceAndOddAnswersReadAsEmpty) {
    struct Case {
        const char* name;
        int status;
        const char* answer;
        bool offline;
        std::optional<std::string> error;
        size_t results; // when there is no error
    } cases[] = {
        {"404", 404, "{}", false, "server error:HTTP/1.1 404 Not Found", 0},
        {"500", 500, "{}", false, "server error:HTTP/1.1 500 Internal Server Error", 0},
        {"no network", 200, "{}", true, "no network", 0},
        {"not JSON", 200, "<html>oops</html>", false, "server error:unreadable answer", 0},
        {"no results", 200, R"({"totalBilledTime":"1s"})", false, std::nullopt, 0},
        {"results of the wrong type", 200, R"({"results":"x"})", false, std::nullopt, 0},
        {"a transcript of the wrong type", 200,
         R"({"results":[{"alternatives":[{"transcript":7,"confidence":"high"}]}]})", false,
         std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(c.status, c.answer);
        // Changes a copy of the current settings, so the fixture's timeouts survive; being set in
        // each row, the offline flag does not carry over to the next.
        HttpSettings s = HttpUtility::Settings();
        s.networkReachable = !c.offline;
        HttpUtility::SetSettings(s);
        calls = 0;
        ASSERT_TRUE(speech->DoRecognition(clip));
        ASSERT_TRUE(Pump([&] { return calls > 0; }));
        Frames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(response.has_value(), !c.error.has_value());
        if (response) {
            ASSERT_EQ(response->results.size(), c.results);
            if (c.results) {
                EXPECT_EQ(response->results[0].alternatives.at(0).transcript, "");
            }
        }
        // The rows share one manager, so a failure that left it busy would also make the next
        // row's DoRecognition refuse.
        EXPECT_FALSE(speech->isRecognizing());
    }
}

TEST_F(SpeechTest, NothingIsSentWithoutAKeyOrAConfig) {
    speech->serviceConfig = CloudServiceConfig{{{std::string("")}}};
    EXPECT_FALSE(speech->DoRecognition(clip));
    speech->serviceConfig.reset();
    EXPECT_FALSE(speech->DoRecognition(clip));
    // The key is put back so that the missing reqConfig is the only reason left for the third
    // refusal.
    speech->serviceConfig = CloudServiceConfig{{{std::string(kSpeechKey)}}};
    speech->reqConfig.reset();
    EXPECT_FALSE(speech->DoRecognition(clip));
    // Time for a wrongly sent request to reach the server before the zero counts are checked.
    Frames(30);
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(calls, 0);
    // The key never reaches the log: the address is logged masked.
    EXPECT_EQ(HttpUtility::MaskedUri(speech->RequestUri()).find(kSpeechKey), std::string::npos);
}
