/*
 * Starts the configured conversation once its guards pass; an empty name returns silently, while
 * the other refusals are logged.
 */
#include "narrative/CustomDialogSystemTrigger.h"

#include "platform/core/Log.h"

namespace ghostline {

void CustomDialogSystemTrigger::DoConversationAction() {
    if (conversation.empty())
        return;
    plat::ConversationRunner* r = Runner();
    if (!r) {
        plat::Log::Error("CustomDialogSystemTrigger: no conversation runner for '" + conversation +
                         "'");
        return;
    }
    if (skipIfNoValidEntries && !r->HasValidEntry(conversation, startConversationEntryID)) {
        LogSkipped("no valid entries");
        return;
    }
    if (exclusive && r->IsConversationActive()) {
        LogSkipped("another conversation is active");
        return;
    }
    // Comes after the guards, so a skipped start leaves a negative value in the field; -1 turns
    // into 0 just before the runner starts.
    if (initialDialogEntryID < 0)
        initialDialogEntryID = 0;
    r->StartConversation(conversation, {.entryId = initialDialogEntryID});
}

} // namespace ghostline
