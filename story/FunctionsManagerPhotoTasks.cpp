// The photo tasks a conversation sets: the bookshelf photo at a library (read for a shelf
// number), the face photo (pasted onto the player's portrait), a photo or a screenshot for
// later. Each ends with "PhotoPicked" whatever its outcome; a task whose answer is dropped on
// the way (a screenshot refused, a request cancelled) ends when its last step is forgotten,
// so that no conversation waits forever.
#include "foundation/ESCacheMgr.h"
#include "platform/core/Log.h"
#include "platform/save/ImageStore.h"
#include "platform/ui/UIAnimation.h"
#include "services/CloudVisionManager.h"
#include "services/LocationServiceMgr.h"
#include "services/ScreenshotManager.h"
#include "services/ServiceMessages.h"
#include "services/ServiceTextUtility.h"
#include "story/FunctionsManager.h"
#include "story/StoryMessages.h"

namespace ghostline {

namespace {

// One running task: holds the button lock while it runs and ends once, with "PhotoPicked".
class PhotoTask {
public:
    // The lock is taken when the task is built, so the buttons are blocked from the first step on,
    // before any picture is asked for.
    explicit PhotoTask(bool lockButtons) : locked(lockButtons) {
        if (locked)
            plat::ui::UIAnimation::LockButtons();
    }
    // The callbacks of a task share it through a Task pointer. When the last of them is destroyed
    // without having run, the task ends here, and the conversation still gets its message.
    ~PhotoTask() { End(); }
    PhotoTask(const PhotoTask&) = delete;
    PhotoTask& operator=(const PhotoTask&) = delete;

    void End() {
        if (ended)
            return;
        // Set before the unlocking and the message, so that a call to End() made in response to
        // either returns at once. Steps may therefore call End() freely: the later call from the
        // destructor does nothing.
        ended = true;
        if (locked)
            plat::ui::UIAnimation::UnlockButtons();
        // The buttons are released even when the story functions are gone; only the message is
        // left out then.
        if (FunctionsManager* self = FunctionsManager::GetInstanceDirectly())
            self->SendSequencerMessage(StoryMessages::PhotoPicked);
    }

private:
    // Remembers whether this task took the lock, so that a task built without it does not release
    // one held by somebody else.
    bool locked;
    bool ended = false;
};

using Task = std::shared_ptr<PhotoTask>;

// The name is checked before anything is asked of the player, so that a task that could not
// store its picture records nothing.
bool CheckImageName(const char* task, const std::string& fileName) {
    // CheckName answers with the reason for a refusal, and an empty string means the name can be
    // used. Callers must send "PhotoPicked" themselves after a refusal, because no PhotoTask
    // exists yet to do it.
    if (std::string why = plat::ImageStore::CheckName(fileName); !why.empty()) {
        plat::Log::Error(std::string(task) + ": cannot store a picture as \"" + fileName +
                         "\": " + why);
        return false;
    }
    return true;
}

// Replaces any earlier picture of the name.
bool StorePicture(const plat::Image& picture, const std::string& fileName) {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    if (cache.ImageExists(fileName))
        cache.DeleteImage(fileName);
    // The result matters to the caller: the bookshelf task stops on false, while the plain photo
    // and screenshot tasks leave it at the log entry.
    if (cache.SaveImage(picture, fileName))
        return true;
    plat::Log::Error("photo task: the picture could not be stored as " + fileName);
    return false;
}

// The pieces are joined with nothing between them, so a shelf number that was read in two parts is
// still found: "82" and "3" become "823".
std::string JoinedText(const AnnotateImageResponse& answer) {
    std::string text;
    for (const auto& response : answer.responses)
        for (const auto& annotation : response.textAnnotations)
            text += annotation.description;
    return text;
}

bool HasFace(const AnnotateImageResponse& answer) {
    // One face is enough, but its confidence must lie above the threshold; a value equal to it
    // does not count.
    for (const auto& response : answer.responses)
        for (const auto& face : response.faceAnnotations)
            if (face.detectionConfidence > FunctionsManager::FaceConfidenceThreshold)
                return true;
    return false;
}

} // namespace

void FunctionsManager::TakePhotoAndDetectWord(const std::string& fileName) {
    if (!CheckImageName("TakePhotoAndDetectWord", fileName)) {
        SendSequencerMessage(StoryMessages::PhotoPicked);
        return;
    }
    // No task exists while the location is awaited, so the buttons are not locked yet and the
    // refusal branch has to send the message itself.
    WithLocation([this, fileName](const LocInfo& fix) { DetectWordAtLibrary(fileName, fix); },
                 [] {
                     if (FunctionsManager* self = GetInstanceDirectly())
                         self->SendSequencerMessage(StoryMessages::PhotoPicked);
                 });
}

// Each step starts in the callback of the one before it: library in range, backend confirmation,
// photo, storing, text detection. Every callback captures the task, which keeps the buttons locked
// and the conversation waiting until one branch ends it.
void FunctionsManager::DetectWordAtLibrary(const std::string& fileName, const LocInfo& fix) {
    Task task = std::make_shared<PhotoTask>(true);
    const LatLng* library = nullptr;
    for (const LatLng& candidate : libraryLocList)
        if (LocationServiceMgr::GetDistance(fix.latitude, fix.longitude, float(candidate.latitude),
                                            float(candidate.longitude)) < LibraryPhotoDistanceKm) {
            // The first library within range is taken, even if a later one is nearer. The pointer
            // leads into libraryLocList and holds only while the list is unchanged; GetLibInfo
            // copies the coordinates out before it sends its request, so the clearing further down
            // does not affect it.
            library = &candidate;
            break;
        }
    if (!library) {
        ShowMessage(StoryMessages::TakePhotoWrongPlaceMsg, StoryMessages::GeneralErrorTitle, {});
        task->End();
        return;
    }
    GetLibInfo(*library, [task, fileName](std::optional<PlaceData> place, bool failed) {
        FunctionsManager* self = GetInstanceDirectly();
        // Returning without End() is enough here: the task ends when this callback, its last
        // holder, is destroyed.
        if (!self)
            return;
        // A request that failed and a place that is no library are told apart, so that the player
        // sees a network message for the first and a message about the place for the second.
        if (failed) {
            ServiceMessages::ShowErrorMessage(ServiceErrorKind::Network);
            task->End();
            return;
        }
        if (!place) {
            self->ShowMessage(StoryMessages::MapInfoFetchErrorMsg, StoryMessages::GeneralErrorTitle,
                              {});
            task->End();
            return;
        }
        self->GetPhoto(false, [task, fileName, place](std::optional<plat::Image> picture) {
            FunctionsManager* self = GetInstanceDirectly();
            if (!self)
                return;
            // A cancelled photo also arrives without a picture, so this task shows the failure
            // message for it too, unlike the face photo, which stays silent on a cancel.
            if (!picture || !StorePicture(*picture, fileName)) {
                self->ShowMessage(StoryMessages::PhotoSelectedFailedMsg,
                                  StoryMessages::GeneralErrorTitle, {});
                task->End();
                return;
            }
            // The player was at this library: the map drops the list's pins for it.
            self->SetVariable(StoryMessages::IsCloseToLibraryVariable, true);
            ESCacheMgr& cache = ESCacheMgr::Instance();
            // The position saved is the one the backend confirmed, not the entry of the list that
            // was matched.
            cache.Save(LibraryLocKey, ServiceTextUtility::PositionText(place->lat, place->lng));
            self->SetVariable(StoryMessages::LibraryNameVariable, place->name);
            if (cache.KeyExists(LibraryLocationsKey))
                cache.DeleteKey(LibraryLocationsKey);
            // Both the saved list and the one in memory are dropped before the event, so that a
            // listener that rebuilds its pins finds none left.
            self->libraryLocList.clear();
            self->onLibraryListUpdated.Raise();

            // The visit to the library is already recorded at this point. Whatever the text
            // detection answers decides only whether the shelf photo counts as taken.
            const bool started = CloudVisionManager::Instance().DoOCR(
                *picture, [task](const std::optional<std::string>& error,
                                 const std::optional<std::string>& body) {
                    FunctionsManager* self = GetInstanceDirectly();
                    if (error) {
                        plat::Log::Warning("bookshelf photo: text detection failed: " + *error);
                    } else if (auto answer = AnnotateImageResponse::FromJson(body.value_or(""))) {
                        if (self && HasShelfNumber(JoinedText(*answer)))
                            self->SetVariable(StoryMessages::IsShelfPhotoTakenVariable, true);
                    } else {
                        plat::Log::Warning("bookshelf photo: the answer holds no text");
                    }
                    // Ends after the variable is written, because "PhotoPicked" lets the
                    // conversation go on and it may ask for the result straight away.
                    task->End();
                });
            // A refused request does not bring an answer to wait for, so the task is ended here.
            // Should the callback have ended it already, this second call changes nothing.
            if (!started) {
                plat::Log::Warning("bookshelf photo: text detection refused");
                task->End();
            }
        });
    });
}

void FunctionsManager::ChoosePhotoAndDetectFace() {
    Task task = std::make_shared<PhotoTask>(true);
    GetPhoto(true, [task](std::optional<plat::Image> picture) {
        FunctionsManager* self = GetInstanceDirectly();
        if (!self)
            return;
        if (!picture) {
            // An empty error text means that the player backed out, which needs no message. It is
            // filled only when the chosen file could not be loaded.
            if (!self->lastPhotoError.empty())
                self->ShowMessage(StoryMessages::PhotoSelectedFailedMsg,
                                  StoryMessages::GeneralErrorTitle, {});
            task->End();
            return;
        }
        // The picture is moved into shared storage because it is needed again when the answer
        // arrives, long after this callback has returned and its own copy is gone.
        auto picked = std::make_shared<plat::Image>(std::move(*picture));
        const bool started = CloudVisionManager::Instance().DoFaceDetection(
            *picked, [task, picked](const std::optional<std::string>& error,
                                    const std::optional<std::string>& body) {
                FunctionsManager* self = GetInstanceDirectly();
                if (!self)
                    return;
                // A failed request says nothing about the photo, so it is not added to the count
                // of photos without a face.
                if (error) {
                    plat::Log::Warning("face photo: face detection failed: " + *error);
                    ServiceMessages::ShowErrorMessage(ServiceErrorKind::Network);
                    task->End();
                    return;
                }
                // An answer without annotations is a photo without a face.
                auto answer = AnnotateImageResponse::FromJson(body.value_or(""));
                if (answer && HasFace(*answer)) {
                    self->DetectFaceSucceed(*picked);
                } else {
                    ESCacheMgr& cache = ESCacheMgr::Instance();
                    const int32_t failures = cache.Load<int32_t>(FaceDetectFailureKey, 0) + 1;
                    cache.Save(FaceDetectFailureKey, failures);
                    // After enough failures a photo is accepted with no face found, so that the
                    // player is not stuck. If AcceptedFaceFailure were 3, a stored count of 1
                    // would become 2 and change nothing, while a stored 2 would become 3 and let
                    // this photo through. The count is saved and goes on after a restart.
                    if (failures == AcceptedFaceFailure)
                        self->DetectFaceSucceed(*picked);
                }
                task->End();
            });
        if (!started) {
            plat::Log::Warning("face photo: face detection refused");
            task->End();
        }
    });
}

void FunctionsManager::SavePhotoToStore(const std::string& fileName) {
    if (!CheckImageName("SavePhotoToStore", fileName)) {
        SendSequencerMessage(StoryMessages::PhotoPicked);
        return;
    }
    Task task = std::make_shared<PhotoTask>(true);
    // Three outcomes end the same way: a picture is stored, a file that could not be loaded brings
    // a message, and a cancel passes silently. The task ends after the storing, so the
    // conversation can find the picture when it goes on.
    GetPhoto(false, [task, fileName](std::optional<plat::Image> picture) {
        FunctionsManager* self = GetInstanceDirectly();
        if (picture)
            StorePicture(*picture, fileName);
        else if (self && !self->lastPhotoError.empty())
            self->ShowMessage(StoryMessages::PhotoSelectedFailedMsg,
                              StoryMessages::GeneralErrorTitle, {});
        task->End();
    });
}

void FunctionsManager::SaveScreenshotToStore(const std::string& fileName) {
    if (!CheckImageName("SaveScreenshotToStore", fileName)) {
        SendSequencerMessage(StoryMessages::PhotoPicked);
        return;
    }
    // This task takes no button lock, so End() has none to release and only sends the message.
    Task task = std::make_shared<PhotoTask>(false);
    // A capture refused because another is pending drops this callback: the task then ends.
    ScreenshotManager::Instance().DoScreenshot([task, fileName](plat::Image screen) {
        // An empty image stands for a failed capture. It is not stored, so an earlier picture of
        // the same name stays in place.
        if (screen.Empty())
            plat::Log::Error("SaveScreenshotToStore: the screen could not be captured");
        else
            StorePicture(screen, fileName);
        task->End();
    });
}

} // namespace ghostline
