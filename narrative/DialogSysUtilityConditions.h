// Compiled Lua conditions of dialogue entries, one handle per (conversation, entry), so the
// periodic walks evaluate a precompiled chunk instead of handing the text to Lua each time.
//
// A cached handle is used only while the entry's condition text still equals the text it was
// compiled from (an entry may change when the database is rebuilt); otherwise it is compiled
// again. The cache belongs to one Lua environment: binding another one empties it.
#pragma once

#include "platform/dialogue/database/DialogueTypes.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <cstdint>
#include <string>
#include <unordered_map>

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
    size_t Size() const { return handles.size(); }

private:
    struct Cached {
        plat::LuaConditionHandle handle;
        std::string text; // the text the handle was compiled from
    };
    static uint64_t Key(int conversationId, int entryId) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(conversationId)) << 32) |
               static_cast<uint32_t>(entryId);
    }

    plat::LuaEnvironment* environment = nullptr;
    std::unordered_map<uint64_t, Cached> handles;
};

} // namespace ghostline
