// The story functions: what conversations make happen in the world and on the phone. Other
// parts reach them by operation name (as a sequence's SendToManager does); each feature plugs
// its operations in here (their names are in StoryOperations.h). An operation nobody handles
// does nothing; a conversation that sends one has its sequence command log it.
#pragma once

#include "foundation/AppDataManager.h"
#include "foundation/LatLng.h"
#include "foundation/SceneSingleton.h"
#include "platform/core/Event.h"
#include "platform/image/Image.h"
#include "services/LocInfo.h"
#include "services/NativeServices.h"
#include "story/OperationReceiver.h"
#include "story/StoryHooks.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class VideoPlayer;
}
namespace plat::ui {
class Button;
class UIButton;
class Canvas;
class RawImage;
} // namespace plat::ui

namespace ghostline {

class FunctionsManager : public SceneSingleton<FunctionsManager>, public OperationReceiver {
public:
    using Operation = std::function<void(const std::vector<std::string>& args)>;
    using Completion = std::function<void()>;

    static constexpr const char* HuntedModeKey = AppDataManager::HuntedModeKey;
    static constexpr const char* PlayVideoDelayTag = "PlayVideoDelay";
    static constexpr const char* IsBlackScreenVariable = "isBlackScreen";
    static constexpr const char* HasBeenBlackScreenVariable = "hasBeenBlackScreen";
    static constexpr const char* EyeOpenVariable = "eyeOpen";
    static constexpr const char* BadEndVariable = "badend";
    static constexpr const char* EndingVariable = "ending";
    static constexpr const char* HasPlayedCreditVariable = "hasPlayedCredit";
    static constexpr const char* HPMsgEncodedVariable = "HPMsgEncoded";
    static constexpr const char* MeetAtLibraryTimeVariable = "MeetAtLibraryTime";
    static constexpr const char* DetailSuffix = "_detail";
    // The meeting's time in full (the save key of MeetAtLibraryTime and DetailSuffix).
    static constexpr const char* MeetAtLibraryTimeDetailKey = "MeetAtLibraryTime_detail";

    // Connected by the scene; see StoryHooks.h.
    StoryHooks hooks;

    void RegisterOperation(const std::string& name, Operation operation);
    void UnregisterOperation(const std::string& name);
    bool HasOperation(const std::string& name) const;
    // The registered operation names, in order.
    std::vector<std::string> OperationNames() const;
    // Runs the named operation; false when none is registered under that name.
    bool SendToManager(const std::string& name, const std::vector<std::string>& args = {});
    bool ReceiveOperation(const std::string& name, const std::vector<std::string>& args) override {
        return SendToManager(name, args);
    }
    // Delivers an operation to every receiver on the story functions' object, and with
    // broadcast also to those on the objects below it. False when no receiver had it (or no
    // story functions exist): not an error.
    static bool DeliverOperation(const std::string& name, const std::vector<std::string>& args,
                                 bool broadcast);

    // --- the back key (FunctionsManagerBackKey.cpp) ---
    // Pages register their close control when they open. The back key (Escape on a desktop)
    // presses the animation-package button if one is registered, else clicks the engine
    // button, and empties that slot: a page registers again to catch the next press. A
    // scene change empties both (their pages are gone). A press refused because the buttons
    // are locked keeps the registration.
    void RegisterBackBtn(plat::ui::UIButton* button);
    void RegisterBackBtn(plat::ui::Button* button);
    void ClearBackBtn();
    plat::ui::UIButton* RegisteredUIBackBtn() const { return uiBackBtn; }
    plat::ui::Button* RegisteredBackBtn() const { return backBtn; }
    // What the per-frame check does when the back key was pressed in a frame.
    void OnBackKey();

    // --- black-screen and hunted modes (FunctionsManagerModes.cpp) ---
    // The callback runs once the mode is fully set up or ended.
    void SetBlackScreenMode(bool enable, Completion callback = {});
    void SetHuntedMode(bool enable, Completion callback = {});
    bool isHuntedMode() const;
    bool IsBlackScreenMode() const;

    // --- places (FunctionsManagerPlaces.cpp) ---
    // Answers whether the player is at a place of the type; never answers on a failure.
    void IsAtPlace(PlaceType placeType, StoryHooks::PlaceAnswer callback);

    // --- places for the story: schools, libraries, the hospital, the city
    // (FunctionsManagerPlaceLists.cpp, FunctionsManagerPlaceUpdates.cpp) ---
    static constexpr const char* MetaSchoolLocationsKey = "MetaSchoolLocations";
    static constexpr const char* MetaSchoolNamesKey = "MetaSchoolNames";
    static constexpr const char* MetaSchoolListUpdateTimeKey = "MetaSchoolListUpdateTime";
    static constexpr const char* LibraryLocationsKey = "LibraryLocations";
    static constexpr const char* LibraryListUpdateTimeKey = "LibraryListUpdateTime";
    static constexpr const char* UpdateSchoolCounterKey = "updateSchoolCounter";
    static constexpr const char* UpdateLibraryCounterKey = "updateLibraryCounter";
    static constexpr const char* ManuallyUpdateSchoolTimeKey = "manuallyUpdateSchoolTime";
    static constexpr const char* ManuallyUpdateLibraryTimeKey = "manuallyUpdateLibraryTime";
    static constexpr const char* SchoolOptKeyPrefix = "schoolOpt"; // + n + SchoolOptKeySuffix
    static constexpr const char* SchoolOptKeySuffix = "Loc";
    static constexpr const char* HospitalLocKey = "HospitalLoc";
    static constexpr const char* LibraryLocKey = "LibraryLoc";
    static constexpr const char* FaceDetectFailureKey = "faceDetectFailure";
    static constexpr const char* BookShelfImageName = "bookShelf.jpg";
    static constexpr int manualUpdateQuota = 3; // list fetches per 24-hour window
    static constexpr float LibraryPhotoDistanceKm = 0.15f;
    static constexpr float FaceConfidenceThreshold = 0.6f; // strictly above
    static constexpr int AcceptedFaceFailure = 3;          // this failed attempt counts as found

    std::vector<LatLng> schoolLocList; // nearest first
    std::vector<std::string> schoolNames;
    std::vector<LatLng> libraryLocList;
    // Raised after the list changed (the map redraws its pins from the lists).
    plat::Event<> onSchoolListUpdated;
    plat::Event<> onLibraryListUpdated;
    // Raised with the hospital's position once it is saved under "HospitalLoc".
    plat::Event<const LatLng&> onHospitalLocUpdated;
    // Raised when SetUpdateEntry shows or hides a manual update entry of the settings page.
    plat::Event<> onUpdateEntriesChanged;
    bool updateSchoolEntryShown = false;
    bool updateLibraryEntryShown = false;
    bool isUpdatingList = false; // one school or library fetch at a time
    bool showUpdateCompleteMsg = false;
    bool isSettingClosestHospital = false;
    PlaceType libType = PlaceType::Library;

    void SetCurPlayerLoc();
    void SetDialogSchoolOptions();
    void SetMetaSchoolLocFromPlayerOptions(const std::string& optionText);
    void UpdateSchoolListIfNeeded();
    void UpdateSchoolMaunally();
    void UpdateLibraryManually();
    void GetListOfLibrary();
    void LoadListOfLibrary();
    void UpdateLibraryList();
    void ClearLibraryList();
    void SetLibraryLocForMeeting();
    void SetClosestHospital();
    void SetUpdateEntry(const std::string& command);
    // The game reset: empties the school and library lists and announces both.
    void ResetPlaceLists();
    // The library pins the map shows: the library list, or the library the player was at.
    std::vector<LatLng> LibraryPins() const;

    // --- photo tasks (FunctionsManagerPhotos.cpp, FunctionsManagerPhotoTasks.cpp) ---
    using ImageCallback = std::function<void(std::optional<plat::Image> image)>;
    int maxImageSize = 1024; // longest side of a photo taken or picked
    CropSettings cropViewSettings;
    // The portrait template a found face is pasted into, and where.
    std::optional<plat::Image> patch;
    static constexpr int PatchRectX = 0, PatchRectY = 196, PatchRectWidth = 460,
                         PatchRectHeight = 316;

    void TakePhotoAndDetectWord(const std::string& fileName);
    void ChoosePhotoAndDetectFace();
    void SavePhotoToStore(const std::string& fileName);
    void SaveScreenshotToStore(const std::string& fileName);
    // A picture from the gallery or the camera, then the crop view; nothing when cancelled or
    // unreadable.
    void GetPhoto(bool fromGallery, ImageCallback callback);
    // A picture from the gallery or the camera, its longest side at most maxSize.
    void LoadImageFromCamOrGallery(bool fromGallery, ImageCallback callback, int maxSize);
    // The library at the position, as the backend confirms it: the place, or nothing when it
    // is no library; `failed` when the backend could not be asked.
    void GetLibInfo(const LatLng& libraryLoc,
                    std::function<void(std::optional<PlaceData> place, bool failed)> callback);
    void DetectFaceSucceed(const plat::Image& picked);
    // The shelf number of the bookshelf photo in recognised text.
    static bool HasShelfNumber(const std::string& text);
    // Why the last picture could not be used ("" when the player cancelled).
    std::string lastPhotoError;
    // Tells waiting conversations to go on ("PhotoPicked", "SchoolOptSet", ...).
    void SendSequencerMessage(const std::string& message);

    // --- meetings (FunctionsManagerMeetings.cpp) ---
    // The library meeting `minutes` (a decimal text) from now: the date-time under
    // "MeetAtLibraryTime_detail", its hh:mm in the variable "MeetAtLibraryTime". Reached by
    // name as "SetMeetAtLibraryTimeIn" once ConnectStoryFunctions has run.
    void SetMeetAtLibraryTimeIn(const std::string& minutesText);

    // --- videos and endings (FunctionsManagerEndings.cpp) ---
    // Plays a video of the app's content after `delay` seconds; a request while one waits is
    // dropped (its callback never runs).
    void PlayVideoWithDelay(const std::string& videoName, bool notTransparent, bool cannotBeStopped,
                            bool portrait, double delay, Completion onEnd);
    void PlayFullPageVideo(const std::string& url, int backgroundColorIndex, Completion onEnd,
                           bool cannotBeStopped, int orientation);
    // The address of a file among the app's read-only content (its media folder).
    static std::string GetStreamingAssetURL(const std::string& fileName);
    // Plays a video of the content on the AR cards' player (stopping what it plays).
    void PlayARCardVideo(const std::string& fileName);
    // Shows the AR player's pictures in arVideoImg once prepared, sized to arRootCanvas and
    // turned by arVideoOrient, and hides them at the end. Once, after the fields are set.
    void ConnectARVideoOutput();
    void ShowEndingPopup();
    void ShowBadEndDialog();
    void SetBadEnd();
    void ShowBadEndUI();

    // The AR cards' video output (scene values).
    plat::VideoPlayer* arVideoPlayer = nullptr;
    plat::ui::RawImage* arVideoImg = nullptr;
    plat::ui::Canvas* arRootCanvas = nullptr;
    int arVideoOrient = 0; // 0 turns the picture by -90 degrees

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnARVideoPrepared();
    void OnARVideoEnded();
    bool arOutputConnected = false;

    void SetVariable(const std::string& name, const plat::DynValue& value);
    plat::DynValue GetVariable(const std::string& name) const;
    void ShowMessage(const std::string& messageKey, const std::string& titleKey,
                     Completion onClose);

    // The places and photo tasks' own steps.
    void ShowText(const std::string& text);
    void WithLocation(std::function<void(const LocInfo&)> mainLogic, Completion onFailure);
    void FetchSchoolList(const LocInfo& fix);
    void FetchLibraryList(const LocInfo& fix);
    void CountFetch(const char* counterKey, const char* windowKey);
    void ShowRemainingQuota(const char* counterKey);
    void ManualUpdate(const char* counterKey, const char* windowKey, bool school);
    void DetectWordAtLibrary(const std::string& fileName, const LocInfo& fix);
    // Expires with this object: a location answer that comes later finds it gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    std::map<std::string, Operation, std::less<>> operations;
    plat::ui::UIButton* uiBackBtn = nullptr;
    plat::ui::Button* backBtn = nullptr;
    int sceneChangedId = 0;
};

} // namespace ghostline
