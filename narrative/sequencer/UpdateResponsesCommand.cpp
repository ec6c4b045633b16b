/*
 * Asks the conversation runner to refresh the replies whenever an accumulated timer passes the
 * period.
 */
#include "narrative/sequencer/UpdateResponsesCommand.h"

#include "narrative/DialogSysUtility.h"

namespace ghostline {

void UpdateResponsesCommand::Start(const plat::SequencerParams& params) {
    period = params.GetDouble(0, 1);
}

void UpdateResponsesCommand::Update(double deltaTime) {
    // With period 1 and steps of 0.5 the timer reads 0.5, 1, 1.5, and the fourth call refreshes.
    if (!(timer > period)) {
        timer += deltaTime;
        return;
    }
    timer = 0;
    if (plat::ConversationRunner* runner = DialogSysUtility::Runner())
        runner->UpdateResponses();
}

} // namespace ghostline
