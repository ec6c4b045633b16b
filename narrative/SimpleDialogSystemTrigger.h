// The conversation starter of the chat and post windows: starts conversation `conversationID`
// at `initialDialogEntryID` in the window `overrideDialogueUITrans` names.
#pragma once

#include "platform/dialogue/runner/ConversationRunner.h"
#include "platform/dialogue/runner/DialoguePanels.h"
#include "platform/engine/Component.h"

#include <optional>

namespace ghostline {

class SimpleDialogSystemTrigger : public plat::Component {
public:
    int conversationID = -1;
    int initialDialogEntryID = 0;
    // The window override: its panels show the conversation. Null: the runner's defaults.
    const plat::DialogueUI* overrideDialogueUITrans = nullptr;
    bool exclusive = false;                     // refuse while another conversation runs
    plat::ConversationRunner* runner = nullptr; // null: the conversation runner in use
    // How the next start plays its first entry when that is the entry named (a reopened chat's
    // latest line); used by the next start only.
    std::optional<plat::FirstEntryOverride> firstEntryOverride;

    // Nothing for an id the database does not hold, or when exclusive and one runs.
    void StartConversation();
    void StopCurrentConversation();

private:
    plat::ConversationRunner* Runner() const;
};

} // namespace ghostline
