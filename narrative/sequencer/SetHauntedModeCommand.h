// SetHauntedMode(enable = true, hunted = false): black-screen mode (hunted false) or hunted
// mode on or off; ends when the story functions report the change complete.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"

namespace ghostline {

class SetHauntedModeCommand : public plat::SequencerCommand {
public:
    void Start(const plat::SequencerParams& params) override;
};

} // namespace ghostline
