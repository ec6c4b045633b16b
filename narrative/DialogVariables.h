// The names the code shares with the conversation database: Lua variables, save keys and
// sequencer messages. Conversations use the same texts, so a value here changes the content's
// contract too.
#pragma once

namespace ghostline {

struct DialogVariables {
    // --- Lua variables ---
    static constexpr const char* isFaceDetected = "isFace";
    static constexpr const char* isBlackScreenMode = "isBlackScreen";
    static constexpr const char* hasBeenBlackScreenMode = "hasBeenBlackScreen";
    static constexpr const char* hasBeenBlackScreen = "hasBeenBlackScreen";
    static constexpr const char* isCloseToSchool = "isCloseToSchool";
    static constexpr const char* isCloseToLibrary = "isCloseToLibrary";
    static constexpr const char* isMP1130Done = "MP1130_done";
    static constexpr const char* chapter2Start = "chapter2Start";
    static constexpr const char* seenNewspaper = "seenNewspaper";
    static constexpr const char* phoneUnlocked = "phoneUnlocked";
    static constexpr const char* classroomUnlocked = "classroomUnlocked";
    static constexpr const char* arTriggered = "AR_triggered";
    static constexpr const char* isShelfPhotoTaken = "isShelfPhotoTaken";
    static constexpr const char* libraryName = "LibraryName";
    static constexpr const char* libraryLocation = "LibraryLoc"; // also a save key
    static constexpr const char* eyeOpen = "eyeOpen";

    // --- save keys ---
    static constexpr const char* isInMetaSchool = "isInMetaSchool";
    static constexpr const char* totalUnreadMsg = "TotalUnreadMsg"; // the friend list's badge

    // --- sequencer messages ---
    static constexpr const char* PhotoPickedMsg = "PhotoPicked";
    static constexpr const char* TimePickedMsg = "TimePicked";
    static constexpr const char* PlacePickedMsg = "PlacePicked";
    static constexpr const char* LocationCheckedMsg = "LocationChecked";
};

} // namespace ghostline
