// string.find, string.match, string.gmatch and string.gsub for the sandbox, with Lua's own
// pattern language and results, but counted: Lua's matcher backtracks in C, where the
// instruction hook never fires, so a pattern like ".-.-.-.-x" over a long text would run for
// hours. Every matching step (a call of the matcher, one character tried by a repetition or a
// balance, one candidate place of a plain find) counts against an allowance; when it is spent
// the call raises the same error as an exhausted instruction budget.
//
// Internal to the Lua environment.
#pragma once

#include <lua.hpp>

#include <cstdint>

namespace plat::lua {

struct PatternBudget {
    uint64_t used = 0;
    uint64_t limit = 0; // steps one top-level evaluation may take; 0 means no limit
    // Called, then a Lua error raised, when the allowance is spent.
    void (*onExhausted)(lua_State* L, void* context) = nullptr;
    void* context = nullptr;
};

// Replaces find, match, gmatch and gsub in the table at `tableIndex` with the counted
// versions, which charge `budget` (it must outlive the state).
void InstallBoundedPatterns(lua_State* L, int tableIndex, PatternBudget* budget);

} // namespace plat::lua
