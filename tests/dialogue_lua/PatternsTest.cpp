// The counted pattern functions answer exactly what Lua's own string library answers: the same
// results, captures and error texts, case by case.
#include "platform/dialogue/lua/LuaPatterns.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace {

// Runs every case through string.X and bounded.X in one plain state and answers the cases that
// differ (empty when all agree).
constexpr const char* kCompare = R"lua(
local cases = ...
local function pack(ok, ...) return {ok = ok, n = select('#', ...), ...} end
local function show(r)
  local parts = {tostring(r.ok)}
  for i = 1, r.n do parts[#parts + 1] = type(r[i]) .. ':' .. tostring(r[i]) end
  return table.concat(parts, ' ')
end
local function gmatchAll(lib, s, p, init)
  local out = {}
  for a, b in lib.gmatch(s, p, init) do out[#out + 1] = tostring(a) .. '|' .. tostring(b) end
  return table.concat(out, ',')
end
local diffs = {}
for _, c in ipairs(cases) do
  local fn, args = c[1], table.pack(table.unpack(c, 2))
  local call = fn == 'gmatch' and function(l) return gmatchAll(l, table.unpack(args, 1, args.n)) end
               or function(l) return l[fn](table.unpack(args, 1, args.n)) end
  local want = show(pack(pcall(call, string)))
  local got = show(pack(pcall(call, bounded)))
  if want ~= got then
    diffs[#diffs + 1] = fn .. '(' .. tostring(args[1]) .. ', ' .. tostring(args[2]) .. '): want ' ..
                        want .. ', got ' .. got
  end
end
return table.concat(diffs, '\n')
)lua";

// Each case is a function name followed by its arguments. Escapes such as \0 are read by Lua,
// since the C++ literal is raw. Several cases sit on a border: for 'hello' a start of 6, just past
// the end, still finds the empty pattern, while 10 does not. Malformed patterns such as '%' and
// '[a' are there for their error texts, and the 33 nested captures go one beyond Lua's usual limit
// of 32.
constexpr const char* kCases = R"lua(
local t = {}
local function add(...) t[#t + 1] = table.pack(...) end
add('find', 'hello world', 'o w')
add('find', 'hello world', 'o', 6)
add('find', 'hello world', 'l+')
add('find', 'hello', '', 10)
add('find', 'hello', '', 6)
add('find', 'hello', 'l', -2)
add('find', 'a.b', '.', 1, true)
add('find', 'a+b', '+', 1, true)
add('find', 'abc', '^b')
add('find', 'abc', '^a')
add('find', 'key = value', '(%w+)%s*=%s*(%w+)')
add('find', 'ab\0cd', '%z')
add('find', 'ab\0cd', '\0c')
add('match', 'hello world', '^(%w+)')
add('match', 'x = 10, y = 20', '(%a)%s*=%s*(%d+)', 8)
add('match', '  trim  ', '^%s*(.-)%s*$')
add('match', '[[nested]]', '%b[]')
add('match', 'THE (quick) fox', '%f[%a]%a+')
add('match', 'abcabc', '(abc)%1')
add('match', 'hello', '()ll()')
add('match', 'a,b;c', '[,;]')
add('match', 'a]b', '[%]]')
add('match', 'a-z', '[a%-z]+')
add('match', 'Dé', '[\128-\255]+')
add('match', 'x', '[^%a]')
add('match', '2024-12-24', '(%d+)-(%d+)-(%d+)$')
add('match', 'aaa', 'a-$')
add('match', 'aaa', 'a?a?a?a?')
add('match', 'x$y', '$y')
add('match', 'abc', '%')
add('match', 'abc', '[a')
add('match', 'abc', '(a')
add('match', 'abc', 'a)')
add('match', 'abc', '%1')
add('match', 'abc', '%b')
add('match', 'abc', '%fa')
add('match', 'abc', string.rep('(', 33) .. 'a' .. string.rep(')', 33))
add('gsub', 'hello world', 'o', '0')
add('gsub', 'hello world', '(%w+)', '<%1>')
add('gsub', 'hello world', '%w+', '%0 %0', 1)
add('gsub', 'abc', '', '-')
add('gsub', 'abc', '^', '>')
add('gsub', 'hello', 'l', {l = 'L'})
add('gsub', 'hello', '.', {h = false})
add('gsub', 'hello', '(h)(e)', function(a, b) return b .. a end)
add('gsub', 'hello', 'x*', function() return nil end)
add('gsub', 'a.b', '%.', '%%')
add('gsub', 'abc', 'b', '%2')
add('gsub', 'abc', 'b', '%x')
add('gsub', 'abc', '()b', '%1')
add('gsub', 'abc', 'b', {b = {}})
add('gmatch', 'one two  three', '%a+')
add('gmatch', 'k1=v1, k2=v2', '(%w+)=(%w+)')
add('gmatch', 'abc', '')
add('gmatch', 'abc', '.', 2)
add('gmatch', 'aXbXc', '[^X]*')
return t
)lua";

TEST(LuaPatterns, AnswerAsLuasOwnStringLibrary) {
    // A plain state instead of a LuaEnvironment, so that "string" is the unchanged library the
    // results are measured against.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    plat::lua::PatternBudget budget;
    // Set high so that the cases do not run out of budget; such an error would count as a
    // difference from the string library.
    budget.limit = 10'000'000;
    lua_newtable(L);
    // Index -1 is the table just created. It must still be on top afterwards, because the next
    // call pops it into the global "bounded". The functions are given a pointer to the budget,
    // which stays in scope until the state is closed.
    plat::lua::InstallBoundedPatterns(L, -1, &budget);
    lua_setglobal(L, "bounded");

    ASSERT_EQ(luaL_dostring(L, kCases), LUA_OK) << lua_tostring(L, -1);
    ASSERT_EQ(luaL_loadstring(L, kCompare), LUA_OK) << lua_tostring(L, -1);
    // The stack holds the case table with the compare chunk above it. A call needs the function
    // below its argument, so the chunk is moved underneath.
    lua_insert(L, -2);
    ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK) << lua_tostring(L, -1);
    size_t len = 0;
    // The text belongs to Lua, so it is copied into a std::string before the state is closed. The
    // length is used because a reported argument may contain zero bytes, as 'ab\0cd' does.
    const char* diffs = lua_tolstring(L, -1, &len);
    EXPECT_EQ(std::string(diffs, len), "");
    // Shows that matching was really charged to the budget; equal answers alone would not prove
    // it.
    EXPECT_GT(budget.used, 0u);
    lua_close(L);
}

} // namespace
