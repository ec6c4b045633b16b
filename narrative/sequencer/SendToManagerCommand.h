// SendToManager(operation, argument, -, broadcast = false): runs a story operation by name
// with its text argument (none when missing), on the story functions' object or, broadcast,
// on it and every object below it. Ends at once; an operation nobody has does nothing but is
// logged as an error naming the operation and the conversation entry.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"

namespace ghostline {

class SendToManagerCommand : public plat::SequencerCommand {
public:
    void Start(const plat::SequencerParams& params) override;
};

} // namespace ghostline
