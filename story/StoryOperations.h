// The names of the story operations: what conversations send with SendToManager and what the
// game's parts send each other through the story functions. One place, so that the senders,
// the registrations and the content lint agree on the spelling.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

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

    // Sent by the modes and the reset to the place lists, the map and the pages; nothing
    // handles them in this build (but SetUpdateEntry, below), so they do nothing.
    static constexpr const char* SetUpdateEntry = "SetUpdateEntry";
    static constexpr const char* UpdateSchoolListIfNeeded = "UpdateSchoolListIfNeeded";
    static constexpr const char* GetListOfLibrary = "GetListOfLibrary";
    static constexpr const char* LoadListOfLibrary = "LoadListOfLibrary";
    static constexpr const char* ResetPlaceLists = "ResetPlaceLists";
    static constexpr const char* RemoveMapMarkers = "RemoveMapMarkers";
    static constexpr const char* ShowPage = "ShowPage";

    // What a conversation's SendToManager may name: the operations the scene connects.
    // SetUpdateEntry is taken by the settings page (its two update entries).
    static constexpr std::array<const char*, 14> Connected = {SetMeetAtLibraryTimeIn,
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
                                                              SetUpdateEntry,
                                                              SaveDataManually,
                                                              HidePlayerResponses};

    static bool IsConnected(std::string_view name) {
        return std::any_of(Connected.begin(), Connected.end(),
                           [name](const char* c) { return name == c; });
    }
};

} // namespace ghostline
