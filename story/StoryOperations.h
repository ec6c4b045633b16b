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

    // Sent by the modes and the reset to the place lists, the map and the pages; nothing
    // handles them in this build, so they do nothing.
    static constexpr const char* SetUpdateEntry = "SetUpdateEntry";
    static constexpr const char* UpdateSchoolListIfNeeded = "UpdateSchoolListIfNeeded";
    static constexpr const char* GetListOfLibrary = "GetListOfLibrary";
    static constexpr const char* LoadListOfLibrary = "LoadListOfLibrary";
    static constexpr const char* ResetPlaceLists = "ResetPlaceLists";
    static constexpr const char* RemoveMapMarkers = "RemoveMapMarkers";
    static constexpr const char* ShowPage = "ShowPage";

    // What a conversation's SendToManager may name: the operations the scene connects.
    static constexpr std::array<const char*, 3> Connected = {SetMeetAtLibraryTimeIn, ResetTargetLoc,
                                                             RescheduleDialogUpdate};

    static bool IsConnected(std::string_view name) {
        return std::any_of(Connected.begin(), Connected.end(),
                           [name](const char* c) { return name == c; });
    }
};

} // namespace ghostline
