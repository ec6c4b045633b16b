#include "narrative/ConversationRules.h"

#include <string>

namespace ghostline {

namespace {

std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string Where(const plat::SourcePlace& s) {
    return s.path.empty() ? s.file : s.path + " in " + s.file;
}

} // namespace

std::vector<plat::DatabaseError> CheckConversationRules(const plat::ConversationDatabase& db) {
    std::vector<plat::DatabaseError> errors;
    const std::vector<plat::Conversation>& conversations = db.Conversations();
    // Kept in id order: equal ids are neighbours.
    for (size_t i = 1; i < conversations.size(); ++i) {
        const plat::Conversation& c = conversations[i];
        const plat::Conversation& before = conversations[i - 1];
        if (c.id == before.id)
            errors.push_back({c.source.file, Join(c.source.path, "id"),
                              "conversation id " + std::to_string(c.id) + " is also used by " +
                                  Where(before.source)});
    }
    for (const plat::Conversation& c : conversations)
        for (const plat::DialogueEntry& e : c.entries)
            for (size_t i = 0; i < e.links.size(); ++i) {
                const plat::Link& l = e.links[i];
                if (l.conversationId == c.id)
                    continue;
                errors.push_back(
                    {e.source.file, Join(e.source.path, "links[" + std::to_string(i) + "]"),
                     "entry " + std::to_string(e.id) + " of conversation " + std::to_string(c.id) +
                         " links into conversation " + std::to_string(l.conversationId) +
                         " (entry " + std::to_string(l.entryId) +
                         "); links must stay inside their conversation"});
            }
    return errors;
}

} // namespace ghostline
