// RandomDelay(): waits (r + 0.4) * 3 seconds of real time, r uniform in [0, 1], so 1.2 to
// 4.2 s whatever the game's time scale.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"

#include <functional>

namespace ghostline {

class RandomDelayCommand : public plat::SequencerCommand {
public:
    // Where r comes from (tests make it exact); empty restores the default generator.
    static void SetRandomSource(std::function<double()> source);
    static double DelayFor(double r) { return (r + 0.4) * 3; }

    void Start(const plat::SequencerParams& params) override;
    void Update(double deltaTime) override;

    double Delay() const { return delay; }

private:
    double delay = 0;
    double elapsedRealTime = 0;
};

} // namespace ghostline
