// The load-time check of what conversations run: every condition and script must compile, and
// every sequence may use only commands the game has (the dialogue package's and the game's
// own). A fault is one line naming the file, the place in it, the conversation and the entry,
// so the game refuses to start on it instead of failing when the line plays.
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"

#include <string>
#include <vector>

namespace ghostline {

// "conversations/amy.json:entries[3].condition: conversation 10 entry 3: Lua: ..." and
// "...sequence: conversation 10 entry 4: unknown sequencer command 'Dealy' (line 1, column 1)",
// in the order of the database. Compile errors are logged by the Lua environment as well.
std::vector<std::string> CheckContentScripts(const plat::ConversationDatabase& db);

} // namespace ghostline
