/*
 * Starts the typing animation through the dialogue store and ends from its completion callback.
 * The returned handle is kept so that OnStop can cancel the animation.
 */
#include "narrative/sequencer/MessagerShowNPCInsertMsgBoxCommand.h"

#include "narrative/DialogDataManager.h"

namespace ghostline {

void MessagerShowNPCInsertMsgBoxCommand::Start(const plat::SequencerParams& params) {
    int steps = params.GetInt(0, 5);
    std::weak_ptr<const bool> living = LifetimeToken();
    typing = DialogDataManager::Instance().NPCInsertMsg(
        [this, living] {
            // The token guards the IsEnded call against a destroyed command.
            if (!living.expired() && !IsEnded())
                End();
        },
        steps);
}

void MessagerShowNPCInsertMsgBoxCommand::OnStop() {
    typing.Stop();
}

} // namespace ghostline
