// Compiled Lua conditions of dialogue entries, one handle per (conversation, entry), so the
// periodic walks evaluate a precompiled chunk instead of handing the text to Lua each time.
//
// A cached handle is used only while the entry's condition text still equals the text it was
// compiled from (an entry may change when the database is rebuilt); otherwise it is compiled
// again. The cache belongs to one Lua environment: binding another one empties it.
//
// The walks ask for every entry they pass, so the handles sit in a small open-addressed table
// (one probe in the usual case, no node to follow) rather than a node-based map.
#pragma once

#include "platform/dialogue/database/DialogueTypes.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ghostline {

class DialogSysUtilityConditions {
public:
    // Whether the entry's condition holds; an empty condition holds without asking Lua. On a
    // Lua error (already logged by the environment with the entry as context) answers false
    // and sets `error` to the environment's text.
    bool Holds(plat::LuaEnvironment& lua, const plat::DialogueEntry& entry, std::string& error);

    // Forgets every handle (releasing them in the bound environment, when it is still bound).
    void Clear();
    // Forgets every handle without touching the environment (it is gone or being replaced).
    void Forget();
    size_t Size() const { return count; }

private:
    struct Cached {
        uint64_t key = 0;
        plat::LuaConditionHandle handle; // invalid: a free slot
        // The text the handle was compiled from, as the environment holds it (ConditionText,
        // one copy for all entries of the same text) while the handle lives.
        std::string_view text;
    };
    static uint64_t Key(int conversationId, int entryId) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(conversationId)) << 32) |
               static_cast<uint32_t>(entryId);
    }
    // The slot of `key`: its own, or the free one where it goes.
    Cached& Slot(uint64_t key);
    void Grow();
    void Compile(plat::LuaEnvironment& lua, const plat::DialogueEntry& entry, Cached& cached);

    plat::LuaEnvironment* environment = nullptr;
    std::vector<Cached> slots; // size is zero or a power of two, at most half used
    size_t count = 0;
};

} // namespace ghostline
