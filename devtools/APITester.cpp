/*
 * Runs one developer check per outside service and turns each outcome into a status text, a
 * message window or a preview picture. Start hooks the recording and speech callbacks, which is
 * why the manager pointers have to be set before it runs. Pictures from the camera, the gallery
 * and screenshots all end in ShowPreview, which fills lastScreenshot; saving and both image
 * analyses read that picture and do nothing while it is empty. Backend and vision answers arrive
 * later through callbacks, pass through a static formatter and reach SetStatus. Service pointers
 * and hooks may be null, and each operation tests those it needs.
 */
#include "devtools/APITester.h"

#include "foundation/TimeManager.h"
#include "phone/UIUtility.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Texture.h"
#include "services/BackendAPI.h"
#include "services/BackendRecords.h"
#include "services/CloudVisionManager.h"
#include "services/CloudVisionRecords.h"
#include "services/EncoderUtility.h"
#include "services/ImageUtility.h"
#include "services/LocationServiceMgr.h"
#include "services/MicManager.h"
#include "services/NativeServices.h"
#include "services/ScreenshotManager.h"
#include "services/SpeechRecogManager.h"

#include <charconv>
#include <fstream>

namespace ghostline {

namespace {

// A float as the tester writes it: the shortest text that reads back as the same value.
std::string Num(float v) {
    // The shortest form of a float is far below 32 characters, so the "?" is only a fallback. For
    // example 0.1f gives "0.1", not the longer digits of its double value.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : "?";
}

// Puts args[i] in place of the first "{i}" in the pattern. With the argument "2", the pattern
// "結果{0}:" becomes "結果2:". A mark that the pattern lacks is skipped, so surplus arguments do no
// harm.
std::string Fill(std::string pattern, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string mark = "{" + std::to_string(i) + "}";
        if (size_t at = pattern.find(mark); at != std::string::npos)
            pattern.replace(at, mark.size(), args[i]);
    }
    return pattern;
}

// One line of a place list: the name "A" at 25.06, 121.5 gives "A,<25.06,121.5>" and a line break.
// The angle brackets need a label that does not read its text as rich text.
std::string Place(const PlaceData& p) {
    return p.name + ",<" + Num(p.lat) + "," + Num(p.lng) + ">\n";
}

// The picture scaled down so that its longest side is at most maxSize.
plat::Image Limit(plat::Image picture, int maxSize) {
    // Both sides get the same factor, so the shape is kept. A 4096x3072 picture with a limit of
    // 1024 gives f = 0.25 and becomes 1024x768.
    int longest = std::max(picture.width, picture.height);
    // A limit of zero or less means no limit, and a picture that already fits is never enlarged.
    if (maxSize <= 0 || longest <= maxSize)
        return picture;
    double f = double(maxSize) / longest;
    // The cast rounds down, so a very thin picture could end with a side of 0; 4096x2 at 0.25
    // would be 1024x0. The lower bound of 1 keeps both sides valid.
    return ImageUtility::ResizeBilinear(picture, std::max(1, int(picture.width * f)),
                                        std::max(1, int(picture.height * f)));
}

} // namespace

// Installs the callbacks through which the microphone and the recogniser report. A manager
// assigned after this point would never report to the tester, since nothing else sets them.
void APITester::Start() {
    if (micManager) {
        micManager->OnRecording = [this](const std::string& message) { SetStatus(message); };
        micManager->OnRecordEnd = [this](const std::optional<std::string>& error,
                                         std::shared_ptr<const plat::PcmClip> clip) {
            // The status is set before the clip is looked at, so an error is shown even when no
            // clip came with it or there is no speaker.
            SetStatus(error ? *error : "錄音成功");
            if (!clip || !speaker)
                return;
            // The speaker plays files: the recording goes through a WAV of its own.
            std::string path = plat::Paths::DataDir() + "/api_tester_recording.wav";
            std::vector<uint8_t> wav = EncoderUtility::EncodeToWAV(*clip, false);
            // The stream is a temporary: it is flushed and closed at the end of this statement, so
            // the Load below reads a complete file. Each recording overwrites the one before, as
            // the path is fixed.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
            speaker->clip = plat::AudioClip::Load(path);
        };
    }
    if (speechRecogManager)
        speechRecogManager->OnRecognize = [this](const std::optional<std::string>& error,
                                                 const std::optional<RecognitionResponse>& r) {
            // Points into r->results and is used only inside this callback, while the response is
            // still there.
            const RecognitionResponse::RecognitionResult* first = nullptr;
            // Counted from 1 for the reader. If results[0] has no alternatives and results[1] has
            // two, index is 2 and the status shows versions 1 and 2 of result 2.
            size_t index = 0;
            if (!error && r)
                for (size_t i = 0; i < r->results.size() && !first; ++i)
                    if (!r->results[i].alternatives.empty()) {
                        first = &r->results[i];
                        index = i + 1;
                    }
            // An error, a missing response and a response without any alternative all end here
            // with the same text.
            if (!first) {
                SetStatus("辨識失敗");
                return;
            }
            std::string text;
            for (size_t j = 0; j < first->alternatives.size(); ++j)
                text += Fill("第{0}個結果的版本{1}:{2},信心:{3}\n",
                             {std::to_string(index), std::to_string(j + 1),
                              first->alternatives[j].transcript,
                              Num(first->alternatives[j].confidence)});
            SetStatus(text);
        };
}

// The one place where statusText changes. It is stored before onStatus runs, so a listener that
// reads StatusText() gets the new text too.
void APITester::SetStatus(std::string text) {
    statusText = std::move(text);
    if (onStatus)
        onStatus(statusText);
}

// The callback may be empty, and the tester's own calls pass nullptr, so whatever is installed as
// showDialog has to accept that.
void APITester::ShowMessage(const std::string& title, const std::string& message,
                            std::function<void()> callback) {
    if (showDialog) {
        showDialog(title, message, std::move(callback));
        return;
    }
    // This call gets no separate title here, so the title becomes the first line of the message.
    UIUtility::ShowMessage(DialogWindowCtrler::DialogType::normal, title + "\n" + message,
                           std::move(callback));
}

// --- pictures ---

void APITester::ShowPreview(plat::Image picture) {
    // Without a preview plane the picture is still kept below, so saving and the analyses work
    // without any page.
    if (previewPlane) {
        previewPlane->texture = plat::ui::Texture::Make(picture);
        plat::ui::Node& node = previewPlane->GetNode();
        node.SetActive(true);
        // The width stays; the height follows the picture's shape.
        float width = node.Size().x;
        // With a plane 400 wide, a 1024x768 picture gives a height of 300. A width of 0 would
        // divide by zero, so the old height stays in that case.
        if (picture.width > 0)
            node.SetSizeWithCurrentAnchors(1, width * float(picture.height) / float(picture.width));
    }
    // Moved last, because the texture and the height above are still read from the picture.
    lastScreenshot = std::move(picture);
}

// The shared end of the camera and gallery paths. An empty path counts as a failure, just like a
// file that cannot be loaded, and a failure leaves the earlier picture and preview in place.
void APITester::Picked(const std::string& path, int maxSize, bool fromCamera) {
    std::optional<plat::Image> picture = path.empty() ? std::nullopt : plat::LoadImageFile(path);
    if (fromCamera) {
        if (!picture) {
            plat::Log::Info("儲存失敗");
            ShowMessage("拍照", "儲存失敗", nullptr);
            return;
        }
        // A photo that worked is only logged and shown in the preview; the gallery path below
        // opens a message window as well.
        plat::Log::Info("儲存成功");
    } else {
        if (!picture) {
            ShowMessage("照片選擇", "挑選失敗", nullptr);
            return;
        }
        ShowMessage("照片選擇", "挑選成功", nullptr);
    }
    // The limit is applied before the picture is stored, so saving and the analyses work on the
    // reduced picture, not on the file's full size.
    ShowPreview(Limit(std::move(*picture), maxSize));
}

void APITester::TakePhoto() {
    NativeServices::Shared().TakePicture(
        [this](const std::string& path) { Picked(path, CameraMaxSize, true); });
}

void APITester::ShowGallery() {
    NativeServices::Shared().PickImage(
        "image/*", [this](const std::string& path) { Picked(path, maxImageSize, false); });
}

// Screenshots skip Limit and go to the preview at the size they were taken.
void APITester::DoScreenshot() {
    if (screenshotManager)
        screenshotManager->DoScreenshot([this](plat::Image shot) { ShowPreview(std::move(shot)); });
}

void APITester::SaveScreenshot() {
    if (!lastScreenshot)
        return;
    // Stays empty on success. Both ways of saving report through it, and the message below is
    // chosen by it alone.
    std::string error;
    if (saveToGallery) {
        error = saveToGallery(*lastScreenshot, "image");
    } else {
        std::string dir = plat::Paths::DataDir() + "/gallery";
        // The folder comes first: if it cannot be made, the write is not tried and the same error
        // text is used. The name is fixed, so each save here replaces the last one.
        if (!plat::Paths::EnsureDir(dir) ||
            !plat::SaveImageFile(*lastScreenshot, dir + "/image.png"))
            error = "cannot write " + dir + "/image.png";
    }
    ShowMessage("相簿儲存", error.empty() ? "儲存成功" : "儲存失敗, 錯誤:" + error, nullptr);
    DeleteScreenshot();
}

// Also the last step of SaveScreenshot. Afterwards saving and both analyses return at once until a
// new picture arrives.
void APITester::DeleteScreenshot() {
    lastScreenshot.reset();
    if (previewPlane) {
        previewPlane->texture.reset();
        previewPlane->GetNode().SetActive(false);
    }
}

// --- analyses ---

std::string APITester::FaceText(const std::string& body) {
    // An answer that does not parse and one without responses give the same failure text. A
    // response without faces still gets its heading, so one response with two faces makes three
    // lines and one with none makes a single line.
    auto answer = AnnotateImageResponse::FromJson(body);
    if (!answer || answer->responses.empty())
        return "偵測失敗";
    std::string text;
    for (size_t k = 0; k < answer->responses.size(); ++k) {
        text += Fill("結果{0}:\n", {std::to_string(k + 1)});
        for (const auto& face : answer->responses[k].faceAnnotations)
            text += Fill("偵測到的信心度:{0}\n", {Num(face.detectionConfidence)});
    }
    return text;
}

// Built like FaceText, but lists the description of each text annotation under its response's
// heading.
std::string APITester::OcrText(const std::string& body) {
    auto answer = AnnotateImageResponse::FromJson(body);
    if (!answer || answer->responses.empty())
        return "偵測失敗";
    std::string text;
    for (size_t k = 0; k < answer->responses.size(); ++k) {
        text += Fill("結果{0}:\n", {std::to_string(k + 1)});
        for (const auto& t : answer->responses[k].textAnnotations)
            text += Fill("辨識結果:{0}\n", {t.description});
    }
    return text;
}

void APITester::DoFaceDetection() {
    if (!cloudVisionManager || !lastScreenshot)
        return;
    cloudVisionManager->DoFaceDetection(
        *lastScreenshot,
        [this](const std::optional<std::string>& error, const std::optional<std::string>& body) {
            // An error goes to the log only, so the status keeps whatever it showed before the
            // request.
            if (error) {
                plat::Log::Info("error:" + *error);
                return;
            }
            SetStatus(FaceText(body.value_or("")));
        });
}

void APITester::DoOCR() {
    if (!cloudVisionManager || !lastScreenshot)
        return;
    cloudVisionManager->DoOCR(*lastScreenshot, [this](const std::optional<std::string>& error,
                                                      const std::optional<std::string>& body) {
        if (error) {
            plat::Log::Info("error:" + *error);
            return;
        }
        SetStatus(OcrText(body.value_or("")));
    });
}

// --- microphone and speech ---

void APITester::StartRecording() {
    if (micManager)
        micManager->StartRecording();
}

// The clip is the WAV loaded by OnRecordEnd, so there is nothing to play before the first
// recording has ended. A press during playback is ignored instead of starting over.
void APITester::PlayRecording() {
    if (speaker && speaker->clip && !speaker->IsPlaying())
        speaker->Play();
}

// Sends the newest recording. The status here only tells whether the request was accepted; the
// recognised text comes through OnRecognize, which Start installs.
void APITester::DoSpeechRecognition() {
    std::shared_ptr<const plat::PcmClip> clip = micManager ? micManager->LatestClip() : nullptr;
    if (speechRecogManager && clip && speechRecogManager->DoRecognition(*clip))
        SetStatus("語音辨識中");
    else
        SetStatus("辨識失敗");
}

// --- location and places ---

bool APITester::LocationUsable() {
    // Returning true also proves that locationServiceMgr is not null, and the three searches use
    // it without a test of their own. On false the user has already been told, so a caller just
    // returns.
    if (locationServiceMgr && locationServiceMgr->isServiceUsable())
        return true;
    ShowMessage("位置服務", "位置服務無法使用", nullptr);
    return false;
}

void APITester::ToggleLocService() {
    if (setLocServiceToggle)
        setLocServiceToggle(false, "");
    if (locationServiceMgr && locationServiceMgr->isServiceUsable()) {
        locationServiceMgr->DisableService();
        if (setLocServiceToggle)
            setLocServiceToggle(true, "啟動位置服務");
    } else if (setLocServiceToggle) {
        setLocServiceToggle(false, "啟動位置服務中");
    }
}

// Numbers the places from 1 in the order of the answer; nothing is sorted here. An answer that
// does not parse is shown raw after the failure mark, so the tester can read what the backend
// sent.
std::string APITester::NearbyText(const std::string& body) {
    auto answer = NearBySearchResponse::FromJson(body);
    if (!answer)
        return "失敗:" + body;
    std::string text = "由近至遠\n";
    for (size_t n = 0; n < answer->results.size(); ++n)
        text += "第" + std::to_string(n + 1) + "個:" + Place(answer->results[n]);
    return text;
}

std::string APITester::NearestStoreText(const std::string& body) {
    auto answer = NearestQueryResult::FromJson(body);
    if (!answer)
        return "失敗:" + body;
    return "最近的店為:" + Place(answer->result);
}

std::string APITester::CheckTypeText(const std::string& body) {
    auto answer = CheckTypeResponse::FromJson(body);
    if (!answer)
        return "失敗:" + body;
    return answer->result ? "yes" : "no";
}

// Takes a plain function pointer because the formatters are static and need no tester. The pointer
// is copied into the callback, which may run long after this call has returned; on an error the
// formatter is not called.
HttpResultCallback APITester::ShowAnswer(std::string (*format)(const std::string& body)) {
    return [this, format](const std::optional<std::string>& error,
                          const std::optional<std::string>& body) {
        SetStatus(error ? "失敗:" + *error : format(body.value_or("")));
    };
}

// The kind of place is the placeType field, which is School unless the scene changes it.
// LocationUsable is tested first, so its message appears even when there is no backend.
void APITester::DoNearBySchoolSearch() {
    if (!LocationUsable() || !backendAPI)
        return;
    const LocInfo& at = locationServiceMgr->latestData;
    backendAPI->DoNearBySearch(placeType, at.latitude, at.longitude, ShowAnswer(NearbyText));
}

void APITester::CheckIsAtSchool() {
    if (!LocationUsable() || !backendAPI)
        return;
    const LocInfo& at = locationServiceMgr->latestData;
    backendAPI->DoCheckTypeReq(placeType, at.latitude, at.longitude, ShowAnswer(CheckTypeText));
}

void APITester::SearchNearestStore() {
    if (!LocationUsable() || !backendAPI)
        return;
    const LocInfo& at = locationServiceMgr->latestData;
    backendAPI->SearchNearestStore(at.latitude, at.longitude, ShowAnswer(NearestStoreText));
}

void APITester::SchedulePush() {
    if (!backendAPI)
        return;
    // Needs no working location service: without a manager a default LocInfo is sent, otherwise
    // the latest data, whatever its age.
    const LocInfo at = locationServiceMgr ? locationServiceMgr->latestData : LocInfo{};
    // The place is sent as text, for example "25.06,121.5", and the time is a minute from now, so
    // the push can be awaited on the spot.
    backendAPI->ScheduleLocationPush(
        "api-tester", Num(at.latitude) + "," + Num(at.longitude),
        TimeManager::CurrentTime().AddSeconds(60).ToString(), "Local通知",
        [this](const std::optional<std::string>& error, const std::optional<std::string>&) {
            SetStatus(error ? "失敗:" + *error : "排程成功");
        });
}

void APITester::TestPush() {
    if (!backendAPI)
        return;
    backendAPI->TestPushNotification(
        [this](const std::optional<std::string>& error, const std::optional<std::string>&) {
            SetStatus(error ? "失敗:" + *error : "推播成功");
        });
}

// Asks for a notification 15 seconds ahead. A missing hook and a hook that returns false are
// logged alike, and the status text is not touched.
void APITester::ScheduleLocalNotification() {
    if (!scheduleNotification || !scheduleNotification(1, "Local通知", "嗨這是一筆Local的通知", 15))
        plat::Log::Error("API tester: the local notification could not be scheduled");
}

} // namespace ghostline
