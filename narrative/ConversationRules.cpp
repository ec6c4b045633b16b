#include "narrative/ConversationRules.h"

#include <map>
#include <string>

namespace ghostline {

namespace {

std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string Where(const plat::SourcePlace& s) {
    return s.path.empty() ? s.file.str() : s.path.str() + " in " + s.file.str();
}

// Where the runner surely goes after `e` without the player: its first link to a line that
// is not the player's, when that line has no condition. Null when it may stop or wait there.
const plat::DialogueEntry* SureNext(const plat::ConversationDatabase& db,
                                    const plat::DialogueEntry& e) {
    for (const plat::Link& l : e.links) {
        const plat::DialogueEntry* n = db.FindEntry(l);
        if (!n)
            continue;
        const plat::Actor* a = db.FindActor(n->actorId);
        if (a && a->isPlayer)
            continue; // a reply on offer; the runner looks on for a line first
        return n->condition.empty() ? n : nullptr;
    }
    return nullptr;
}

// Lines that lead back to themselves with nothing in between that can stop them (no reply, no
// condition) would be played again and again while the chat is open. One error per loop.
void CheckEndlessLoops(const plat::ConversationDatabase& db, const plat::Conversation& c,
                       std::vector<plat::DatabaseError>& errors) {
    std::map<int, int> state; // entry id -> 0 unseen, 1 on the current walk, 2 done
    for (const plat::DialogueEntry& first : c.entries) {
        if (state[first.id] != 0)
            continue;
        std::vector<const plat::DialogueEntry*> walk;
        for (const plat::DialogueEntry* e = &first; e && state[e->id] == 0; e = SureNext(db, *e)) {
            state[e->id] = 1;
            walk.push_back(e);
            const plat::DialogueEntry* n = SureNext(db, *e);
            if (!n || state[n->id] != 1)
                continue;
            std::string loop;
            bool in = false;
            for (const plat::DialogueEntry* w : walk) {
                in = in || w == n;
                if (in)
                    loop += (loop.empty() ? "" : " -> ") + std::to_string(w->id);
            }
            errors.push_back({n->source.file, Join(n->source.path, "links"),
                              "entries " + loop + " -> " + std::to_string(n->id) +
                                  " of conversation " + std::to_string(c.id) +
                                  " lead back to themselves with no reply or condition "
                                  "between: an open chat would play them endlessly"});
        }
        for (const plat::DialogueEntry* w : walk)
            state[w->id] = 2;
    }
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
    for (const plat::Conversation& c : conversations)
        CheckEndlessLoops(db, c, errors);
    return errors;
}

} // namespace ghostline
