/*
 * Builds the conversation database's lookup tables, answers searches through them and restores
 * what the game changed. Assemble takes over the lists, sorts the conversations and records
 * positions in them by id and title, along with copies of the loaded sequences and display names.
 * The Find methods turn those positions into pointers, and ResetState writes the copies back.
 * Everything rests on positions, so the lists must keep their order and length until the next
 * Assemble, which also ends the life of pointers handed out before.
 */
#include "platform/dialogue/database/ConversationDatabase.h"

#include <algorithm>

namespace plat {

namespace {

// Actor ids below this are looked up in a flat table (a story has a few hundred actors at most).
constexpr int kFlatActorIds = 1 << 12;

} // namespace

std::vector<std::string> DatabaseLoad::ErrorLines() const {
    // The qualifier is needed: inside this method the plain name finds the member, which takes no
    // arguments.
    return plat::ErrorLines(errors);
}

void ConversationDatabase::Assemble(std::vector<Actor> a, std::vector<Conversation> c,
                                    std::vector<Variable> v, DatabaseSettings s) {
    actors = std::move(a);
    conversations = std::move(c);
    variables = std::move(v);
    settings = std::move(s);

    // Must come before any position is recorded below. Being stable, it keeps equal ids in their
    // given order, which decides the one that lookups find.
    std::stable_sort(conversations.begin(), conversations.end(),
                     [](const Conversation& x, const Conversation& y) { return x.id < y.id; });
    conversationByTitle.clear();
    loadedDisplayNames.clear();
    loadedSequences.clear();
    for (size_t i = 0; i < conversations.size(); ++i) {
        Conversation& conv = conversations[i];
        for (size_t k = 0; k < conv.entries.size(); ++k) {
            DialogueEntry& e = conv.entries[k];
            e.conversationId = conv.id;
            if (!e.sequence.empty())
                loadedSequences.push_back({uint32_t(i), uint32_t(k), e.sequence});
        }
        conv.IndexEntries();
        // The first of a title wins, which after the sort is the one with the lowest id.
        conversationByTitle.try_emplace(conv.title, i);
    }
    loadedSequences.shrink_to_fit();
    // Assembled again, the database forgets the ids before: their positions are in lists
    // that are gone.
    conversationById.Clear();
    actorById.Clear();
    for (size_t i = 0; i < conversations.size(); ++i)
        conversationById.TryEmplace(conversations[i].id, i); // the first of an id wins
    actorIndexById.clear();
    for (size_t i = 0; i < actors.size(); ++i) {
        actorById.TryEmplace(actors[i].id, i);
        loadedDisplayNames.push_back(actors[i].displayName);
        const int id = actors[i].id;
        // The table grows to the highest small id, with -1 in the gaps: ids 3 and 7 give 8 slots,
        // two of them filled. The const FindActor takes a -1 inside the table as final, so each
        // small id must be entered here; negative and larger ids are found through actorById.
        if (id >= 0 && id < kFlatActorIds) {
            if (static_cast<size_t>(id) >= actorIndexById.size())
                actorIndexById.resize(static_cast<size_t>(id) + 1, -1);
            if (actorIndexById[static_cast<size_t>(id)] < 0) // the first of an id wins
                actorIndexById[static_cast<size_t>(id)] = static_cast<int32_t>(i);
        }
    }
}

Conversation* ConversationDatabase::FindConversation(int id) {
    const size_t* at = conversationById.Find(id);
    return at ? &conversations[*at] : nullptr;
}

const Conversation* ConversationDatabase::FindConversationByTitle(std::string_view title) const {
    auto it = conversationByTitle.find(title);
    return it == conversationByTitle.end() ? nullptr : &conversations[it->second];
}

const DialogueEntry* ConversationDatabase::FindEntry(int conversationId, int entryId) const {
    const Conversation* c = FindConversation(conversationId);
    return c ? c->FindEntry(entryId) : nullptr;
}

DialogueEntry* ConversationDatabase::FindEntry(int conversationId, int entryId) {
    Conversation* c = FindConversation(conversationId);
    return c ? c->FindEntry(entryId) : nullptr;
}

Actor* ConversationDatabase::FindActor(int id) {
    const size_t* at = actorById.Find(id);
    return at ? &actors[*at] : nullptr;
}

// For entry 5 of conversation 12, titled "Intro" and spoken by "Guard", the formats give
// "Intro_5", "Guard_Intro_5" and "Guard_12_5". An unknown actor leaves its name empty, as in
// "_12_5".
std::string ConversationDatabase::EntryTag(int conversationId, int entryId) const {
    const Conversation* conv = FindConversation(conversationId);
    const DialogueEntry* entry = conv ? conv->FindEntry(entryId) : nullptr;
    if (!entry)
        return {};
    const Actor* actor = FindActor(entry->actorId);
    std::string actorName = actor ? actor->name : "";
    std::string id = std::to_string(entryId);
    switch (settings.entryTagFormat) {
    case EntryTagFormat::ConversationTitle_EntryID:
        return conv->title + "_" + id;
    case EntryTagFormat::ActorName_ConversationTitle_EntryID:
        return actorName + "_" + conv->title + "_" + id;
    case EntryTagFormat::VoiceOverFile:
        // A missing or empty field falls through to the format with actor name and conversation
        // id.
        if (auto f = FindField(entry->fields, "VoiceOverFile"); f && !f->empty())
            return std::string(*f);
        [[fallthrough]];
    case EntryTagFormat::ActorName_ConversationID_EntryID:
        break;
    }
    return actorName + "_" + std::to_string(conversationId) + "_" + id;
}

void ConversationDatabase::ResetState() {
    // All sequences are cleared first because the saved list holds only entries that had one;
    // otherwise a sequence the game gave to an empty entry would survive the reset.
    for (Conversation& conv : conversations)
        for (DialogueEntry& e : conv.entries)
            e.sequence.clear();
    for (const LoadedSequence& loaded : loadedSequences)
        if (loaded.conversation < conversations.size() &&
            loaded.entry < conversations[loaded.conversation].entries.size())
            conversations[loaded.conversation].entries[loaded.entry].sequence = loaded.sequence;
    for (size_t i = 0; i < actors.size() && i < loadedDisplayNames.size(); ++i)
        actors[i].displayName = loadedDisplayNames[i];
}

} // namespace plat
