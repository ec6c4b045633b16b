/*
 * Sends a recorded clip to a speech recognition service and gives the outcome to OnRecognize.
 * LoadSettings must have filled serviceConfig and reqConfig before DoRecognition accepts a clip.
 * DoRecognition encodes the clip and starts RequestRoutine, which puts the audio into the shared
 * reqConfig, posts it as JSON and leaves the reply to Answer. The recognizing flag covers that
 * whole path and keeps a second clip from overwriting the first in reqConfig.
 */
#include "services/SpeechRecogManager.h"

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/net/JsonValue.h"
#include "platform/net/WireText.h"
#include "services/EncoderUtility.h"
#include "services/ServiceSettings.h"

#include <cstdlib>

namespace ghostline {

// --- the request and the answer ---

std::string RequestConfig::ToJson() const {
    // The text fields go through AppendJsonString, which quotes them; the number and the flag are
    // written bare, as JSON wants them.
    std::string out = "{\"config\":{\"encoding\":";
    plat::AppendJsonString(out, config.encoding);
    out += ",\"sampleRateHertz\":" + std::to_string(config.sampleRateHertz);
    out += ",\"languageCode\":";
    plat::AppendJsonString(out, config.languageCode);
    out += ",\"enableWordTimeOffsets\":";
    out += config.enableWordTimeOffsets ? "true" : "false";
    out += "},\"audio\":{\"content\":";
    plat::AppendJsonString(out, audio.content);
    out += "}}";
    return out;
}

std::optional<RecognitionResponse> RecognitionResponse::FromJson(std::string_view body,
                                                                 std::string* error) {
    std::optional<plat::JsonValue> doc = plat::JsonValue::Parse(body, error);
    if (!doc)
        return std::nullopt;
    if (!doc->IsObject()) {
        if (error)
            *error = "the answer is no JSON object";
        return std::nullopt;
    }
    RecognitionResponse r;
    // An object without a "results" array gives an empty response and no error, so a caller must
    // expect no results at all.
    plat::JsonValue results = (*doc)["results"];
    for (size_t i = 0; results.IsArray() && i < results.Size(); ++i) {
        RecognitionResult result;
        plat::JsonValue alternatives = results[i]["alternatives"];
        for (size_t j = 0; alternatives.IsArray() && j < alternatives.Size(); ++j) {
            Alternative a;
            a.transcript = alternatives[j]["transcript"].String().value_or("");
            // A missing confidence becomes 0 and cannot be told from a real 0 afterwards.
            a.confidence = float(alternatives[j]["confidence"].Number().value_or(0));
            result.alternatives.push_back(std::move(a));
        }
        r.results.push_back(std::move(result));
    }
    return r;
}

// --- the manager ---

void SpeechRecogManager::Awake() {
    if (!SingletonAwake())
        return;
    LoadSettings();
}

void SpeechRecogManager::OnDisable() {
    StopAllRoutines(); // the request's guard clears the state; no answer comes
}

void SpeechRecogManager::LoadSettings() {
    plat::JsonValue s = ServiceSettings::Load(SettingsFileName);
    CloudServiceConfig config = CloudServiceConfig::FromJson(s);
    // A key in the environment replaces the one in the first entry of the settings, and an entry
    // is made if there is none. A variable that is set but empty is ignored.
    if (const char* key = std::getenv(KeyEnvironmentVariable); key && *key) {
        if (config.configs.empty())
            config.configs.emplace_back();
        config.configs.front().APIKey = std::string(key);
    }
    serviceConfig = config;
    baseAddress = ServiceSettings::Text(s, "baseAddress", DefaultBaseAddress);
    // The sample rate and the audio are not read here, because RequestRoutine fills them in for
    // each clip.
    RequestConfig request;
    request.config.encoding = ServiceSettings::Text(s, "encoding", request.config.encoding);
    request.config.languageCode =
        ServiceSettings::Text(s, "languageCode", request.config.languageCode);
    if (auto flag = s["enableWordTimeOffsets"].Bool())
        request.config.enableWordTimeOffsets = *flag;
    reqConfig = request;
}

std::string SpeechRecogManager::RequestUri() const {
    // The key is escaped separately as data, since a character such as "&" in it would otherwise
    // begin another query parameter.
    std::string key = serviceConfig ? serviceConfig->APIKey().value_or("") : "";
    return plat::EscapeUriString(baseAddress + RecognizePath) +
           "?key=" + plat::EscapeDataString(key);
}

bool SpeechRecogManager::DoRecognition(const plat::PcmClip& clip) {
    // These refusals come first so that no clip is encoded when a request is running, the key is
    // absent or nobody would receive the answer. They return false without a log line, and
    // OnRecognize is not called.
    if (recognizing || !serviceConfig || !serviceConfig->APIKey() || !reqConfig || !OnRecognize)
        return false;
    if (clip.sampleRate <= 0 || clip.samples.empty()) {
        plat::Log::Error("speech recognition: the clip is empty");
        return false;
    }
    // The clip is encoded during this call and the routine owns the resulting bytes, so the
    // caller's clip need not outlive the call.
    return bool(
        StartRoutine(RequestTag, plat::TagRule::DropIfRunning,
                     RequestRoutine(EncoderUtility::EncodeToWAV(clip, true), clip.sampleRate)));
}

plat::Routine SpeechRecogManager::RequestRoutine(std::vector<uint8_t> wav, int sampleRate) {
    // The guard's destructor runs when the routine finishes and also when it is cancelled at a
    // wait. Without it a cancelled request would leave recognizing true and every later clip would
    // be refused. It holds a reference, so the manager must outlive the routine.
    struct Finish {
        SpeechRecogManager& manager;
        ~Finish() {
            if (manager.reqConfig)
                manager.reqConfig->audio.content.clear();
            manager.recognizing = false;
        }
    } finish{*this};

    recognizing = true;
    reqConfig->audio.content = plat::Base64Encode(wav);
    reqConfig->config.sampleRateHertz = sampleRate;
    wav = {};
    co_await plat::WaitFrames(1);
    std::string uri = RequestUri();
    plat::Log::Info("speech recognition: POST " + HttpUtility::MaskedUri(uri));
    // The body now holds its own copy of the audio, so the content is cleared and does not stay in
    // reqConfig during the transfer. The clearing must follow ToJson, or an empty recording would
    // be sent.
    std::string body = reqConfig->ToJson();
    reqConfig->audio.content.clear();
    // The recording and the key go to the service's own address or nowhere.
    co_await HttpUtility::SendPostRequestWithJsonStr(
        uri, std::move(body),
        [this](const std::optional<std::string>& error, const std::optional<std::string>& b) {
            Answer(error, b);
        },
        RedirectRule::Never);
}

void SpeechRecogManager::Answer(const std::optional<std::string>& error,
                                const std::optional<std::string>& body) {
    auto onRecognize = OnRecognize; // the callback may replace itself
    if (!onRecognize)
        return;
    // The callback gets either an error or a response, with the other argument empty.
    if (error) {
        onRecognize(error, std::nullopt);
        return;
    }
    std::string why;
    // A missing body is parsed as empty text, which is not valid JSON, and so ends as an
    // unreadable answer. The parser's reason goes to the log only.
    std::optional<RecognitionResponse> response =
        RecognitionResponse::FromJson(body.value_or(""), &why);
    if (!response) {
        plat::Log::Error("speech recognition: unreadable answer: " + why);
        onRecognize(std::string(HttpUtility::ServerErrorPrefix) + "unreadable answer",
                    std::nullopt);
        return;
    }
    onRecognize(std::nullopt, response);
}

} // namespace ghostline
