// Sends one recorded clip to the Speech-to-Text v1 recognize endpoint and hands back the
// recognised text. Used by the developer tools' service tester.
//
// The key comes from the environment (GHOSTLINE_SPEECH_KEY) or settings/speech.json, like the
// photo analysis key; it is never logged (the address is logged masked).
//
// Invariants: one request at a time (isRecognizing); OnRecognize is called exactly once for
// every started request, with an error text or with the read answer. An answer that is no
// JSON is reported as a server error; a field of the wrong type reads as absent.
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/audio/AudioCapture.h"
#include "services/CloudServiceConfig.h"
#include "services/HttpUtility.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ghostline {

// Serialised in member order with no white space:
// {"config":{"encoding":..,"sampleRateHertz":..,"languageCode":..,"enableWordTimeOffsets":..},
//  "audio":{"content":".."}}
struct RequestConfig {
    struct RecognitionConfig {
        std::string encoding = "LINEAR16";
        int sampleRateHertz = 16000;
        std::string languageCode = "zh-TW";
        bool enableWordTimeOffsets = false;
    };
    struct Audio {
        std::string content; // the clip's WAV bytes in Base64
    };
    RecognitionConfig config;
    Audio audio;

    std::string ToJson() const;
};

struct RecognitionResponse {
    struct Alternative {
        std::string transcript;
        float confidence = 0;
    };
    struct RecognitionResult {
        std::vector<Alternative> alternatives;
    };
    std::vector<RecognitionResult> results;

    // Empty (with `error`) when the body is no JSON object.
    static std::optional<RecognitionResponse> FromJson(std::string_view body,
                                                       std::string* error = nullptr);
};

class SpeechRecogManager : public SceneSingleton<SpeechRecogManager> {
public:
    static constexpr const char* RequestTag = "SpeechRecognitionRequest";
    static constexpr const char* RecognizePath = "/v1/speech:recognize";
    static constexpr const char* DefaultBaseAddress = "https://speech.googleapis.com";
    static constexpr const char* SettingsFileName = "speech.json";
    static constexpr const char* KeyEnvironmentVariable = "GHOSTLINE_SPEECH_KEY";

    std::optional<CloudServiceConfig> serviceConfig;
    std::optional<RequestConfig> reqConfig = RequestConfig{};
    std::string baseAddress = DefaultBaseAddress;
    std::function<void(const std::optional<std::string>& error,
                       const std::optional<RecognitionResponse>& response)>
        OnRecognize;

    bool isRecognizing() const { return recognizing; }
    // False, and nothing sent, while a request runs, without a key or a request config, or
    // without OnRecognize; otherwise the request starts.
    bool DoRecognition(const plat::PcmClip& clip);

    // The endpoint address with the key (not for logging; see HttpUtility::MaskedUri).
    std::string RequestUri() const;
    // settings/speech.json ("baseAddress", "configs", "encoding", "languageCode",
    // "enableWordTimeOffsets") and the environment's key.
    void LoadSettings();

protected:
    void Awake() override;
    void OnDisable() override;

private:
    plat::Routine RequestRoutine(std::vector<uint8_t> wav, int sampleRate);
    void Answer(const std::optional<std::string>& error, const std::optional<std::string>& body);

    bool recognizing = false;
};

} // namespace ghostline
