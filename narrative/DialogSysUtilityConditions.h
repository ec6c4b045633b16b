// Compiled Lua conditions of dialogue entries, one handle per (conversation, entry), so the
// periodic walks evaluate a precompiled chunk instead of handing the text to Lua each time.
//
// A cached handle is used only while the entry's condition text still equals the text it was
// compiled from (an entry may change when the database is rebuilt); otherwise it is compiled
// again. The cache keeps a share of the entry's text block, so the usual check is one pointer
// compare: a block that is held cannot be freed and reused for another text. The cache belongs
// to one Lua environment: binding another one empties it.
//
// The walks ask for every entry they pass, so each conversation has a flat table indexed by
// entry id (ids are small and dense in practice), found once per conversation by a walk; ids
// beyond the table's reach go to one open-addressed table.
#pragma once

#include "platform/core/IdMap.h"
#include "platform/core/PackedString.h"
#include "platform/dialogue/database/DialogueTypes.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ghostline {

class DialogSysUtilityConditions {
public:
    struct Cached {
        plat::LuaConditionHandle handle; // invalid: not compiled yet
        plat::PackedString source;       // the text the handle was compiled from (shared)
    };
    // The entries of one conversation, by entry id.
    using Table = std::vector<Cached>;

    // Whether the entry's condition holds; an empty condition holds without asking Lua. On a
    // Lua error (already logged by the environment with the entry as context) answers false
    // and sets `error` to the environment's text. `table` is the entry's conversation's, from
    // TableOf (or null: looked up here).
    bool Holds(plat::LuaEnvironment& lua, const plat::DialogueEntry& entry, std::string& error,
               Table* table = nullptr);
    // The table of a conversation's entries in `lua`'s cache (made on first use). The table
    // lives as long as the cache (emptied, not freed, when the cache is).
    Table& TableOf(plat::LuaEnvironment& lua, int conversationId);

    // Forgets every handle (releasing them in the bound environment, when it is still bound).
    void Clear();
    // Forgets every handle without touching the environment (it is gone or being replaced).
    void Forget();
    size_t Size() const { return count; }

private:
    // Entry ids at or beyond this go to `others` (a story's stray large id should not make
    // its conversation's table that long).
    static constexpr int kFlatLimit = 1 << 16;

    struct Keyed {
        uint64_t key = 0;
        Cached cached; // handle invalid: a free slot
    };
    static uint64_t Key(int conversationId, int entryId) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(conversationId)) << 32) |
               static_cast<uint32_t>(entryId);
    }
    void Bind(plat::LuaEnvironment& lua);
    Cached& Find(Table* table, const plat::DialogueEntry& entry);
    // The slot of `key` in `others`: its own, or the free one where it goes.
    Keyed& Slot(uint64_t key);
    void Grow();

    plat::LuaEnvironment* environment = nullptr;
    plat::IdMap<size_t> tableOf; // conversation id -> index in `tables`
    std::vector<std::unique_ptr<Table>> tables;
    // The table asked for last: a conversation's fetches come one after another. Tables are
    // never freed, so this stays valid.
    int lastConversation = 0;
    Table* lastTable = nullptr;
    std::vector<Keyed> others; // size is zero or a power of two, at most half used
    size_t othersCount = 0;
    size_t count = 0;
};

} // namespace ghostline
