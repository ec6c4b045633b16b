// UpdateResponses(period = 1): every `period` seconds asks the conversation runner to evaluate
// the reply menu on screen again, so that replies whose conditions came true appear. Never ends
// by itself.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"

namespace ghostline {

class UpdateResponsesCommand : public plat::SequencerCommand {
public:
    void Start(const plat::SequencerParams& params) override;
    void Update(double deltaTime) override;

private:
    double period = 1;
    double timer = 0;
};

} // namespace ghostline
