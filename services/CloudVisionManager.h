// Sends one photo at a time to the Cloud Vision image-annotation endpoint (face or text
// detection) and hands the raw JSON answer to the caller (see CloudVisionRecords.h).
//
// The key, the endpoint's base address and the two request templates come from
// settings/cloud_vision.json and the environment when the object awakes; tests and scenes may
// set the fields afterwards. The address is logged only with the key masked.
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/image/Image.h"
#include "services/CloudServiceConfig.h"
#include "services/CloudVisionRecords.h"
#include "services/HttpUtility.h"

#include <functional>
#include <optional>
#include <string>

namespace ghostline {

class CloudVisionManager : public SceneSingleton<CloudVisionManager> {
public:
    static constexpr const char* RequestTag = "CloudVisionRequest";
    static constexpr const char* AnnotatePath = "/v1/images:annotate";
    static constexpr const char* DefaultBaseAddress = "https://vision.googleapis.com";
    static constexpr const char* SettingsFileName = "cloud_vision.json";

    std::optional<CloudServiceConfig> serviceConfig;
    std::optional<AnnotateImageRequest> faceDetectConfig;
    std::optional<AnnotateImageRequest> OCRConfig;
    std::string baseAddress = DefaultBaseAddress;

    // True from the start of a request until its answer has been handed over.
    bool isRequesting() const { return requesting; }

    // True when the request was started; false (nothing sent, no callback) while another
    // runs, or without a template or key, or when the photo cannot be encoded.
    bool DoFaceDetection(const plat::Image& photo, HttpResultCallback callback);
    bool DoOCR(const plat::Image& photo, HttpResultCallback callback);

    // The endpoint address with the key (not for logging; see HttpUtility::MaskedUri).
    std::string RequestUri() const;
    // Reads the settings file and the environment into the fields. Where they name neither an
    // address nor a key, the local service (when one is set) is used.
    void LoadSettings();

    // The game's own photo-analysis service and the key it takes; empty address for none.
    // While `ready` says no (the service is still starting), a request to it waits, at most
    // LocalStartSeconds of real time, and is then sent anyway.
    static void SetLocalService(const std::string& address, const std::string& key,
                                std::function<bool()> ready = {});
    static constexpr double LocalStartSeconds = 20;
    // True while a request waits for the game's own service to listen (it takes real time).
    static bool WaitingForLocalService() { return waitingForLocal > 0; }
    // True when the settings or the environment name an address or a key: then Cloud Vision
    // (or the named service) is used, never the local one.
    static bool SettingsNameAService();

protected:
    void Awake() override;
    void OnDisable() override;

private:
    bool Analyse(std::optional<AnnotateImageRequest>& request, const plat::Image& photo,
                 HttpResultCallback callback);
    plat::Routine RequestRoutine(AnnotateImageRequest* request, HttpResultCallback callback);
    plat::Routine StartWhenFree(AnnotateImageRequest* request, HttpResultCallback callback);

    bool requesting = false;
    static int waitingForLocal;
};

} // namespace ghostline
