// MessagerShowNPCInsertMsgBox(steps = 5): the typing animation in the newest chat bubble, for
// that many steps of 0.4 s, then ends. With no bubble to animate it never ends by itself.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"

namespace ghostline {

class MessagerShowNPCInsertMsgBoxCommand : public plat::SequencerCommand {
public:
    void Start(const plat::SequencerParams& params) override;
};

} // namespace ghostline
