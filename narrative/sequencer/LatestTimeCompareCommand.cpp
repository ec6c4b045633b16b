/*
 * Ends once the conversation's latest stored time is old enough. Start fixes the conversation id,
 * so a later switch of conversation does not change what is measured.
 */
#include "narrative/sequencer/LatestTimeCompareCommand.h"

#include "foundation/TimeManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"

namespace ghostline {

void LatestTimeCompareCommand::Start(const plat::SequencerParams& params) {
    conversationID = DialogSysUtility::CurrentActiveConversationID();
    duration = params.GetDouble(0, 0);
}

void LatestTimeCompareCommand::Update(double deltaTime) {
    if (!(timer > CheckPeriod)) {
        timer += deltaTime;
        return;
    }
    timer = 0;
    DialogDataManager* store = DialogDataManager::GetInstanceDirectly();
    plat::DateTime now = TimeManager::CurrentTime();
    // Without a store the age comes out as 0, so a duration of 0 or more keeps waiting.
    plat::DateTime latest = store ? store->GetLatestTime(conversationID) : now;
    if (now.SecondsSince(latest) > duration)
        End();
}

} // namespace ghostline
