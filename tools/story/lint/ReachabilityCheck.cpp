/*
 * Follows the links of each conversation from entry 0 and warns about the entries it did not
 * reach. Conversations are walked separately: a link into another one is not followed and does not
 * make its target reachable.
 */
#include "tools/story/lint/ReachabilityCheck.h"

#include <set>

namespace ghostline::story {

void CheckReachability(const LintContent& content, std::vector<LintFinding>& findings) {
    for (const plat::Conversation& conversation : content.database.Conversations()) {
        if (!conversation.FindEntry(0))
            continue; // the load reports a conversation without START
        // An entry is marked when it is queued, so each is visited once and links that form a loop
        // still come to an end.
        std::set<int> reached{0};
        std::vector<int> open{0};
        while (!open.empty()) {
            const plat::DialogueEntry* entry = conversation.FindEntry(open.back());
            open.pop_back();
            // A link can name an entry that does not exist; it leads nowhere.
            if (!entry)
                continue;
            for (const plat::Link& link : entry->links)
                if (link.conversationId == conversation.id && reached.insert(link.entryId).second)
                    open.push_back(link.entryId);
        }
        for (const plat::DialogueEntry& entry : conversation.entries)
            if (!reached.count(entry.id))
                findings.push_back({entry.source.file, entry.conversationId, entry.id,
                                    "no link leads here from entry 0", true});
    }
}

} // namespace ghostline::story
