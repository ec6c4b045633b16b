// Registers the places and photo tasks under their operation names (StoryOperations), so
// that conversations reach them with SendToManager.
#pragma once

namespace ghostline {

class FunctionsManager;

void RegisterPlaceOperations(FunctionsManager& story);

} // namespace ghostline
