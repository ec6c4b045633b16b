// The libraries conditions and scripts may use (internal to the Lua environment).
#pragma once

#include <lua.hpp>

namespace plat::lua {

// Opens the base, string, table, math and utf8 libraries and a reduced `os` into a fresh state:
// no dofile, loadfile or require; `load` takes text only; `os` has time, date and clock, and
// reads "now" from plat::Clock; `print` writes to plat::Log. Raises a Lua error on failure, so
// call it protected.
int OpenSandbox(lua_State* L);

} // namespace plat::lua
