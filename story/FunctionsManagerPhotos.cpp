// The steps the photo tasks share: getting a picture from the gallery or the camera (through
// the phone's native-service pages), the crop view, the library confirmation and the
// portrait with the found face.
#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/net/JsonValue.h"
#include "services/BackendAPI.h"
#include "services/ImageUtility.h"
#include "story/FunctionsManager.h"
#include "story/PhotoFileUtility.h"
#include "story/StoryMessages.h"

#include <regex>

namespace ghostline {

namespace {

constexpr const char* ImageMimeType = "image/*";
// Appended directly to the content directory, so the leading slash is needed.
constexpr const char* PatchPicture = "/pictures/Images/PortraitPatch.png";

} // namespace

// Looks for an 8 followed by two digits anywhere in the text, without regard to what stands around
// it: "A823.5" matches, and so does "1805" through its "805", but "82" does not. The pattern is
// static, so it is compiled once, on the first call.
bool FunctionsManager::HasShelfNumber(const std::string& text) {
    static const std::regex shelfNumberTester("(8\\d\\d)");
    return std::regex_search(text, shelfNumberTester);
}

void FunctionsManager::LoadImageFromCamOrGallery(bool fromGallery, ImageCallback callback,
                                                 int maxSize) {
    // Cleared at the start of every request. Text found here afterwards thus belongs to the latest
    // one, which is how the tasks tell a file that failed to load from a cancelled choice.
    lastPhotoError.clear();
    auto answer = [callback, maxSize](const std::string& path) {
        FunctionsManager* self = GetInstanceDirectly();
        // An empty path means that no picture was chosen or taken. The caller gets no image, and
        // the error text stays empty.
        if (path.empty()) {
            if (callback)
                callback(std::nullopt);
            return;
        }
        std::string error;
        auto image = PhotoFileUtility::Load(path, maxSize, error);
        if (!image) {
            plat::Log::Error("photo task: " + error);
            // Written before the callback runs, since the photo tasks read it there to decide on a
            // message.
            if (self)
                self->lastPhotoError = error;
        }
        if (callback)
            callback(std::move(image));
    };
    if (fromGallery)
        NativeServices::Shared().PickImage(ImageMimeType, std::move(answer));
    else
        NativeServices::Shared().TakePicture(std::move(answer));
}

// Loads, then crops, and hands over the cropped picture or nothing. A cancel, a load failure and
// an empty crop all arrive as nullopt; only the load failure leaves a text in lastPhotoError.
void FunctionsManager::GetPhoto(bool fromGallery, ImageCallback callback) {
    LoadImageFromCamOrGallery(
        fromGallery,
        [callback](std::optional<plat::Image> image) {
            FunctionsManager* self = GetInstanceDirectly();
            if (!image || !self) {
                if (callback)
                    callback(std::nullopt);
                return;
            }
            // Every photo task crops the same way: a rectangle from the whole picture.
            self->cropViewSettings.oval = false;
            self->cropViewSettings.initialMargin = 0;
            self->cropViewSettings.showGuidelines = false;
            NativeServices::Shared().CropImage(std::move(*image), self->cropViewSettings,
                                               [callback](std::optional<plat::Image> cropped) {
                                                   // An empty crop is turned into "no picture", so that
                                                   // callers need to test only the optional and never
                                                   // store an image without content.
                                                   if (cropped && cropped->Empty())
                                                       cropped.reset();
                                                   if (callback)
                                                       callback(std::move(cropped));
                                               });
        },
        maxImageSize);
}

// The callback gets one of three answers: a place with failed false for a confirmed library, no
// place with failed false when it is not confirmed, and no place with failed true when the request
// failed or its answer could not be read.
void FunctionsManager::GetLibInfo(
    const LatLng& libraryLoc,
    std::function<void(std::optional<PlaceData> place, bool failed)> callback) {
    BackendAPI::Instance().DoCheckTypeReq(
        PlaceType::Library, float(libraryLoc.latitude), float(libraryLoc.longitude),
        [callback](const std::optional<std::string>& error,
                   const std::optional<std::string>& body) {
            if (!callback)
                return;
            if (error) {
                plat::Log::Warning("library check: " + *error);
                callback(std::nullopt, true);
                return;
            }
            std::string why;
            auto response = CheckTypeResponse::FromJson(body.value_or(""), &why);
            if (!response) {
                plat::Log::Error("library check: the backend's answer is unreadable: " + why);
                callback(std::nullopt, true);
                return;
            }
            if (!response->result) {
                callback(std::nullopt, false);
                return;
            }
            // A yes without the place would record a library at (0,0).
            auto raw = plat::JsonValue::Parse(body.value_or(""));
            // The raw text is parsed again because the typed response cannot show whether "place"
            // was there: a missing one would look like a place with default values.
            if (!raw || !(*raw)["place"].IsObject()) {
                plat::Log::Error("library check: the backend confirmed a library without it");
                callback(std::nullopt, false);
                return;
            }
            callback(response->place, false);
        });
}

void FunctionsManager::DetectFaceSucceed(const plat::Image& picked) {
    // Set before the portrait is made, so the story goes on with a found face even if the template
    // is missing or the portrait cannot be stored.
    SetVariable(StoryMessages::IsFaceVariable, true);
    // The template is loaded on first use and kept. After a failed load it stays empty, so the
    // next face photo tries again.
    if (!patch) {
        const std::string path = plat::Paths::ContentDir() + PatchPicture;
        patch = plat::LoadImageFile(path);
        if (!patch) {
            plat::Log::Error("photo task: no portrait template at " + path +
                             "; the portrait is not made");
            return;
        }
    }
    plat::Image photo = picked; // scaled and turned in place
    plat::Image portrait = ImageUtility::ApplyPatch(
        photo, *patch, {PatchRectX, PatchRectY, PatchRectWidth, PatchRectHeight});
    // The portrait has a fixed key of its own, so the picked photo itself is not stored here. A
    // failed save is only logged and does not take back the variable set above.
    if (!ESCacheMgr::Instance().SaveImage(portrait, AppDataManager::PlayerModifiedPhotoKey))
        plat::Log::Error("photo task: the portrait could not be stored");
}

} // namespace ghostline
