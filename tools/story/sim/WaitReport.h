// Where a conversation stands when the simulation ends: what its next step waits for.
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ghostline::story {

struct Wait {
    enum class Kind { Ended, Reply, Condition, Due, Unknown } kind = Kind::Unknown;
    // "has ended", "waits for the player's reply: ...", "waits for a condition: ..." or "a line
    // is due at the next pass: ...", with the entry it waits after.
    std::string text;
};

// Judged from the last entry of `history` (the start entry when it is empty) with conditions
// evaluated now. Walks through entries without speaker and script as the store's delivery does.
Wait JudgeWait(const plat::ConversationDatabase& db, int conversationID,
               const std::vector<int32_t>& history);

inline std::string DescribeWait(const plat::ConversationDatabase& db, int conversationID,
                                const std::vector<int32_t>& history) {
    return JudgeWait(db, conversationID, history).text;
}

// For a forum post that is not published: the conditions of its first comments.
std::string DescribeUnpublished(const plat::ConversationDatabase& db, int conversationID);

} // namespace ghostline::story
