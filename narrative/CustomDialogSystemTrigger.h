// The package's conversation trigger, starting at a chosen entry and without passing actor or
// conversant to the runner.
#pragma once

#include "platform/dialogue/trigger/DialogueSystemTrigger.h"

namespace ghostline {

class CustomDialogSystemTrigger : public plat::DialogueSystemTrigger {
public:
    int initialDialogEntryID = 0; // negative becomes 0 (and is stored) at the start

protected:
    void DoConversationAction() override;
};

} // namespace ghostline
