// Registers the meeting, date and ending operations of the story functions under their names
// (StoryOperations), so that a conversation's SendToManager reaches them.
#pragma once

namespace ghostline {

class FunctionsManager;

void RegisterMeetingAndEndingOperations(FunctionsManager& story);

} // namespace ghostline
