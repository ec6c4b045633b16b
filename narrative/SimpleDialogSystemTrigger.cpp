/*
 * Starts a conversation by id on the assigned or shared runner, and stops what that runner is
 * playing. The public fields are read at the moment of the start, so they must be set before it.
 */
#include "narrative/SimpleDialogSystemTrigger.h"

#include "narrative/DialogSysUtility.h"
#include "platform/core/Log.h"

#include <utility>

namespace ghostline {

plat::ConversationRunner* SimpleDialogSystemTrigger::Runner() const {
    return runner ? runner : DialogSysUtility::Runner();
}

void SimpleDialogSystemTrigger::StartConversation() {
    plat::ConversationRunner* r = Runner();
    if (!r) {
        plat::Log::Error("SimpleDialogSystemTrigger: no conversation runner");
        return;
    }
    const plat::Conversation* conv = r->Database().FindConversation(conversationID);
    if (!conv)
        return;
    if (exclusive && r->IsConversationActive())
        return;
    if (initialDialogEntryID < 0)
        initialDialogEntryID = 0;
    // The exchange empties the override while passing it on, so it serves one start; the early
    // returns above leave it for the next attempt.
    r->StartConversation(conv->title, {.entryId = initialDialogEntryID,
                                       .actorId = plat::kNoActor,
                                       .conversantId = plat::kNoActor,
                                       .ui = overrideDialogueUITrans,
                                       .firstEntry = std::exchange(firstEntryOverride, {})});
}

void SimpleDialogSystemTrigger::StopCurrentConversation() {
    if (conversationID < 0)
        return;
    if (plat::ConversationRunner* r = Runner())
        r->StopConversation();
    // With the id at -1 a repeated stop returns early and leaves the runner alone.
    conversationID = -1;
}

} // namespace ghostline
