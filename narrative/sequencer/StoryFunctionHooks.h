// Connects the story functions to what sits above them in the build: the dialogue variables,
// the place check (location service and backend) and the game reset. The pages of the modes,
// videos and messages are connected by the phone once it has them. Also registers the story
// operations "SetMeetAtLibraryTimeIn", "ResetTargetLoc" and "RescheduleDialogUpdate", and
// those of the places and photo tasks, and sends the story's messages to the sequencer.
#pragma once

namespace ghostline {

class FunctionsManager;

void ConnectStoryFunctions(FunctionsManager& story);

} // namespace ghostline
