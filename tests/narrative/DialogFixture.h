// Small conversation databases built in code for the dialogue tests.
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"

#include <string>
#include <utility>
#include <vector>

namespace ghostline::test {

inline constexpr int PlayerActor = 1;
inline constexpr int MaryActor = 2;
inline constexpr int NoActor = plat::kNoActor;

// Only id and actor are required, so a case can be as short as {2, M}. To reach a later part, the
// unused ones before it are filled in: {1, M, {}, "", "", fields}.
struct EntryDef {
    EntryDef(int id, int actor, std::vector<int> links = {}, std::string condition = {},
             std::string script = {}, plat::CustomFields fields = {})
        : id(id), actor(actor), links(std::move(links)), condition(std::move(condition)),
          script(std::move(script)), fields(std::move(fields)) {}

    int id = 0;
    int actor = NoActor;
    std::vector<int> links; // to entries of the same conversation
    std::string condition;
    std::string script;
    plat::CustomFields fields;
};

struct ConversationDef {
    int id = 1;
    std::string title = "Mary";
    int actor = MaryActor;
    std::vector<EntryDef> entries;
};

// The database has the two actors 1 and 2, whatever the conversations refer to. Actor ids are
// passed on unchecked, so a test can name actor 42 to get an entry or conversation whose actor has
// no record.
inline plat::ConversationDatabase MakeDatabase(std::vector<ConversationDef> defs) {
    std::vector<plat::Actor> actors(2);
    actors[0].id = PlayerActor;
    actors[0].name = "Player";
    actors[0].displayName = plat::LocalizedText("Me");
    actors[0].isPlayer = true;
    actors[1].id = MaryActor;
    actors[1].name = "Mary";
    actors[1].displayName.Set("en", "Mary");
    actors[1].displayName.Set("zh-TW", "瑪莉");
    actors[1].portrait = "mary.png";

    std::vector<plat::Conversation> conversations;
    for (const ConversationDef& def : defs) {
        plat::Conversation conv;
        conv.id = def.id;
        conv.title = def.title;
        conv.actorId = def.actor;
        conv.conversantId = PlayerActor;
        for (const EntryDef& es : def.entries) {
            plat::DialogueEntry e;
            e.id = es.id;
            e.actorId = es.actor;
            // The player's lines are addressed to Mary. Every other entry is addressed to the
            // player, and that includes entries with no actor or an unknown one.
            e.conversantId = es.actor == PlayerActor ? MaryActor : PlayerActor;
            e.condition = es.condition;
            e.script = es.script;
            e.fields = es.fields;
            e.text = plat::LocalizedText("line " + std::to_string(es.id));
            // A link holds a conversation id and an entry id, and here both ends lie in the same
            // conversation. A test that needs a link into another conversation adds it to the
            // finished database.
            for (int to : es.links)
                e.links.push_back({def.id, to});
            conv.entries.push_back(std::move(e));
        }
        conversations.push_back(std::move(conv));
    }
    plat::DatabaseSettings settings;
    settings.defaultLanguage = "en";
    plat::ConversationDatabase db;
    db.Assemble(std::move(actors), std::move(conversations), {}, settings);
    return db;
}

inline plat::ConversationDatabase MakeDatabase(std::vector<EntryDef> entries) {
    ConversationDef def;
    def.entries = std::move(entries);
    // Naming the vector type selects the overload for conversations. The single conversation keeps
    // the defaults, id 1 and title "Mary".
    return MakeDatabase(std::vector<ConversationDef>{def});
}

} // namespace ghostline::test
