// PlayVideo(file, notTransparent = true, cannotBeStopped = true, portrait = false, delay = 1,
// endAction = 0): a full-page video through the story functions. When it ends, end action 1
// sets the bad end and shows the bad-end page, 2 shows the ending popup; then the command ends.
// Without a file name nothing plays and the command stays until its sequence is stopped.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"

namespace ghostline {

class PlayVideoCommand : public plat::SequencerCommand {
public:
    enum EndAction { Nothing = 0, BadEnd = 1, EndingPopup = 2 };

    void Start(const plat::SequencerParams& params) override;
};

} // namespace ghostline
