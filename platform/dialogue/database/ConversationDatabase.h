// The conversation database: actors, conversations with their dialogue entries, variables
// and display settings, loaded from the JSON files of a content folder
// (docs/conversation-database.md).
//
//     auto load = plat::ConversationDatabase::LoadFolder(plat::Paths::ContentDir() + "/dialogue");
//     if (!load.Ok()) { for (auto& line : load.ErrorLines()) std::cerr << line << '\n'; return 1; }
//     plat::ConversationDatabase db = std::move(load.database);
//
// A faulty folder is refused as a whole: the database of the result is then empty and the
// errors say, for each fault, the file, the place in it (a JSON path such as
// "entries[5].links[0]", or line:column for a syntax error) and what is wrong. Loading never
// throws.
//
// Conversations are kept in ascending id order (equal ids in file order). Two conversations
// with the same id are loaded as they stand, with a warning: the game checks that itself.
// Lookups by conversation and actor id go through paged flat tables (ids run in a few long
// runs: the friends from 1, the posts from 100000), by entry id a direct table, by title hashed.
#pragma once

#include "platform/core/IdMap.h"
#include "platform/core/LoadError.h"
#include "platform/dialogue/database/DialogueTypes.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

using DatabaseError = LoadError;

class ConversationDatabase;

struct DatabaseLoad;

class ConversationDatabase {
public:
    ConversationDatabase() = default;

    // Loads every *.json of `folder` (sections "actors", "variables", "settings",
    // "conversations") and every conversations/*.json (one conversation each).
    static DatabaseLoad LoadFolder(const std::string& folder);
    // Loads one document that holds any of the sections; `fileName` names it in errors.
    static DatabaseLoad LoadText(std::string_view json, std::string_view fileName);

    // --- lookup ---
    const std::vector<Conversation>& Conversations() const { return conversations; }
    // The first of that id. Inline, as FindActor: the walks ask at every step.
    const Conversation* FindConversation(int id) const {
        const size_t* at = conversationById.Find(id);
        return at ? &conversations[*at] : nullptr;
    }
    Conversation* FindConversation(int id);
    const Conversation* FindConversationByTitle(std::string_view title) const;
    const DialogueEntry* FindEntry(int conversationId, int entryId) const;
    DialogueEntry* FindEntry(int conversationId, int entryId);
    const DialogueEntry* FindEntry(const Link& link) const {
        return FindEntry(link.conversationId, link.entryId);
    }

    const std::vector<Actor>& Actors() const { return actors; }
    const Actor* FindActor(int id) const {
        if (static_cast<size_t>(id) < actorIndexById.size()) {
            const int32_t i = actorIndexById[static_cast<size_t>(id)];
            return i < 0 ? nullptr : &actors[static_cast<size_t>(i)];
        }
        const size_t* at = actorById.Find(id);
        return at ? &actors[*at] : nullptr;
    }
    Actor* FindActor(int id);

    const std::vector<Variable>& Variables() const { return variables; }
    const DatabaseSettings& Settings() const { return settings; }
    bool Empty() const { return conversations.empty() && actors.empty() && variables.empty(); }

    // An entry's tag in the settings' entry-tag format; empty for an unknown entry.
    std::string EntryTag(int conversationId, int entryId) const;

    // Puts back what the game may change at run time: entry sequences and actor display
    // names. Variables live in the Lua environment (ConversationRunner::ResetDatabaseState).
    void ResetState();

    // Builds the lookup tables; the loader calls it. Exposed for code that builds a database
    // by hand (tests, tools).
    void Assemble(std::vector<Actor> actors, std::vector<Conversation> conversations,
                  std::vector<Variable> variables, DatabaseSettings settings);

private:
    std::vector<Actor> actors;
    std::vector<Conversation> conversations;
    std::vector<Variable> variables;
    DatabaseSettings settings;
    std::vector<LocalizedText> loadedDisplayNames; // by actor index, for ResetState
    // The sequences as loaded, for ResetState: only entries that have one (most have none).
    struct LoadedSequence {
        uint32_t conversation = 0; // index in `conversations`
        uint32_t entry = 0;        // index in its entries
        PackedString sequence;
    };
    std::vector<LoadedSequence> loadedSequences;

    struct TitleHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    IdMap<size_t> conversationById; // every pass and walk step looks conversations up
    std::unordered_map<std::string, size_t, TitleHash, std::equal_to<>> conversationByTitle;
    IdMap<size_t> actorById; // every walk asks each link's actor
    // The same for the small ids a story gives its actors, one load: -1 for no actor.
    std::vector<int32_t> actorIndexById;
};

struct DatabaseLoad {
    ConversationDatabase database; // empty when there are errors
    std::vector<DatabaseError> errors;
    std::vector<DatabaseError> warnings;

    bool Ok() const { return errors.empty(); }
    // One ready-to-print line per error: "file:place: what is wrong".
    std::vector<std::string> ErrorLines() const;
};

} // namespace plat
