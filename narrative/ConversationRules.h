// What the dialogue store needs of the conversation database beyond what the database checks
// itself: the store keys one history by each conversation id and walks each conversation on
// its own, so ids must be unique and links must stay inside their conversation. The game checks
// these when it loads its content and refuses content that breaks them.
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"

#include <vector>

namespace ghostline {

// One error per fault, with the file and the place of the conversation or entry at fault.
std::vector<plat::DatabaseError> CheckConversationRules(const plat::ConversationDatabase& db);

} // namespace ghostline
