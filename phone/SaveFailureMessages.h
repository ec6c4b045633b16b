// The phone's answer to a save that failed: a message window telling the player that progress
// cannot be saved, and why (the disk is full, the folder cannot be written, another fault).
// SaveHealth announces each run of failures once; the window follows it.
#pragma once

#include "foundation/SaveHealth.h"

namespace ghostline {

class SaveFailureMessages {
public:
    // The term under "WarningAndErrors/" for a kind of failure.
    static const char* MessageKey(SaveHealth::FailureKind kind);
    // Makes SaveHealth's announcements open the message window.
    static void Install();
};

} // namespace ghostline
