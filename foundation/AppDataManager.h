// App-wide save keys, the list of saved pictures, the process-wide flags the pages share, and
// the one-time start-up: language, notification channel, runtime permissions, then location
// and AR. What the start-up reaches above the foundation goes through `hooks`.
#pragma once

#include "foundation/AppStartHooks.h"
#include "foundation/SceneSingleton.h"
#include "platform/routine/Routine.h"

#include <array>
#include <functional>
#include <string>

namespace ghostline {

class AppDataManager : public SceneSingleton<AppDataManager> {
public:
    static constexpr const char* AppVerKey = "com.tarq.zav.client";
    static constexpr const char* PlayerNameKey = "playerName";
    static constexpr const char* PlayerPortraitKey = "ZAVPlayerPortrait.png";
    static constexpr const char* PlayerModifiedPhotoKey = "ZAVModifiedPhoto.png";
    static constexpr const char* PlayerEmailKey = "ZAVPlayerEmail";
    static constexpr const char* PlayerLanguageKey = "ZAVPlayerLanguage";
    static constexpr const char* PageProgress = "ZAVPageProgress";
    static constexpr const char* HuntedModeKey = "ZAVHuntedMode";
    static constexpr const char* HasShownMapExp = "hasShownMapExplain";
    static constexpr const char* IntroHasPlayed = "firstIntroPlayed";

    // Reset and data clearing delete exactly these pictures of the image store.
    static constexpr std::array<const char*, 3> listOfSavedImages = {
        "ZAVPlayerPortrait.png", "ZAVModifiedPhoto.png", "bookShelf.jpg"};

    static constexpr int playerID = 1; // the player's actor in the conversation database
    static constexpr const char* channelID = "MobileNotification";
    static constexpr const char* channelName = "Default Game Channel";
    static constexpr const char* channelDescription = "Generic notifications";
    static constexpr const char* TraditionalChinese = "繁體中文";
    // The permissions asked for, in this order.
    static constexpr std::array<AppPermission, 5> RequiredPermissions = {
        AppPermission::Camera, AppPermission::FineLocation, AppPermission::CoarseLocation,
        AppPermission::ReadExternalStorage, AppPermission::WriteExternalStorage};

    // Process-wide, not saved.
    bool resetGame = false;
    bool introPlayed = false;
    bool mapPinsHasBeenScaledDown = false;
    bool printNumResponse = false;
    bool isInited = false;

    // Connected by the scene; see AppStartHooks.h.
    AppStartHooks hooks;

    // The app's version text.
    static std::string AppVer();
    // The player has registered: the name key exists (a reset keeps it, holding "").
    static bool HasPlayerRegistered();

    // The one-time start-up, at most once per process; never waits.
    plat::Routine Init();
    // Starts Init as a routine of this object unless it has been started.
    void StartInit();
    // Init has run to its end in this process.
    bool InitFinished() const { return isInited && !initHandle.IsRunning(); }

    // Asks for every permission of RequiredPermissions; `cb` (may be empty) runs once all are
    // answered. A short answer shows "PermissionNotEnough" and asks again once it is closed.
    void RequestPermissions(std::function<void()> cb);
    void UseTraditionalChinese();
    void EnableLocService();
    void EnableAR();
    void ClearAppData();
    void UpdateAppVer();

private:
    plat::RoutineHandle initHandle;
    bool arCamFound = false;
};

} // namespace ghostline
