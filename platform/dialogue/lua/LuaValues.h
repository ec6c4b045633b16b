// Moving values between the Lua stack and plat::DynValue (internal to the Lua environment).
#pragma once

#include "platform/core/DynValue.h"

#include <lua.hpp>

#include <cmath>
#include <string>

namespace plat::lua {

inline bool IsWholeNumber(double d) {
    // Up to 2^53 every whole double is exactly a Lua integer.
    return std::isfinite(d) && std::fabs(d) <= 9007199254740992.0 && d == std::floor(d);
}

// Whole doubles that Lua integers hold exactly go in as integers, the rest as floats. Inline,
// as ReadValue: registered functions pass through both at every call.
inline void PushValue(lua_State* L, const DynValue& value) {
    switch (value.index()) {
    case 1:
        lua_pushboolean(L, std::get<bool>(value) ? 1 : 0);
        break;
    case 2: {
        const double d = std::get<double>(value);
        if (IsWholeNumber(d))
            lua_pushinteger(L, static_cast<lua_Integer>(d));
        else
            lua_pushnumber(L, d);
        break;
    }
    case 3: {
        const std::string& s = std::get<std::string>(value);
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    default:
        lua_pushnil(L);
        break;
    }
}

// Reads the value at `index` into `out`, reusing the string capacity `out` already holds.
// False (and `out` nil) for tables, functions, userdata and threads.
inline bool ReadValue(lua_State* L, int index, DynValue& out) {
    switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
        out = std::monostate{};
        return true;
    case LUA_TBOOLEAN:
        out = lua_toboolean(L, index) != 0;
        return true;
    case LUA_TNUMBER:
        out = static_cast<double>(lua_tonumber(L, index));
        return true;
    case LUA_TSTRING: {
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        if (auto* held = std::get_if<std::string>(&out))
            held->assign(s, len);
        else
            out.emplace<std::string>(s, len);
        return true;
    }
    default:
        out = std::monostate{};
        return false;
    }
}

} // namespace plat::lua
