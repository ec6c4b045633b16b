// The names of the story operations: what conversations send with SendToManager and what the
// game's parts send each other through the story functions. One place, so that the senders,
// the registrations and the content lint agree on the spelling.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ghostline {

struct StoryOperations {
    // Connected by the scene (ConnectStoryFunctions).
    static constexpr const char* SetMeetAtLibraryTimeIn = "SetMeetAtLibraryTimeIn";
    static constexpr const char* ResetTargetLoc = "ResetTargetLoc";
    static constexpr const char* RescheduleDialogUpdate = "RescheduleDialogUpdate";
    // Meetings, dates and endings (RegisterMeetingAndEndingOperations).
    static constexpr const char* PickDateTime = "PickDateTime";
    static constexpr const char* PickDateToMeetAtHospital = "PickDateToMeetAtHospital";
    static constexpr const char* SetMeetAtHospitalTimeTomorrow = "SetMeetAtHospitalTimeTomorrow";
    static constexpr const char* ScheduleMeetAtLoc = "ScheduleMeetAtLoc";
    static constexpr const char* ShowResetDialog = "ShowResetDialog";
    static constexpr const char* ShowEndingPopup = "ShowEndingPopup";
    static constexpr const char* ShowBadEndDialog = "ShowBadEndDialog";
    static constexpr const char* SetBadEnd = "SetBadEnd";
    static constexpr const char* SaveDataManually = "SaveDataManually";
    static constexpr const char* HidePlayerResponses = "HidePlayerResponses";

    // Sent by the modes and the reset to the map and the pages; nothing handles them in this
    // build, so they do nothing.
    static constexpr const char* RemoveMapMarkers = "RemoveMapMarkers";
    static constexpr const char* ShowPage = "ShowPage";

    // The places and the photo tasks (story/StoryPlaceOperations.cpp); the modes, the reset
    // and the dialogue store's start-up send the list operations too.
    static constexpr const char* SetCurPlayerLoc = "SetCurPlayerLoc";
    static constexpr const char* SetDialogSchoolOptions = "SetDialogSchoolOptions";
    static constexpr const char* SetMetaSchoolLocFromPlayerOptions =
        "SetMetaSchoolLocFromPlayerOptions";
    static constexpr const char* SetClosestHospital = "SetClosestHospital";
    static constexpr const char* SetLibraryLocForMeeting = "SetLibraryLocForMeeting";
    static constexpr const char* ClearLibraryList = "ClearLibraryList";
    static constexpr const char* UpdateSchoolMaunally = "UpdateSchoolMaunally";
    static constexpr const char* UpdateLibraryManually = "UpdateLibraryManually";
    static constexpr const char* SetUpdateEntry = "SetUpdateEntry";
    static constexpr const char* UpdateSchoolListIfNeeded = "UpdateSchoolListIfNeeded";
    static constexpr const char* GetListOfLibrary = "GetListOfLibrary";
    static constexpr const char* LoadListOfLibrary = "LoadListOfLibrary";
    static constexpr const char* ResetPlaceLists = "ResetPlaceLists";
    static constexpr const char* TakePhotoAndDetectWord = "TakePhotoAndDetectWord";
    static constexpr const char* ChoosePhotoAndDetectFace = "ChoosePhotoAndDetectFace";
    static constexpr const char* SavePhotoToStore = "SavePhotoToStore";
    static constexpr const char* SaveScreenshotToStore = "SaveScreenshotToStore";
    static constexpr std::array<const char*, 17> PlacesAndPhotos = {
        SetCurPlayerLoc,          SetDialogSchoolOptions,  SetMetaSchoolLocFromPlayerOptions,
        SetClosestHospital,       SetLibraryLocForMeeting, ClearLibraryList,
        UpdateSchoolMaunally,     UpdateLibraryManually,   SetUpdateEntry,
        UpdateSchoolListIfNeeded, GetListOfLibrary,        LoadListOfLibrary,
        ResetPlaceLists,          TakePhotoAndDetectWord,  ChoosePhotoAndDetectFace,
        SavePhotoToStore,         SaveScreenshotToStore};

    // What a conversation's SendToManager may name: the operations the scene connects.
    static constexpr std::array<const char*, 13> Connected = {SetMeetAtLibraryTimeIn,
                                                              ResetTargetLoc,
                                                              RescheduleDialogUpdate,
                                                              PickDateTime,
                                                              PickDateToMeetAtHospital,
                                                              SetMeetAtHospitalTimeTomorrow,
                                                              ScheduleMeetAtLoc,
                                                              ShowResetDialog,
                                                              ShowEndingPopup,
                                                              ShowBadEndDialog,
                                                              SetBadEnd,
                                                              SaveDataManually,
                                                              HidePlayerResponses};

    static bool IsConnected(std::string_view name) {
        auto is = [name](const char* c) { return name == c; };
        return std::any_of(Connected.begin(), Connected.end(), is) ||
               std::any_of(PlacesAndPhotos.begin(), PlacesAndPhotos.end(), is);
    }
    // Every connected name, in no particular order.
    static std::vector<std::string> AllConnected() {
        std::vector<std::string> all(Connected.begin(), Connected.end());
        all.insert(all.end(), PlacesAndPhotos.begin(), PlacesAndPhotos.end());
        return all;
    }
};

} // namespace ghostline
