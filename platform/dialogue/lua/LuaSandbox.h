// The libraries conditions and scripts may use (internal to the Lua environment).
#pragma once

#include <lua.hpp>

namespace plat::lua {

// Opens the base, string, table, math and utf8 libraries and a reduced `os` into a fresh state:
// no dofile, loadfile or require; `load` takes text only; setmetatable refuses a metatable with
// a `__gc` field (finalizers run with hooks off, outside any budget); `os` has time, date and
// clock, and reads "now" from plat::Clock; `print` writes to plat::Log; string.find, match, gmatch
// and gsub are the counted versions of LuaPatterns.h, charging the PatternBudget passed as a light
// userdata argument. Raises a Lua error on failure, so call it protected.
int OpenSandbox(lua_State* L);

} // namespace plat::lua
