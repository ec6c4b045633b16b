// SendToManager(operation, argument, -, broadcast = false): runs a story operation by name
// with its text argument (none when missing), on the story functions' object or, broadcast,
// on it and every object below it. Ends at once; an operation nobody has does nothing.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"

namespace ghostline {

class SendToManagerCommand : public plat::SequencerCommand {
public:
    void Start(const plat::SequencerParams& params) override;
};

} // namespace ghostline
