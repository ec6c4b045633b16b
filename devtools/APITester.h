// The developer's service tester: one operation per outside service (camera, gallery,
// screenshots, face and text detection, microphone and speech, location, the backend's place
// searches, a local notification), each outcome shown in one status text.
//
// The status texts are the tester's own (Traditional Chinese, as the tools were written for
// the studio); they are fixed so that a tester knows them at a glance.
#pragma once

#include "platform/engine/Component.h"
#include "platform/image/Image.h"
#include "services/BackendConfig.h"
#include "services/HttpUtility.h"

#include <functional>
#include <optional>
#include <string>

namespace plat {
class AudioSource;
}
namespace plat::ui {
class RawImage;
class Node;
} // namespace plat::ui

namespace ghostline {

class BackendAPI;
class CloudVisionManager;
class LocationServiceMgr;
class MicManager;
class ScreenshotManager;
class SpeechRecogManager;

class APITester : public plat::Component {
public:
    static constexpr int CameraMaxSize = 2048;

    // Scene values.
    int maxImageSize = 1024;
    plat::ui::RawImage* previewPlane = nullptr;
    plat::AudioSource* speaker = nullptr;
    MicManager* micManager = nullptr;
    SpeechRecogManager* speechRecogManager = nullptr;
    CloudVisionManager* cloudVisionManager = nullptr;
    ScreenshotManager* screenshotManager = nullptr;
    LocationServiceMgr* locationServiceMgr = nullptr;
    BackendAPI* backendAPI = nullptr;
    PlaceType placeType = PlaceType::School;
    std::function<void(bool interactable, const std::string& label)> setLocServiceToggle;

    // The native dialog: a title, a message and one "OK" button that runs the callback.
    // Empty: the phone's message window.
    std::function<void(const std::string& title, const std::string& message,
                       std::function<void()> onOk)>
        showDialog;
    // A local notification due `delaySeconds` from now; false when it could not be scheduled.
    // Empty: it cannot.
    std::function<bool(int id, const std::string& title, const std::string& body,
                       double delaySeconds)>
        scheduleNotification;
    // Saves a picture to the gallery under a name; the error's full message, or "" on success.
    // Empty: written as <data folder>/gallery/<name>.png.
    std::function<std::string(const plat::Image& picture, const std::string& name)> saveToGallery;

    const std::string& StatusText() const { return statusText; }
    const std::optional<plat::Image>& LastScreenshot() const { return lastScreenshot; }
    // Called with each new status text (the page shows it).
    std::function<void(const std::string&)> onStatus;

    void TakePhoto();
    void ShowGallery();
    void DoScreenshot();
    void SaveScreenshot();
    void DeleteScreenshot();
    void DoFaceDetection();
    void DoOCR();
    void StartRecording();
    void PlayRecording();
    void DoSpeechRecognition();
    void ToggleLocService();
    void DoNearBySchoolSearch();
    void CheckIsAtSchool();
    void SearchNearestStore();
    void ScheduleLocalNotification();
    // The backend's two push requests, which no story flow sends: tried here only.
    void SchedulePush();
    void TestPush();
    void ShowMessage(const std::string& title, const std::string& message,
                     std::function<void()> callback);

    // The answers as the status shows them (also for tests).
    static std::string FaceText(const std::string& body);
    static std::string OcrText(const std::string& body);
    static std::string NearbyText(const std::string& body);
    static std::string NearestStoreText(const std::string& body);
    static std::string CheckTypeText(const std::string& body);

protected:
    void Start() override;

private:
    void SetStatus(std::string text);
    void ShowPreview(plat::Image picture);
    bool LocationUsable();
    // The status a backend answer gives: "失敗:" and the error, or the formatted answer.
    HttpResultCallback ShowAnswer(std::string (*format)(const std::string& body));
    void Picked(const std::string& path, int maxSize, bool fromCamera);

    std::string statusText;
    std::optional<plat::Image> lastScreenshot;
};

} // namespace ghostline
