/*
 * Asks the story functions to play a video and, when its callback comes, applies the chosen ending
 * and finishes the command.
 */
#include "narrative/sequencer/PlayVideoCommand.h"

#include "story/FunctionsManager.h"

namespace ghostline {

void PlayVideoCommand::Start(const plat::SequencerParams& params) {
    std::string file = params.GetString(0);
    if (file.empty())
        return;
    // Captured by value, so the callback can read it after the command is gone. Values other than
    // 1 and 2 trigger no ending.
    const int endAction = params.GetInt(5, Nothing);
    std::weak_ptr<const bool> living = LifetimeToken();
    FunctionsManager::Instance().PlayVideoWithDelay(
        file, params.GetBool(1, true), params.GetBool(2, true), params.GetBool(3, false),
        params.GetDouble(4, 1), [this, living, endAction] {
            // The video was seen to its end: its ending holds even if the line has moved on.
            if (FunctionsManager* story = FunctionsManager::GetInstanceDirectly()) {
                if (endAction == BadEnd) {
                    story->SetBadEnd();
                    story->ShowBadEndUI();
                } else if (endAction == EndingPopup) {
                    story->ShowEndingPopup();
                }
            }
            // From here the command object itself is used, so it must still exist and not have
            // ended already.
            if (!living.expired() && !IsEnded())
                End();
        });
}

} // namespace ghostline
