/*
 * Sends a photo for annotation by writing it into a request template and posting that from a
 * routine. Awake loads the settings first, choosing between a named service, the local one and the
 * default address. Analyse then checks, encodes and starts a routine, and RequestRoutine waits for
 * the local service if needed and posts. The photo sits in the shared template meanwhile, so the
 * requesting flag and the routine tag keep requests from overlapping.
 */
#include "services/CloudVisionManager.h"

#include "platform/core/Log.h"
#include "platform/net/WireText.h"
#include "services/ServiceSettings.h"

#include <chrono>

namespace ghostline {

// An object that fails the singleton check loads nothing, so its serviceConfig stays unset and
// Analyse refuses.
void CloudVisionManager::Awake() {
    if (!SingletonAwake())
        return;
    LoadSettings();
}

namespace {

struct LocalService {
    std::string address;
    std::string key;
    std::function<bool()> ready;
};

// Built on first use and shared by all managers, so it can be set before any of them exists.
LocalService& Local() {
    static LocalService local;
    return local;
}

} // namespace

int CloudVisionManager::waitingForLocal = 0;

// The address is copied into a manager by LoadSettings, so call this before the manager awakes or
// load again afterwards.
void CloudVisionManager::SetLocalService(const std::string& address, const std::string& key,
                                         std::function<bool()> ready) {
    Local() = {address, key, std::move(ready)};
}

bool CloudVisionManager::SettingsNameAService() {
    plat::JsonValue s = ServiceSettings::Load(SettingsFileName);
    return !ServiceSettings::Text(s, "baseAddress", "").empty() ||
           CloudServiceConfig::FromEnvironmentAndSettings(s).APIKey().has_value();
}

void CloudVisionManager::LoadSettings() {
    plat::JsonValue s = ServiceSettings::Load(SettingsFileName);
    serviceConfig = CloudServiceConfig::FromEnvironmentAndSettings(s);
    baseAddress = ServiceSettings::Text(s, "baseAddress", "");
    // The local service needs both address and key unnamed. With only a key named, the default
    // address below is used; with only an address named, no key is filled in and Analyse will
    // refuse.
    if (baseAddress.empty() && !serviceConfig->APIKey() && !Local().address.empty()) {
        baseAddress = Local().address;
        serviceConfig->configs = {CloudServiceConfig::PlatformConfig{Local().key}};
        plat::Log::Info("Cloud Vision: the game's own photo analysis at " + baseAddress);
    } else if (baseAddress.empty()) {
        baseAddress = DefaultBaseAddress;
    }
    faceDetectConfig = AnnotateImageRequest::FromJson(s["faceDetectConfig"]);
    OCRConfig = AnnotateImageRequest::FromJson(s["OCRConfig"]);
}

void CloudVisionManager::OnDisable() {
    StopAllRoutines(); // the routines under RequestTag; their guards clear the request
}

std::string CloudVisionManager::RequestUri() const {
    std::string key = serviceConfig ? serviceConfig->APIKey().value_or("") : "";
    // The key is escaped as a query value, so that no character of it can add members.
    return plat::EscapeUriString(baseAddress + AnnotatePath) +
           "?key=" + plat::EscapeDataString(key);
}

bool CloudVisionManager::DoFaceDetection(const plat::Image& photo, HttpResultCallback callback) {
    return Analyse(faceDetectConfig, photo, std::move(callback));
}

bool CloudVisionManager::DoOCR(const plat::Image& photo, HttpResultCallback callback) {
    return Analyse(OCRConfig, photo, std::move(callback));
}

bool CloudVisionManager::Analyse(std::optional<AnnotateImageRequest>& request,
                                 const plat::Image& photo, HttpResultCallback callback) {
    // The key is checked before the photo, so no encoding work is done for a request that cannot
    // be sent.
    if (requesting || !request || request->requests.empty() || !serviceConfig ||
        !serviceConfig->APIKey())
        return false;
    if (photo.Empty()) {
        plat::Log::Error("Cloud Vision: the photo is empty");
        return false;
    }
    std::vector<uint8_t> jpeg = plat::EncodeJpeg(photo);
    if (jpeg.empty()) {
        plat::Log::Error("Cloud Vision: the photo cannot be encoded as JPEG");
        return false;
    }
    // Only the template's first request carries the photo. The routine gets a pointer to the
    // template, so the optional must stay set until it ends.
    request->requests.front().image.content = plat::Base64Encode(jpeg);
    plat::RoutineHandle started;
    // DropIfRunning would discard a request while the tag is taken, so in that case a second
    // routine waits for the tag first.
    if (GetEngine().Routines().IsTagRunning(RequestTag))
        started = StartRoutine(StartWhenFree(&*request, std::move(callback)));
    else
        started = StartRoutine(RequestTag, plat::TagRule::DropIfRunning,
                               RequestRoutine(&*request, std::move(callback)));
    // No routine took over, so its guard will not clear the photo.
    if (!started) {
        request->requests.front().image.content.clear();
        return false;
    }
    return true;
}

plat::Routine CloudVisionManager::StartWhenFree(AnnotateImageRequest* request,
                                                HttpResultCallback callback) {
    co_await plat::WaitUntil([this] { return !GetEngine().Routines().IsTagRunning(RequestTag); });
    StartRoutine(RequestTag, plat::TagRule::DropIfRunning,
                 RequestRoutine(request, std::move(callback)));
}

plat::Routine CloudVisionManager::RequestRoutine(AnnotateImageRequest* request,
                                                 HttpResultCallback callback) {
    // Ends the request however the routine ends: answered, or cancelled with this object.
    struct Finish {
        CloudVisionManager& manager;
        AnnotateImageRequest& request;
        ~Finish() {
            // The fields are public and may be changed during a wait, so front() needs this test.
            if (!request.requests.empty())
                request.requests.front().image.content.clear();
            manager.requesting = false;
        }
    } finish{*this, *request};

    requesting = true;
    // A manager pointed at another address never waits, even when a local service is set.
    if (!Local().address.empty() && baseAddress == Local().address && Local().ready) {
        // The service is a process starting in real time, whatever the game's pace.
        auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(LocalStartSeconds));
        // Counts the wait even if the routine is cancelled in the middle; the count drops again at
        // the end of this block, before the post.
        struct Waiting {
            Waiting() { ++waitingForLocal; }
            ~Waiting() { --waitingForLocal; }
        } waiting;
        // Local() is read afresh each time because SetLocalService may replace it meanwhile;
        // calling an empty function would throw.
        co_await plat::WaitUntil([until] {
            return !Local().ready || Local().ready() || std::chrono::steady_clock::now() >= until;
        });
    }
    // Built after the wait, so it uses the address and key as they are now.
    std::string uri = RequestUri();
    plat::Log::Info("Cloud Vision: POST " + HttpUtility::MaskedUri(uri));
    // The photo and the key in the address go to Cloud Vision's own address or nowhere.
    co_await HttpUtility::SendPostRequestWithJsonStr(uri, request->ToJson(), std::move(callback),
                                                     RedirectRule::Never);
}

} // namespace ghostline
