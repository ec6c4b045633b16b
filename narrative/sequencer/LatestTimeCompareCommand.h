// LatestTimeCompare(duration = 0): waits until more than `duration` seconds have passed since
// the last line of the conversation that ran when it started, looking once a second.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"

namespace ghostline {

class LatestTimeCompareCommand : public plat::SequencerCommand {
public:
    static constexpr double CheckPeriod = 1;

    void Start(const plat::SequencerParams& params) override;
    void Update(double deltaTime) override;

private:
    int conversationID = -1;
    double duration = 0;
    double timer = 0;
};

} // namespace ghostline
