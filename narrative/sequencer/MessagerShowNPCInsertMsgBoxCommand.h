// MessagerShowNPCInsertMsgBox(steps = 5): the typing animation in the newest chat bubble, for
// that many steps of 0.4 s, then ends. With no bubble to animate it never ends by itself.
// Stopped with its sequence (the chat was left), it stops the animation too.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"
#include "platform/routine/Scheduler.h"

namespace ghostline {

class MessagerShowNPCInsertMsgBoxCommand : public plat::SequencerCommand {
public:
    void Start(const plat::SequencerParams& params) override;
    void OnStop() override;

private:
    plat::RoutineHandle typing;
};

} // namespace ghostline
