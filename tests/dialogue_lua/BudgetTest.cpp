// Hostile conditions and scripts: whatever Lua they hold, each entry into the environment ends
// within the instruction budget, including work done in C (pattern matching) and Lua code run
// by the garbage collector (`__gc` finalizers).
#include "platform/core/Log.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

bool IsBudgetError(const std::string& error) {
    return error.find("instruction budget") != std::string::npos;
}

TEST(LuaBudget, BacktrackingPatternsEndWithinTheBudget) {
    // Each of these backtracks for hours in an uncounted matcher.
    const char* texts[] = {
        "string.find(string.rep('a', 300), '.-.-.-.-.-b')",
        "string.match(string.rep('a', 300), '(.*)(.*)(.*)(.*)b')",
        "(string.rep('a', 300)):find('a*a*a*a*a*b')",
        "string.gsub(string.rep('a', 300), '.-.-.-.-.-b', 'x')",
        "(function() for w in string.gmatch(string.rep('a', 300), '.-.-.-.-.-b') do end end)()",
        // Caught once, the next match fails at once instead of starting afresh.
        "pcall(string.find, string.rep('a', 300), '.-.-.-.-.-b') or string.find('ab', 'b')",
        "string.find(string.rep('(', 100000), '%b()')",
    };
    LogCapture log;
    LuaEnvironment lua;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        LuaConditionResult r = lua.EvaluateCondition(text, "conversation 4 entry 2");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(IsBudgetError(r.error)) << r.error;
    }
    // The allowance starts afresh with the next evaluation.
    EXPECT_TRUE(
        lua.EvaluateCondition("string.find(string.rep('a', 300), 'a-b') == nil", "after").value);
}

// A condition written as an expression runs no loop of its own; every way it can reach
// endless Lua code goes through a call, and each must still end within the budget.
TEST(LuaBudget, ExpressionsReachingLoopsThroughCallsEndWithinTheBudget) {
    const char* texts[] = {
        "(function() while true do end end)()",
        "Variable['endless'] == nil and (function() local n = 0 repeat n = n + 1 until false "
        "end)()",
        "pcall(function() while true do end end) or pcall(function() while true do end end)",
        "load('while true do end')()",
        "table.sort({3, 2, 1}, function(a, b) while true do end end)",
        "string.gsub('abc', '%w', function(c) while true do end end)",
        "spin()",                // a Lua function defined by a script
        "loopy.field == 1",      // __index metamethod
        "#loopy > 0",            // __len metamethod
        "tostring(loopy) ~= ''", // __tostring through a C function
        // Registered functions on the way: before the loop, inside it, as a library
        // function's callback, and reaching endless Lua themselves.
        "quick() and spin()",
        "(function() while quick() do end end)()",
        "string.gsub('abc', '%w', word) ~= '' and spin()",
        "pcall(quick) and loopy.field == 1",
        "quick() and spinInside()",
    };
    // Registered functions of both forms: with an argument list, and answering in place.
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "answering in place" : "with an argument list");
        LogCapture log;
        LuaEnvironment lua;
        lua.SetInstructionBudget(20000);
        if (direct) {
            lua.RegisterDirectFunction("quick", [](LuaCall& c) { c.Answer(true); });
            lua.RegisterDirectFunction("word", [](LuaCall& c) { c.Answer("w"); });
            lua.RegisterDirectFunction("spinInside", [&lua](LuaCall& c) {
                c.Answer(lua.RunScript("while true do end", "inside").ok);
            });
        } else {
            lua.RegisterFunction("quick",
                                 [](const std::vector<DynValue>&) { return LuaReturn(true); });
            lua.RegisterFunction("word",
                                 [](const std::vector<DynValue>&) { return LuaReturn("w"); });
            lua.RegisterFunction("spinInside", [&lua](const std::vector<DynValue>&) {
                return LuaReturn(lua.RunScript("while true do end", "inside").ok);
            });
        }
        ASSERT_TRUE(lua.RunScript("function spin() while true do end end\n"
                                  "local endless = function() while true do end end\n"
                                  "loopy = setmetatable({}, {__index = endless, __len = endless,"
                                  " __tostring = endless})",
                                  "set-up")
                        .ok);
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            LuaConditionHandle h = lua.CompileCondition(text, "conversation 4 entry 3");
            LuaConditionResult r = lua.EvaluateCondition(h);
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(IsBudgetError(r.error)) << r.error;
            // The next evaluation starts afresh, also after one that counted.
            EXPECT_TRUE(lua.EvaluateCondition("1 < 2", "after").value);
        }
    }
}

TEST(LuaBudget, PatternWorkWithinTheBudgetSucceeds) {
    LuaEnvironment lua;
    EXPECT_TRUE(
        lua.EvaluateCondition("select(2, string.gsub(string.rep('ab', 1000), 'b', 'c')) == 1000",
                              "many matches")
            .value);
}

// A finalizer that never ends. Lua runs finalizers with hooks off, at any allocation (while
// compiling, while closing), so no budget can stop one: content may not plant them.
constexpr const char* kPlantEndlessFinalizer =
    "setmetatable({}, {__gc = function() Variable['finalized'] = true while true do end end})";

TEST(LuaBudget, EndlessFinalizersCannotBePlanted) {
    LogCapture log;
    auto lua = std::make_unique<LuaEnvironment>();
    LuaScriptResult planted = lua->RunScript(kPlantEndlessFinalizer, "plant");
    EXPECT_FALSE(planted.ok);
    EXPECT_NE(planted.error.find("__gc"), std::string::npos) << planted.error;
    ASSERT_FALSE(lua->EvaluateCondition("while true do end", "exhaust").ok);
    // Compiling allocates, and so steps the collector, which would call the finalizer.
    for (int i = 0; i < 20000; ++i) {
        LuaConditionHandle h =
            lua->CompileCondition("Variable['n'] == " + std::to_string(i), "compile");
        lua->ReleaseCondition(h);
    }
    EXPECT_FALSE(lua->HasVariable("finalized"));
    EXPECT_TRUE(lua->EvaluateCondition("1 < 2", "after").value);
    EXPECT_TRUE(lua->EvaluateCondition("getmetatable(setmetatable({}, {__index = {}})) ~= nil",
                                       "other metatables")
                    .value);
    lua.reset(); // closing the state calls every pending finalizer
}

} // namespace
