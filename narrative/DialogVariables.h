// The names the code shares with the conversation database: Lua variables, save keys and
// sequencer messages. Conversations use the same texts, so a value here changes the content's
// contract too.
#pragma once

#include "narrative/StorySaveKeys.h"
#include "story/FunctionsManager.h"
#include "story/StoryMessages.h"

namespace ghostline {

struct DialogVariables {
    // --- Lua variables ---
    static constexpr const char* isFaceDetected = StoryMessages::IsFaceVariable;
    static constexpr const char* isBlackScreenMode = FunctionsManager::IsBlackScreenVariable;
    static constexpr const char* hasBeenBlackScreenMode =
        FunctionsManager::HasBeenBlackScreenVariable;
    static constexpr const char* hasBeenBlackScreen = FunctionsManager::HasBeenBlackScreenVariable;
    static constexpr const char* isCloseToSchool = "isCloseToSchool";
    static constexpr const char* isCloseToLibrary = StoryMessages::IsCloseToLibraryVariable;
    static constexpr const char* isMP1130Done = "MP1130_done";
    static constexpr const char* chapter2Start = "chapter2Start";
    static constexpr const char* seenNewspaper = "seenNewspaper";
    static constexpr const char* phoneUnlocked = "phoneUnlocked";
    static constexpr const char* classroomUnlocked = "classroomUnlocked";
    static constexpr const char* arTriggered = "AR_triggered";
    static constexpr const char* isShelfPhotoTaken = StoryMessages::IsShelfPhotoTakenVariable;
    static constexpr const char* libraryName = StoryMessages::LibraryNameVariable;
    static constexpr const char* libraryLocation = StorySaveKeys::LibraryLoc; // also saved
    static constexpr const char* eyeOpen = FunctionsManager::EyeOpenVariable;
    static constexpr const char* announcePhoto = "announcePhoto";
    static constexpr const char* playerName = "name"; // the player's name, for lines
    // The endings the player has seen (they survive a reset).
    static constexpr const char* hasBeenGoodEnd = "hasBeenGoodEnd";
    static constexpr const char* hasBeenBadEnd = "hasBeenBadEnd";
    static constexpr const char* hasBeenNormalEnd = "hasBeenNormalEnd";

    // --- save keys ---
    static constexpr const char* isInMetaSchool = "isInMetaSchool";

    // --- sequencer messages ---
    static constexpr const char* PhotoPickedMsg = StoryMessages::PhotoPicked;
    static constexpr const char* TimePickedMsg = FunctionsManager::TimePickedMsg;
    static constexpr const char* PlacePickedMsg = "PlacePicked";
    static constexpr const char* LocationCheckedMsg = "LocationChecked";
};

} // namespace ghostline
