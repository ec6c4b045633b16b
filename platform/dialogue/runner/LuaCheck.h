// Compiles every Lua condition and script of the database once, so that a syntax error is
// reported at load time with its file and place instead of when the entry is first reached.
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <vector>

namespace plat {

// One error per text that does not compile: "file:entries[3].condition: Lua: ...".
std::vector<DatabaseError> CheckDatabaseLua(const ConversationDatabase& db, LuaEnvironment& lua);

} // namespace plat
