/*
 * Checks what content may do inside the Lua environment: which library names exist, how load and
 * the os time functions behave, and how far a script can go in instructions and memory. The
 * fixture runs text in a default environment and answers its value, while the memory tests build
 * their own environment with a small limit. Beyond seeing a limit stop a script, the tests use the
 * same environment again afterwards, since one bad script must not spoil the state for the next.
 */
#include "platform/core/Log.h"
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/time/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

using namespace plat;

namespace {

struct SandboxTest : ::testing::Test {
    LogCapture log;
    LuaEnvironment lua;

    // Runs a script and answers its value, failing the test on a Lua error.
    DynValue Run(const std::string& text) {
        LuaScriptResult r = lua.RunScript(text, "sandbox test");
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // method that answers one.
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
        return r.value;
    }
};

TEST_F(SandboxTest, DangerousNamesAreAbsent) {
    const char* absent[] = {"io",        "package",    "debug",       "require",   "dofile",
                            "loadfile",  "os.execute", "os.exit",     "os.getenv", "os.remove",
                            "os.rename", "os.tmpname", "os.setlocale"};
    for (const char* name : absent) {
        SCOPED_TRACE(name);
        // Reading "os.execute" would itself be an error if "os" were missing, so these cases also
        // require that the table stays and only the field is nil.
        EXPECT_TRUE(IsNil(Run(std::string("return ") + name)));
    }
}

TEST_F(SandboxTest, PermittedLibrariesWork) {
    struct Case {
        const char* script;
        DynValue expected;
    } cases[] = {
        {"return string.format('%d-%s', 7, 'x')", std::string("7-x")},
        {"return table.concat({'a', 'b', 'c'}, ',')", std::string("a,b,c")},
        {"return math.floor(2.7) + math.max(1, 4)", 6.0},
        {"return utf8.char(0x9B3C)", std::string("\xE9\xAC\xBC")},
        {"return select('#', 1, 2, 3)", 3.0},
        {"return type(os.clock())", std::string("number")},
        {"return tostring(nil) .. tostring(12)", std::string("nil12")},
        {"return pcall(error, 'x')", false},
        {"local f = load('return 1 + 2'); return f()", 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Only the first result is kept: pcall(error, 'x') yields false and 'x', and false is
        // compared. The character 0x9B3C is expected as its three UTF-8 bytes.
        EXPECT_EQ(Run(c.script), c.expected);
    }
}

TEST_F(SandboxTest, BinaryChunksAreRefused) {
    // Whatever mode the content asks for, only text is compiled.
    for (const char* mode : {"nil", "'b'", "'bt'"}) {
        SCOPED_TRACE(mode);
        // string.dump makes a real binary chunk. The script answers the message only if load gave
        // nil; if a chunk had been compiled it would answer false, and the check for a string
        // would fail.
        std::string script = "local bin = string.dump(function() return 1 end)\n"
                             "local f, err = load(bin, 'x', " +
                             std::string(mode) + ")\nreturn f == nil and err";
        DynValue v = Run(script);
        ASSERT_TRUE(std::holds_alternative<std::string>(v));
        EXPECT_NE(std::get<std::string>(v).find("binary"), std::string::npos);
    }
}

TEST_F(SandboxTest, LoadKeepsItsEnvironmentArgument) {
    // Lua's load tells a missing fourth argument from a given one: an explicit nil would become
    // the chunk's environment. So a table must be passed on, and a missing argument must stay
    // missing for the next line to read the global x.
    EXPECT_EQ(Run("local f = load('return x', 'c', 't', {x = 5}); return f()"), DynValue(5.0));
    EXPECT_EQ(Run("x = 9; local f = load('return x'); return f()"), DynValue(9.0));
}

TEST_F(SandboxTest, OsTimeAndDateFollowTheGameClock) {
    // Kept in a shared pointer so that the test can still advance the clock after handing it to
    // the scope object.
    auto clock = std::make_shared<ManualClock>(DateTime::FromFields(2018, 12, 21, 20, 0, 5));
    ScopedClock scoped(clock);

    // The expected time comes from mktime in local time, so the test does not depend on the
    // machine's time zone. The fields count years from 1900 and months from 0, which makes
    // December 11; minutes stay zero, and -1 lets the library decide about daylight saving.
    std::tm fields{};
    fields.tm_year = 2018 - 1900;
    fields.tm_mon = 11;
    fields.tm_mday = 21;
    fields.tm_hour = 20;
    fields.tm_sec = 5;
    fields.tm_isdst = -1;
    const double expected = static_cast<double>(std::mktime(&fields));

    EXPECT_EQ(Run("return os.time()"), DynValue(expected));
    EXPECT_EQ(Run("return os.date('%Y/%m/%d %H:%M:%S')"),
              DynValue(std::string("2018/12/21 20:00:05")));
    EXPECT_EQ(Run("return os.date('*t').year"), DynValue(2018.0));
    // One hour further, so os.time must read the clock at each call and not keep an earlier value.
    clock->Advance(3600);
    EXPECT_EQ(Run("return os.time()"), DynValue(expected + 3600));
    // With explicit arguments the library's own conversions run.
    EXPECT_EQ(Run("return os.time({year = 2018, month = 12, day = 21, hour = 20, sec = 5})"),
              DynValue(expected));
    EXPECT_EQ(Run("return os.date('%H', os.time({year = 2020, month = 1, day = 1, hour = 7}))"),
              DynValue(std::string("07")));
}

TEST_F(SandboxTest, RunawayCodeEndsWithinTheBudget) {
    // The second form catches the budget error itself and tries to go on.
    const char* loops[] = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "local function f() return f() end return f()",
    };
    for (const char* text : loops) {
        SCOPED_TRACE(text);
        // The third text is a tail call, which uses no extra stack, so only the instruction count
        // can end it. The second swallows the error in pcall, so the limit has to strike again
        // outside it.
        LuaConditionResult r = lua.EvaluateCondition(text, "conversation 3 entry 9");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.value);
        EXPECT_NE(r.error.find("instruction budget"), std::string::npos) << r.error;
    }
    EXPECT_TRUE(log.Contains("conversation 3 entry 9"));
    // The next evaluation has a full budget again.
    EXPECT_TRUE(lua.EvaluateCondition("1 < 2", "after").value);
}

TEST_F(SandboxTest, BudgetIsConfigurable) {
    // Ten thousand rounds take at least as many instructions: too many for a budget of 1000, well
    // within a million.
    const std::string loop = "local n = 0 for i = 1, 10000 do n = n + i end return n > 0";
    lua.SetInstructionBudget(1000);
    EXPECT_FALSE(lua.EvaluateCondition(loop, "small").ok);
    lua.SetInstructionBudget(1'000'000);
    EXPECT_TRUE(lua.EvaluateCondition(loop, "large").value);
    lua.SetInstructionBudget(0); // no limit
    EXPECT_TRUE(lua.EvaluateCondition(loop, "unlimited").value);
}

TEST(SandboxMemory, MemoryLimitEndsAGreedyScriptAndTheStateLivesOn) {
    LogCapture log;
    LuaEnvironmentOptions options;
    // The script asks for 100 strings of one MiB each against four MiB in all. Appending i makes
    // each a different string, so none can be shared.
    options.memoryLimit = 4u * 1024u * 1024u;
    LuaEnvironment lua(options);
    LuaScriptResult r = lua.RunScript(
        "local t = {} for i = 1, 100 do t[i] = string.rep('x', 1 << 20) .. i end", "greedy");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("memory"), std::string::npos) << r.error;
    EXPECT_LE(lua.MemoryStats().bytesInUse, options.memoryLimit);
    // The state must still take a write and evaluate a condition after the failed allocation.
    lua.SetVariable("after", 1.0);
    EXPECT_TRUE(lua.EvaluateCondition("Variable['after'] == 1", "after").value);
}

TEST(SandboxMemory, CppCallsAtTheMemoryLimitFailSoftly) {
    // Without protection a memory error in a plain C++ call would reach Lua's panic and abort.
    LogCapture log;
    LuaEnvironmentOptions options;
    options.memoryLimit = 2u * 1024u * 1024u;
    LuaEnvironment lua(options);
    // Fill the state to its limit, then give back a little room.
    ASSERT_TRUE(lua.RunScript("held = {} pcall(function() for i = 1, 1e6 do"
                              " held[i] = string.rep('x', 16 * 1024) .. i end end)"
                              " held[#held] = nil held[#held] = nil collectgarbage()",
                              "fill")
                    .ok);
    // 400 KiB is far more than the two strings of about 16 KiB that the script has just given
    // back.
    const std::string large(400 * 1024, 'y');
    lua.SetVariable("large", large);
    // SetVariable answers nothing, so the log is where the failure shows. The variable must then
    // be absent, not half written.
    EXPECT_TRUE(log.Contains("writing a variable"));
    EXPECT_FALSE(lua.HasVariable("large"));
    // A small value still fits, so one refused write does not block later ones.
    lua.SetVariable("small", true);
    EXPECT_EQ(lua.GetVariable("small"), DynValue(true));
    EXPECT_FALSE(lua.EvaluateCondition("#string.rep('z', 500 * 1024) > 0", "c").ok);
    EXPECT_TRUE(lua.RunScript("held = nil collectgarbage()", "free").ok);
    // The same write succeeds once the held strings are collected: the earlier refusal was only a
    // matter of room.
    lua.SetVariable("large", large);
    EXPECT_EQ(lua.GetVariable("large"), DynValue(large));
}

TEST_F(SandboxTest, PrintGoesToTheLog) {
    Run("print('hello', 3, true)");
    bool found = false;
    // Searches all captured lines, since the log may hold others. The arguments must be joined by
    // tabs, as Lua's own print does.
    for (const LogLine& line : log.Lines())
        found = found || (line.level == LogLevel::Info && line.text == "Lua: hello\t3\ttrue");
    EXPECT_TRUE(found);
}

} // namespace
