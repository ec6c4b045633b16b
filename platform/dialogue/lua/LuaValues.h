// Moving values between the Lua stack and plat::DynValue (internal to the Lua environment).
#pragma once

#include "platform/core/DynValue.h"

#include <lua.hpp>

namespace plat::lua {

bool IsWholeNumber(double d);

// Whole doubles that Lua integers hold exactly go in as integers, the rest as floats.
void PushValue(lua_State* L, const DynValue& value);

// Reads the value at `index` into `out`, reusing the string capacity `out` already holds.
// False (and `out` nil) for tables, functions, userdata and threads.
bool ReadValue(lua_State* L, int index, DynValue& out);

} // namespace plat::lua
