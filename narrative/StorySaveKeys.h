// The story's keys in the save cache, in one table with what a reset does with each. The store
// saves and restores them (DialogDataManager.cpp), the reset goes through the table
// (DialogDataManagerReset.cpp), and every other reader or writer uses these constants.
//
// Not listed here, since they are made per item: each conversation's history (the store's key
// format), its "_LatestTime" and "_PostTime" keys (deleted by a reset with the history), each
// character's unread count (set to 0), and the database's variables (saved by name; a reset
// gives them their initial values but keeps the endings seen).
#pragma once

#include "foundation/AppDataManager.h"
#include "narrative/CharacterManager.h"
#include "story/FunctionsManager.h"

#include <array>

namespace ghostline {

struct StorySaveKeys {
    enum class OnReset {
        Delete,  // gone: the story starts without it
        Rewrite, // written anew with the value a new story starts from (the reset says which)
        Keep,    // outlives the reset (the player's settings and the friend-list order, which
                 // the reset's save writes as it stands)
    };
    struct Key {
        const char* name;
        OnReset onReset;
    };

    // --- the dialogue store ---
    static constexpr const char* PostOrder = "dialogSys_postOrder";
    static constexpr const char* NotificationMsgs = "dialogSys_notificationMsgs";
    static constexpr const char* TotalUnreadMsg = "TotalUnreadMsg"; // the friend list's badge

    // --- places and meetings (the story functions) ---
    static constexpr const char* MeetAtLibraryTimeDetail =
        FunctionsManager::MeetAtLibraryTimeDetailKey;
    static constexpr const char* MeetAtHospitalTimeDetail = "MeetAtHospitalTime_detail";
    static constexpr const char* HospitalLoc = FunctionsManager::HospitalLocKey;
    static constexpr const char* LibraryLoc =
        FunctionsManager::LibraryLocKey; // also a Lua variable
    static constexpr const char* LibraryLocations = FunctionsManager::LibraryLocationsKey;
    static constexpr const char* MetaSchoolLocations = FunctionsManager::MetaSchoolLocationsKey;
    static constexpr const char* MetaSchoolNames = FunctionsManager::MetaSchoolNamesKey;
    static constexpr const char* UpdateSchoolCounter = FunctionsManager::UpdateSchoolCounterKey;
    static constexpr const char* UpdateLibraryCounter = FunctionsManager::UpdateLibraryCounterKey;

    static constexpr std::array<Key, 17> All = {{
        {PostOrder, OnReset::Delete},
        {NotificationMsgs, OnReset::Rewrite}, // the reset's save writes the empty list
        {TotalUnreadMsg, OnReset::Rewrite},
        {MeetAtLibraryTimeDetail, OnReset::Delete},
        {MeetAtHospitalTimeDetail, OnReset::Delete},
        {HospitalLoc, OnReset::Delete},
        {LibraryLoc, OnReset::Delete},
        {MetaSchoolLocations, OnReset::Delete},
        {MetaSchoolNames, OnReset::Delete},
        {UpdateSchoolCounter, OnReset::Delete},
        {UpdateLibraryCounter, OnReset::Delete},
        {AppDataManager::PlayerNameKey, OnReset::Rewrite},
        {AppDataManager::IntroHasPlayed, OnReset::Rewrite},
        {AppDataManager::PageProgress, OnReset::Rewrite},
        {AppDataManager::PlayerLanguageKey, OnReset::Keep},
        {CharacterManager::CharacterOrderKey, OnReset::Keep},
        {LibraryLocations, OnReset::Keep},
    }};
};

} // namespace ghostline
