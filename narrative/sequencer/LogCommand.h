// Log(): writes "keep logging" to the debug log every frame and never ends by itself (a
// writer's probe that a sequence is still running).
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"

namespace ghostline {

class LogCommand : public plat::SequencerCommand {
public:
    static constexpr const char* Line = "keep logging";

    void Update(double deltaTime) override;
};

} // namespace ghostline
