// App-wide save keys, the list of saved pictures, and the process-wide flags the pages share.
#pragma once

#include "foundation/SceneSingleton.h"

#include <array>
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

    // Process-wide, not saved.
    bool resetGame = false;
    bool introPlayed = false;
    bool mapPinsHasBeenScaledDown = false;
    bool printNumResponse = false;
    bool isInited = false;

    // The player has registered: the name key exists (a reset keeps it, holding "").
    static bool HasPlayerRegistered();
};

} // namespace ghostline
