/*
 * Exercises conditions and scripts through one Lua environment per test: text is compiled to a
 * handle, the handle is evaluated against variables set from C++, and the result carries a value,
 * a success flag and an error. Failures are checked twice, in the result and in the captured log,
 * which must name the context given at compile time. Other tests compare Lua memory before and
 * after repeated work to show that equal text is compiled once, and check that released handles
 * stay dead.
 */
#include "platform/core/Log.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// The log is declared first, so it is already capturing when the environment is built and still
// there when it is destroyed.
struct ConditionsTest : ::testing::Test {
    LogCapture log;
    LuaEnvironment lua;
};

// Each text is evaluated by handle and again directly by text; both ways must agree.
TEST_F(ConditionsTest, TruthFollowsLuaRules) {
    lua.SetVariable("eyeOpen", true);
    lua.SetVariable("x", 3.0);
    lua.SetVariable("zero", 0.0);
    lua.SetVariable("empty", std::string());
    struct Case {
        const char* text;
        bool value;
    } cases[] = {
        {"", true},
        {"   \n\t", true},
        {"Variable[\"eyeOpen\"] == true", true},
        {"Variable[\"eyeOpen\"]", true},
        {"Variable[\"missing\"]", false},
        {"Variable[\"missing\"] == nil", true},
        {"Variable[\"zero\"]", true},  // 0 is true in Lua
        {"Variable[\"empty\"]", true}, // and so is ""
        {"nil", false},
        {"false", false},
        {"Variable[\"x\"] > 2 and Variable[\"x\"] < 4", true},
        {"Variable[\"x\"] == 3.0", true},
        {"not Variable[\"eyeOpen\"]", false},
        {"Variable[\"x\"] > 2 -- a trailing comment", true},
        // Not an expression: compiled as a chunk, its first return value decides.
        {"local n = Variable[\"x\"] return n * 2 == 6", true},
        {"local n = 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LuaConditionHandle h = lua.CompileCondition(c.text, "truth table");
        ASSERT_TRUE(h.IsValid());
        // A valid handle alone does not prove success, since text that fails to compile gets one
        // too; the empty error does.
        EXPECT_EQ(lua.CompileError(h), "");
        LuaConditionResult r = lua.EvaluateCondition(h);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(lua.EvaluateCondition(c.text, "by text").value, c.value);
    }
    // A false or nil result, or reading a missing variable, is an ordinary answer and must not be
    // logged as an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(ConditionsTest, CompiledOnceValueFollowsVariables) {
    // Compiled before the variable exists. Only evaluation reads it, so one handle gives false for
    // 0 to 2 and true for 3 to 5.
    LuaConditionHandle h =
        lua.CompileCondition("Variable[\"count\"] >= 3", "conversation 7 entry 1");
    // Taken after compiling, so the chunk itself is not counted as growth.
    const size_t compiledBytes = lua.MemoryStats().bytesInUse;
    for (int i = 0; i < 6; ++i) {
        lua.SetVariable("count", static_cast<double>(i));
        EXPECT_EQ(lua.EvaluateCondition(h).value, i >= 3) << i;
    }
    // Re-running compiles nothing new: the state has not grown by a chunk per run.
    EXPECT_LT(lua.MemoryStats().bytesInUse, compiledBytes + 1024);
}

// The contexts differ but the text does not. Fifty more handles may add less than 1024 bytes in
// all, about 20 each, which leaves no room for a chunk per handle.
TEST_F(ConditionsTest, SameTextSharesOneChunk) {
    LuaConditionHandle first = lua.CompileCondition("Variable['a'] == 1", "e1");
    const size_t afterFirst = lua.MemoryStats().bytesInUse;
    for (int i = 0; i < 50; ++i)
        lua.CompileCondition("Variable['a'] == 1", "e" + std::to_string(i));
    EXPECT_LT(lua.MemoryStats().bytesInUse, afterFirst + 1024);
    lua.SetVariable("a", 1.0);
    EXPECT_TRUE(lua.EvaluateCondition(first).value);
}

// Compiling never yields an invalid handle here; the handle keeps the error. Evaluating it returns
// that same error and logs again, which is why the log is cleared in between.
TEST_F(ConditionsTest, CompileErrorsGiveAHandleThatReportsThem) {
    LuaConditionHandle h = lua.CompileCondition("Variable[\"x\"] >", "conversation 12 entry 5");
    ASSERT_TRUE(h.IsValid());
    EXPECT_NE(lua.CompileError(h), "");
    EXPECT_TRUE(log.Contains("conversation 12 entry 5"));
    EXPECT_TRUE(log.Contains("Variable[\"x\"] >"));
    log.Clear();
    LuaConditionResult r = lua.EvaluateCondition(h);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.value);
    EXPECT_EQ(r.error, lua.CompileError(h));
    EXPECT_TRUE(log.Contains("conversation 12 entry 5"));
}

// Each text compiles and fails only when run. Error values that are not strings must still give a
// readable message: a table is described by its type, and 404 appears as text.
TEST_F(ConditionsTest, RuntimeErrorsNameTheContextAndText) {
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"Variable[\"missing\"] > 2", "attempt to compare"},
        {"undefinedFunction()", "undefinedFunction"},
        {"error('custom trouble')", "custom trouble"},
        {"error({})", "error object is a table value"},
        {"error(404)", "404"},
    };
    int entry = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Needed for the count of exactly one error below, which would otherwise include earlier
        // cases.
        log.Clear();
        // A new entry number for each case, so a context left over from the previous one would not
        // match.
        const std::string context = "conversation 12 entry " + std::to_string(++entry);
        LuaConditionHandle h = lua.CompileCondition(c.text, context);
        LuaConditionResult r = lua.EvaluateCondition(h);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.value);
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        const std::string& line = log.Lines().back().text;
        EXPECT_NE(line.find(context), std::string::npos) << line;
        EXPECT_NE(line.find(c.text), std::string::npos) << line;
        EXPECT_NE(line.find(c.fragment), std::string::npos) << line;
    }
}

// Both handles share a chunk that fails because n is nil. Evaluating the second first shows that
// the context comes from the handle used and not from whichever compiled the text first.
TEST_F(ConditionsTest, SharedTextStillLogsEachHandlesOwnContext) {
    LuaConditionHandle a = lua.CompileCondition("Variable['n'] + 1 > 0", "conversation 1 entry 1");
    LuaConditionHandle b = lua.CompileCondition("Variable['n'] + 1 > 0", "conversation 2 entry 8");
    lua.EvaluateCondition(b);
    EXPECT_TRUE(log.Contains("conversation 2 entry 8"));
    EXPECT_FALSE(log.Contains("conversation 1 entry 1"));
    lua.EvaluateCondition(a);
    EXPECT_TRUE(log.Contains("conversation 1 entry 1"));
}

// A story function run by a condition may compile others (a quest state's listeners start a
// conversation): the failing condition's log still names its own context, whatever the
// compiling did to where the contexts are kept.
TEST_F(ConditionsTest, AFailingConditionNamesItsContextAfterItsCallCompiledOthers) {
    std::vector<LuaConditionHandle> compiled;
    // Runs in the middle of an evaluation and adds 64 conditions with distinct texts, enough to
    // make the storage of contexts grow while the outer condition is still using it.
    lua.RegisterFunction("startsAConversation", [&](const std::vector<DynValue>&) {
        for (int i = 0; i < 64; ++i)
            compiled.push_back(lua.CompileCondition("Variable['n'] == " + std::to_string(i),
                                                    "conversation 40 entry " + std::to_string(i)));
        return LuaReturn(true);
    });
    // The call returns true, so Lua goes on to the right side of "and", where adding 1 to the nil
    // variable fails after the compiling is done.
    LuaConditionHandle h = lua.CompileCondition("startsAConversation() and Variable['n'] + 1 > 0",
                                                "conversation 3 entry 9, the failing one");
    LuaConditionResult r = lua.EvaluateCondition(h);
    EXPECT_FALSE(r.ok);
    // Exactly 64 shows that the function ran, and ran once.
    EXPECT_EQ(compiled.size(), 64u);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_NE(log.Lines().back().text.find("conversation 3 entry 9, the failing one"),
              std::string::npos)
        << log.Lines().back().text;
}

TEST_F(ConditionsTest, ReleasedAndStaleHandlesAreRefused) {
    LuaConditionHandle h = lua.CompileCondition("true", "e1");
    lua.ReleaseCondition(h);
    EXPECT_FALSE(lua.EvaluateCondition(h).ok);
    // The slot is reused; the old handle must not run the new condition.
    LuaConditionHandle reused = lua.CompileCondition("true", "e2");
    // Same index, yet the old handle is refused below, so a handle must carry more than its index
    // to be told from a later user of the slot.
    EXPECT_EQ(reused.index, h.index);
    EXPECT_FALSE(lua.EvaluateCondition(h).ok);
    EXPECT_TRUE(lua.EvaluateCondition(reused).value);
    EXPECT_FALSE(lua.EvaluateCondition(LuaConditionHandle{}).ok);
    lua.ReleaseCondition(LuaConditionHandle{}); // harmless
}

// The chunk belongs to its users together: releasing one handle must not free it while another can
// still run it.
TEST_F(ConditionsTest, ReleasingOneUserKeepsTheSharedChunk) {
    LuaConditionHandle a = lua.CompileCondition("Variable['a'] == 2", "e1");
    LuaConditionHandle b = lua.CompileCondition("Variable['a'] == 2", "e2");
    lua.SetVariable("a", 2.0);
    lua.ReleaseCondition(a);
    EXPECT_TRUE(lua.EvaluateCondition(b).value);
    lua.ReleaseCondition(b);
    // Compiling the text again after every user left works from scratch.
    EXPECT_TRUE(lua.EvaluateCondition(lua.CompileCondition("Variable['a'] == 2", "e3")).value);
}

// Three runs take n from 0 to 3, so caching saves the compiling but not the execution. A script
// without a return gives nil.
TEST_F(ConditionsTest, ScriptsRunAndAreCachedByText) {
    lua.SetVariable("n", 0.0);
    for (int i = 0; i < 3; ++i) {
        LuaScriptResult r = lua.RunScript("Variable[\"n\"] = Variable[\"n\"] + 1", "entry 3");
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(IsNil(r.value));
    }
    EXPECT_EQ(lua.GetVariable("n"), DynValue(3.0));
    // Measured once the script is cached, so twenty further runs must fit within 1024 bytes.
    const size_t bytes = lua.MemoryStats().bytesInUse;
    for (int i = 0; i < 20; ++i)
        lua.RunScript("Variable[\"n\"] = Variable[\"n\"] + 1", "entry 3");
    EXPECT_LT(lua.MemoryStats().bytesInUse, bytes + 1024);
    EXPECT_EQ(lua.RunScript("Variable[\"metFriend\"] = true; return 'ok'", "e").value,
              DynValue(std::string("ok")));
    EXPECT_EQ(lua.GetVariable("metFriend"), DynValue(true));
    EXPECT_TRUE(lua.RunScript("", "empty").ok);
}

// The first script fails to compile; the second compiles and fails when run, because x is nil.
// Both must log the context and the script text.
TEST_F(ConditionsTest, ScriptErrorsNameTheContext) {
    struct Case {
        const char* script;
        const char* fragment;
    } cases[] = {
        {"Variable[\"x\"] = = 1", "unexpected symbol"},
        {"Variable[\"x\"].y = 1", "attempt to index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        log.Clear();
        LuaScriptResult r = lua.RunScript(c.script, "conversation 9 entry 4");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
        EXPECT_TRUE(log.Contains("conversation 9 entry 4"));
        EXPECT_TRUE(log.Contains(c.script));
    }
}

TEST_F(ConditionsTest, LongTextsAreQuotedShortInTheLog) {
    // Grows in steps of 22 characters from 17 to 1007. x is unset, so the first comparison already
    // fails and the whole condition would be quoted if it were not shortened.
    std::string longText = "Variable['x'] > 1";
    while (longText.size() < 1000)
        longText += " and Variable['x'] > 1";
    lua.EvaluateCondition(longText, "long");
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    // The limit covers the whole line, with context and error message as well as the quoted text.
    EXPECT_LT(log.Lines().back().text.size(), 400u);
}

} // namespace
