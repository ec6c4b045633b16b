// The place check of the story: whether the player stands at a place of a type.
#include "platform/core/Log.h"
#include "story/FunctionsManager.h"

namespace ghostline {

void FunctionsManager::IsAtPlace(PlaceType placeType, StoryHooks::PlaceAnswer callback) {
    if (!hooks.checkPlace) {
        // Like a failed request: the caller keeps waiting.
        plat::Log::Warning("story functions: no place check connected; IsAtPlace(" +
                           std::to_string(int(placeType)) + ") is not answered");
        return;
    }
    hooks.checkPlace(placeType, std::move(callback));
}

} // namespace ghostline
