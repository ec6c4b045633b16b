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
#include "platform/time/DateTime.h"
#include "services/LocInfo.h"
#include "services/NativeServices.h"
#include "story/HauntedModeEvents.h"
#include "story/OperationReceiver.h"
#include "story/PageSequenceHooks.h"
#include "story/StoryHooks.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

class MultiOutputTimer;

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
    // The callback runs once the mode is fully set up (target shown) or ended; never when
    // the set-up fails (no location, no target), which leaves the flags as asked.
    void SetBlackScreenMode(bool enable, Completion callback = {});
    void SetHuntedMode(bool enable, Completion callback = {});
    bool isHuntedMode() const;
    bool IsBlackScreenMode() const;
    // The glitch on, the countdown display set, the warning window; its closing goes on with
    // EnableBlackScreenModeMainLogic.
    void ShowBlackScreenWarning(Completion callback);
    // The target (the stored one unless forceResetTargetLoc), the picture, the map and the
    // target watch. Also run by the map when it resumes.
    void EnableBlackScreenModeMainLogic(Completion callback);
    // At start, once the dialogue variables are loaded: a saved black-screen or hunted mode
    // is set up again before `then` runs (and `then` waits for it); otherwise `then` at once.
    void RestoreSavedMode(Completion then);
    // The countdown of hunted mode; created on the story functions' object when first asked.
    MultiOutputTimer& HuntedModeTimer();
    const HauntedScreenState& HauntedScreen() const { return hauntedScreen; }
    // Whether the player is within 0.2 km of a school of the story's list (the first one in
    // order); one check at a time, and no callback when the location cannot be had.
    void CheckIsCloseToSchool(Completion callback);
    bool IsCurrentlyCloseToSchool() const { return isCurrentlyCloseToSchool; }
    // Into the 3D school: names it after the chosen school unless a name is set, saves the
    // dialogue data and loads the scene.
    void GoToMetaSchool();

    static constexpr const char* CheckIsCloseToTargetRoutineTag = "CheckIsCloseToTargetRoutine";
    static constexpr const char* IsCloseToSchoolVariable = "isCloseToSchool";
    static constexpr const char* MetaSchoolNameVariable = "MetaSchoolName";
    static constexpr const char* MetaSchoolLocationsKey = "MetaSchoolLocations";
    static constexpr const char* MetaSchoolNamesKey = "MetaSchoolNames";
    static constexpr const char* MetaSchoolSceneName = "MainGame";
    static constexpr float CloseToSchoolKm = 0.2f;

    HauntedModeEvents modeEvents;
    float checkBlackScreenPeriod = 3; // seconds between two target checks
    float huntedModeDuration = 300;   // seconds of the hunted countdown
    bool forceResetTargetLoc = false;
    MultiOutputTimer* huntedModeTimer = nullptr;
    int currentSchoolIndex = -1;

    // --- places (FunctionsManagerPlaces.cpp) ---
    // Answers whether the player is at a place of the type; never answers on a failure.
    void IsAtPlace(PlaceType placeType, StoryHooks::PlaceAnswer callback);

    // --- places for the story: schools, libraries, the hospital, the city
    // (FunctionsManagerPlaceLists.cpp, FunctionsManagerPlaceUpdates.cpp; the school keys are
    // above, with the proximity check) ---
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
    // The date-and-time picker: the variable gets the picked time as "MM/dd HH:mm tt" and the
    // save its date-time under the variable's name + "_detail"; a past time gives the
    // "PickPastTimeErrorMsg" window and an empty variable, as does a cancel. "TimePicked" is
    // sent in every case.
    void PickDateTime(const std::string& variableName);
    // The date picker for the hospital meeting at `timeOfDay` ("hh:mm tt", e.g. "03:00 PM"):
    // "MeetAtHospitalTime" gets "yyyy/MM/dd " + timeOfDay, the save its date-time; cancel, a
    // past time or an unreadable time empties the variable. "TimePicked" always.
    void PickDateToMeetAtHospital(const std::string& timeOfDay);
    // The hospital meeting tomorrow at `timeOfDay`, without a picker; "TimePicked".
    void SetMeetAtHospitalTimeTomorrow(const std::string& timeOfDay);
    // A reminder at the date-time saved under `key`, with the texts "ZAVForum/" + key +
    // "_msg" and "ZAVForum/NotificationTitle".
    void ScheduleMeetAtLoc(const std::string& key);
    // A local notification of the game's channel at `deliveryTime` (local, game clock).
    void SendNotification(const std::string& title, const std::string& body,
                          const plat::DateTime& deliveryTime);
    // "yyyy/MM/dd hh:mm tt" in US English (two-digit fields, AM or PM); none otherwise.
    static std::optional<plat::DateTime> ParseUsDateTime(std::string_view text);
    // "MM/dd HH:mm tt" with the US English day period ("12/25 15:30 PM").
    static std::string FormatPickedTime(const plat::DateTime& time);

    static constexpr const char* TimePickedMsg = "TimePicked";
    static constexpr const char* MeetAtHospitalTimeVariable = "MeetAtHospitalTime";
    static constexpr const char* MeetAtHospitalTimeDetailKey = "MeetAtHospitalTime_detail";
    static constexpr const char* PickPastTimeErrorMsg = "PickPastTimeErrorMsg";
    static constexpr const char* GeneralErrorTitle = "GeneralErrorTitle";
    static constexpr const char* GeneralMsgTitle = "GeneralMsgTitle";
    static constexpr const char* BadEndDialogMsg = "BadEndDialogMsg";
    static constexpr const char* NotificationTitleTerm = "ZAVForum/NotificationTitle";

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
    // Yes (0) resets the game; any other answer does nothing.
    void ShowResetDialog();

    // --- the first-run pages and the page progress (FunctionsManagerPages.cpp) ---
    static constexpr const char* PageProgressKey = AppDataManager::PageProgress;
    // Connected by the scene; see PageSequenceHooks.h.
    PageSequenceHooks pageSequence;
    int currentPageProgress() const;
    void SetCurrentPageProgress(int progress);
    // Shows the next first-run page, or once they are done starts the story and shows the home
    // page (or the bad-end page, or restores a black-screen mode first).
    plat::Routine ShowPage(bool immediate, bool noIncrement);
    // ShowPage as a routine of this object.
    void StartShowPage(bool immediate, bool noIncrement);
    // Saves the dialogue data now and says so in a message window (the save hook below).
    void SaveDataManually();
    // Saves the dialogue data; connected by the scene. Empty: logged.
    std::function<void()> saveDialogData;

    // The AR cards' video output (scene values).
    plat::VideoPlayer* arVideoPlayer = nullptr;
    plat::ui::RawImage* arVideoImg = nullptr;
    plat::ui::Canvas* arRootCanvas = nullptr;
    int arVideoOrient = 0; // 0 turns the picture by -90 degrees
    // The card video player is going with its scene: forgotten (with its output) when it is
    // the one in use, so that the phone's next build can give a new one.
    void ForgetARVideoPlayer(const plat::VideoPlayer* player);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetGlitch(bool on);
    void SetBackground(bool shown);
    void SetCountdownShown(bool shown);
    void StartTargetWatch();
    void OnHuntedTimeUp();
    HauntedScreenState hauntedScreen;
    bool isCurrentlyCloseToSchool = false;
    bool isCheckingCloseToSchool = false;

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
