#include "platform/dialogue/lua/LuaSandbox.h"

#include "platform/core/Log.h"
#include "platform/dialogue/lua/LuaPatterns.h"
#include "platform/time/Clock.h"

#include <ctime>
#include <string>

namespace plat::lua {

namespace {

// Calls upvalue 1 (the library's own function) with the arguments given.
int ForwardToOriginal(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// load(chunk [, chunkname [, mode [, env]]]) with the mode forced to text: precompiled chunks
// bypass the compiler's checks and can crash the VM.
int SafeLoad(lua_State* L) {
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    if (n >= 2)
        lua_pushvalue(L, 2);
    else
        lua_pushnil(L);
    lua_pushliteral(L, "t");
    int args = 3;
    if (n >= 4) { // an explicit nil environment differs from none
        lua_pushvalue(L, 4);
        args = 4;
    }
    lua_call(L, args, LUA_MULTRET);
    return lua_gettop(L) - n;
}

// setmetatable without finalizers: Lua runs `__gc` with debug hooks off, so a finalizer would
// escape the instruction budget (and could run at any allocation, even while compiling).
int SafeSetMetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "setmetatable: finalizers (__gc) are not allowed");
        lua_pop(L, 1);
    }
    return ForwardToOriginal(L);
}

// "Now" as os.time counts it, from the game's clock rather than the system's.
lua_Integer ClockNowSeconds() {
    const DateTime now = Clock::Current().Now();
    std::tm fields{};
    fields.tm_year = now.Year() - 1900;
    fields.tm_mon = now.Month() - 1;
    fields.tm_mday = now.Day();
    fields.tm_hour = now.Hour();
    fields.tm_min = now.Minute();
    fields.tm_sec = now.Second();
    fields.tm_isdst = -1;
    return static_cast<lua_Integer>(std::mktime(&fields));
}

int ClockTime(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushinteger(L, ClockNowSeconds());
        return 1;
    }
    return ForwardToOriginal(L);
}

int ClockDate(lua_State* L) {
    if (lua_isnoneornil(L, 2)) {
        lua_settop(L, 1);
        if (lua_isnil(L, 1)) {
            lua_pop(L, 1);
            lua_pushliteral(L, "%c");
        }
        lua_pushinteger(L, ClockNowSeconds());
    }
    return ForwardToOriginal(L);
}

int LogPrint(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            luaL_addchar(&b, '\t');
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    std::string line = "Lua: ";
    line.append(text, len);
    Log::Info(line);
    return 0;
}

void SetWrapped(lua_State* L, int table, const char* name, lua_CFunction wrapper) {
    lua_getfield(L, table, name);
    lua_pushcclosure(L, wrapper, 1);
    lua_setfield(L, table, name);
}

} // namespace

int OpenSandbox(lua_State* L) {
    auto* patternBudget = static_cast<PatternBudget*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    const int g = lua_gettop(L);
    lua_pushnil(L);
    lua_setfield(L, g, "dofile");
    lua_pushnil(L);
    lua_setfield(L, g, "loadfile");
    lua_pushnil(L);
    lua_setfield(L, g, "require");
    SetWrapped(L, g, "load", SafeLoad);
    SetWrapped(L, g, "setmetatable", SafeSetMetatable);
    lua_pushcfunction(L, LogPrint);
    lua_setfield(L, g, "print");

    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    // Strings' methods come from this table too, so ("x"):find is the counted one as well.
    if (patternBudget)
        InstallBoundedPatterns(L, -1, patternBudget);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
    lua_settop(L, g);

    // A fresh `os` table with copies of three functions; the full library is never reachable.
    lua_pushcfunction(L, luaopen_os);
    lua_call(L, 0, 1);
    const int full = lua_gettop(L);
    lua_createtable(L, 0, 3);
    const int os = lua_gettop(L);
    lua_getfield(L, full, "clock");
    lua_setfield(L, os, "clock");
    lua_getfield(L, full, "time");
    lua_pushcclosure(L, ClockTime, 1);
    lua_setfield(L, os, "time");
    lua_getfield(L, full, "date");
    lua_pushcclosure(L, ClockDate, 1);
    lua_setfield(L, os, "date");
    lua_setfield(L, g, LUA_OSLIBNAME);
    lua_settop(L, g - 1);
    return 0;
}

} // namespace plat::lua
