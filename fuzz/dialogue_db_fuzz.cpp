// Feeds arbitrary bytes to the conversation database loader. It must answer with a database
// or errors, never crash, hang or leak; a database it accepts must be internally consistent.
#include "platform/core/Log.h"
#include "platform/dialogue/database/ConversationDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        plat::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    plat::DatabaseLoad load = plat::ConversationDatabase::LoadText(text, "fuzz.json");
    if (!load.Ok()) {
        if (!load.database.Empty())
            std::abort(); // a refused document must leave nothing behind
        for (const auto& line : load.ErrorLines())
            if (line.empty())
                std::abort();
        return 0;
    }
    // Accepted: every link leads to an entry, every lookup finds what it indexes.
    const plat::ConversationDatabase& db = load.database;
    for (const plat::Conversation& c : db.Conversations()) {
        if (!db.FindConversation(c.id) || !db.FindConversationByTitle(c.title))
            std::abort();
        for (const plat::DialogueEntry& e : c.entries) {
            if (c.FindEntry(e.id) == nullptr)
                std::abort();
            for (const plat::Link& l : e.links)
                if (!db.FindEntry(l))
                    std::abort();
            (void)db.EntryTag(c.id, e.id);
        }
    }
    return 0;
}
