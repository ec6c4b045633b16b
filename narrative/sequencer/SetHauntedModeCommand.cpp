/*
 * Switches one of two story modes and leaves the sequencer command open until the completion
 * callback ends it.
 */
#include "narrative/sequencer/SetHauntedModeCommand.h"

#include "story/FunctionsManager.h"

namespace ghostline {

void SetHauntedModeCommand::Start(const plat::SequencerParams& params) {
    const bool enable = params.GetBool(0, true);
    const bool hunted = params.GetBool(1, false);
    std::weak_ptr<const bool> living = LifetimeToken();
    // The callback may outlive this command, so the token is tested before any member is touched.
    auto done = [this, living] {
        if (!living.expired() && !IsEnded())
            End();
    };
    FunctionsManager& story = FunctionsManager::Instance();
    if (hunted)
        story.SetHuntedMode(enable, done);
    else
        story.SetBlackScreenMode(enable, done);
}

} // namespace ghostline
