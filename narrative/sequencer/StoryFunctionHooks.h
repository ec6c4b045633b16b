// Connects the story functions to what sits above them in the build: the dialogue variables,
// the place check (location service and backend), the sequencer's messages, the dialogue
// save and the game reset. The message windows and the haunted screen are connected by the
// phone (phone/HauntedModeCtrler.h). Registers "SetMeetAtLibraryTimeIn", "ResetTargetLoc",
// "RescheduleDialogUpdate", the meeting and ending operations, and those of the places and
// photo tasks.
#pragma once

namespace ghostline {

class FunctionsManager;

void ConnectStoryFunctions(FunctionsManager& story);

} // namespace ghostline
