// The texts the places and photo tasks share with the conversations and the localization:
// sequencer messages that waiting sequences go on upon, dialogue variables, and message keys
// (terms under "WarningAndErrors/").
#pragma once

namespace ghostline {

struct StoryMessages {
    // --- sequencer messages ---
    static constexpr const char* PhotoPicked = "PhotoPicked";
    static constexpr const char* SchoolOptSet = "SchoolOptSet";
    static constexpr const char* HospitalSet = "hospitalSet";
    static constexpr const char* LocSet = "LocSet";

    // --- dialogue variables ---
    static constexpr const char* PlayerLocVariable = "playerLoc";
    static constexpr const char* SchoolOptVariablePrefix = "schoolOpt"; // + 1 to 3
    static constexpr const char* SchoolOptionsSetVariable = "SchoolOptionsSet";
    static constexpr const char* MarySchoolNameVariable = "MarySchoolName";
    static constexpr const char* MeetMaryAtSchoolVariable = "MeetMaryAtSchool";
    static constexpr const char* HospitalNameVariable = "hospitalName";
    static constexpr const char* IsCloseToLibraryVariable = "isCloseToLibrary";
    static constexpr const char* LibraryNameVariable = "LibraryName";
    static constexpr const char* IsShelfPhotoTakenVariable = "isShelfPhotoTaken";
    static constexpr const char* IsFaceVariable = "isFace";

    // --- message windows ---
    static constexpr const char* GeneralErrorTitle = "GeneralErrorTitle";
    static constexpr const char* MapInfoFetchErrorMsg = "MapInfoFetchErrorMsg";
    static constexpr const char* NetworkErrorMsg = "NetworkErrorMsg";
    static constexpr const char* UpdateQuotaExceed = "UpdateQuotaExceed";
    static constexpr const char* IsUpdatingList = "IsUpdatingList";
    static constexpr const char* TakePhotoWrongPlaceMsg = "TakePhotoWrongPlaceMsg";
    static constexpr const char* PhotoSelectedFailedMsg = "PhotoSelectedFailedMsg";
    // The remaining quota after a manual update, {0} = fetches left in the window.
    static constexpr const char* UpdatePosCompleteTerm = "WarningAndErrors/UpdatePosComplete";

    // --- SetUpdateEntry's command words ---
    static constexpr const char* ShowSchoolEntry = "showSchool";
    static constexpr const char* HideSchoolEntry = "hideSchool";
    static constexpr const char* ShowLibraryEntry = "showLibrary";
    static constexpr const char* HideLibraryEntry = "hideLibrary";
};

} // namespace ghostline
