/*
 * Checks how Lua content calls C++ functions registered by name, in both forms: the list form,
 * which takes a vector of DynValue and returns a LuaReturn, and the direct form, which reads and
 * answers through a LuaCall. A test registers lambdas on the fixture's environment, runs script or
 * condition text that calls them, and compares the values, error texts and log entries that come
 * back. Several tests are about lifetime: a function may be replaced, removed while it is still
 * running, or called through a reference that Lua code kept. The two forms are held to the same
 * conversions and error wording, so a change to one usually needs the same change in the other.
 */
#include "platform/core/Log.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace plat;

namespace {

// GoogleTest builds a new fixture for each test, so registrations, variables and counts do not
// carry over. The log is declared before the environment, so it exists first and is destroyed
// after it.
struct FunctionsTest : ::testing::Test {
    LogCapture log;
    LuaEnvironment lua;
    std::vector<DynValue> lastArgs;
    // Shared by all recorders of a test and by the direct "record" function, so it gives the total
    // of calls that really reached C++.
    int calls = 0;

    // Registers `name` to record its arguments and answer `answer`.
    void RegisterRecorder(const std::string& name, LuaReturn answer) {
        // The answer is captured by value because the lambda outlives this method's parameter. The
        // fixture is captured by pointer, which holds because it owns the environment the lambda
        // is registered in.
        lua.RegisterFunction(name, [this, answer](const std::vector<DynValue>& args) {
            ++calls;
            // Assignment replaces the previous list, so only the latest call can be examined.
            lastArgs = args;
            return answer;
        });
    }

    // Returns the whole result without asserting success, because many tests here need to look at
    // a failed run.
    LuaScriptResult Run(const std::string& text) { return lua.RunScript(text, "functions test"); }
};

TEST_F(FunctionsTest, ArgumentsArriveConverted) {
    RegisterRecorder("record", LuaReturn());
    // The nil stands before the last argument on purpose: the list must keep its place and still
    // deliver the false behind it, six entries in all. The Lua integer 12 arrives as the double
    // 12.0.
    ASSERT_TRUE(Run("record(true, 12, 2.5, 'text', nil, false)").ok);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastArgs,
              (std::vector<DynValue>{true, 12.0, 2.5, std::string("text"), DynValue{}, false}));
    ASSERT_TRUE(Run("record()").ok);
    EXPECT_TRUE(lastArgs.empty());
    // Fewer arguments after more: the list is not left with stale values.
    ASSERT_TRUE(Run("record('a long argument text beyond the small-string size', 1)").ok);
    // The slot that held the long text now holds "b", and the second entry of the previous call
    // must be gone.
    ASSERT_TRUE(Run("record('b')").ok);
    EXPECT_EQ(lastArgs, (std::vector<DynValue>{std::string("b")}));
}

TEST_F(FunctionsTest, ReturnValuesReachLua) {
    // The checks run inside Lua because a DynValue would hide what matters: numbers come back as
    // double, so only math.type shows that 7 stayed an integer. Likewise select('#') tells one
    // nil, which counts 1, from no value at all, which would count 0.
    struct Case {
        const char* name;
        LuaReturn answer;
        const char* check;
    } cases[] = {
        {"yes", LuaReturn(true), "return yes() == true"},
        {"no", LuaReturn(false), "return no() == false"},
        {"seven", LuaReturn(7), "return seven() == 7 and math.type(seven()) == 'integer'"},
        {"half", LuaReturn(0.5), "return half() == 0.5"},
        {"word", LuaReturn("timeUp"), "return word() == 'timeUp'"},
        {"none", LuaReturn(), "return none() == nil and select('#', none()) == 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterRecorder(c.name, c.answer);
        LuaScriptResult r = Run(c.check);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, DynValue(true));
    }
}

TEST_F(FunctionsTest, ConditionsUseRegisteredFunctions) {
    // The result type is spelled out so that the chosen literal converts to LuaReturn; otherwise
    // the lambda would return a plain const char*.
    lua.RegisterFunction("compareToTime", [](const std::vector<DynValue>& args) -> LuaReturn {
        // A first argument that is not a string gives a null pointer here and so the answer
        // "tooEarly". With no arguments, at(0) throws, which the environment turns into a Lua
        // error.
        const auto* key = std::get_if<std::string>(&args.at(0));
        return key && *key == "MeetTime" ? "timeUp" : "tooEarly";
    });
    lua.SetVariable("x", 3.0);
    // Compiled once and evaluated twice: with x at 3 the part 3 > 2 holds, with x at 1 it does
    // not. The variable is therefore read at evaluation, not fixed at compilation.
    LuaConditionHandle h = lua.CompileCondition(
        "compareToTime(\"MeetTime\", 10) == \"timeUp\" and Variable[\"x\"] > 2",
        "conversation 1 entry 2");
    EXPECT_TRUE(lua.EvaluateCondition(h).value);
    lua.SetVariable("x", 1.0);
    EXPECT_FALSE(lua.EvaluateCondition(h).value);
    // A condition that is merely false must not be reported as an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(FunctionsTest, FailuresInsideFunctionsBecomeLuaErrors) {
    // Three ways to fail follow: a returned error, a standard exception whose what() text is used,
    // and a thrown int, which carries no text and so gets the fixed wording "unknown exception".
    lua.RegisterFunction("failing", [](const std::vector<DynValue>&) {
        return LuaReturn::Error("place text has no comma");
    });
    lua.RegisterFunction("throwing", [](const std::vector<DynValue>&) -> LuaReturn {
        throw std::runtime_error("out of range");
    });
    lua.RegisterFunction("throwingOther",
                         [](const std::vector<DynValue>&) -> LuaReturn { throw 42; });
    // The last two cases are refused while the arguments are converted, before the function runs:
    // failing({}) reports the table and not the missing comma. Positions count from 1, so print in
    // failing(1, print) is argument #2.
    struct Case {
        const char* condition;
        const char* fragment;
    } cases[] = {
        {"failing()", "failing: place text has no comma"},
        {"throwing()", "throwing: out of range"},
        {"throwingOther()", "throwingOther: unknown exception"},
        {"failing({})",
         "bad argument #1 to 'failing' (bool, number or string expected, got table)"},
        {"failing(1, print)", "bad argument #2 to 'failing'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        LuaConditionResult r = lua.EvaluateCondition(c.condition, "conversation 4 entry 1");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(r.error.rfind("condition:1:", 0), 0u) << r.error; // where the call stands
    }
    // They are ordinary Lua errors: content can catch them.
    LuaScriptResult caught = Run("local ok, err = pcall(failing) return (not ok) and err");
    ASSERT_TRUE(caught.ok);
    // The script answers the message only if pcall reported failure. Had the call succeeded, the
    // value would be false and std::get would throw.
    EXPECT_NE(std::get<std::string>(caught.value).find("no comma"), std::string::npos);
}

TEST_F(FunctionsTest, UnregisteredFunctionsAreGone) {
    RegisterRecorder("isEmpty", LuaReturn(true));
    EXPECT_TRUE(lua.IsFunctionRegistered("isEmpty"));
    // The handle is compiled while the function exists, yet it must notice the removal below: the
    // name is looked up when the condition is evaluated.
    LuaConditionHandle h = lua.CompileCondition("isEmpty('x')", "conversation 2 entry 3");
    EXPECT_TRUE(lua.EvaluateCondition(h).value);

    EXPECT_TRUE(lua.UnregisterFunction("isEmpty"));
    EXPECT_FALSE(lua.IsFunctionRegistered("isEmpty"));
    // Removing a name that is no longer registered answers false.
    EXPECT_FALSE(lua.UnregisterFunction("isEmpty"));
    LuaConditionResult r = lua.EvaluateCondition(h);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("isEmpty"), std::string::npos) << r.error;
    // The evaluation by handle passes no label, so the one in the log must be the label given at
    // compilation.
    EXPECT_TRUE(log.Contains("conversation 2 entry 3"));

    // A reference content kept from before is refused too, not called into freed state.
    RegisterRecorder("kept", LuaReturn(1));
    // This copies the function value into a second global, which removing the name "kept" does not
    // clear.
    ASSERT_TRUE(Run("saved = kept").ok);
    lua.UnregisterFunction("kept");
    LuaScriptResult stale = Run("return saved()");
    EXPECT_FALSE(stale.ok);
    EXPECT_NE(stale.error.find("no longer registered"), std::string::npos) << stale.error;
    // The one call is the first evaluation of isEmpty. Had the stale reference reached its
    // recorder, the count would be 2.
    EXPECT_EQ(calls, 1);
}

TEST_F(FunctionsTest, RegisteringAgainReplaces) {
    RegisterRecorder("f", LuaReturn(1));
    RegisterRecorder("f", LuaReturn(2));
    EXPECT_EQ(Run("return f()").value, DynValue(2.0));
    // One removal is enough after two registrations: the first function is replaced, not stacked
    // beneath the second.
    EXPECT_TRUE(lua.UnregisterFunction("f"));
    EXPECT_FALSE(lua.IsFunctionRegistered("f"));
}

TEST_F(FunctionsTest, ReservedNamesAreRefused) {
    EXPECT_FALSE(
        lua.RegisterFunction("", [](const std::vector<DynValue>&) { return LuaReturn(); }));
    EXPECT_FALSE(
        lua.RegisterFunction("Variable", [](const std::vector<DynValue>&) { return LuaReturn(); }));
    EXPECT_FALSE(lua.RegisterFunction("empty", LuaFunction{}));
    // One error for each refusal: the empty name, the name of the variable table, and a function
    // object with nothing to call.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    // The refused registration must leave the variable table in place under its global name.
    EXPECT_EQ(Run("return type(Variable)").value, DynValue(std::string("table")));
}

TEST_F(FunctionsTest, FunctionsMayCallBackIntoTheEnvironment) {
    // Like isNotEmpty: reads a variable; and one that evaluates another condition inside.
    lua.RegisterFunction("isNotEmpty", [this](const std::vector<DynValue>& args) -> LuaReturn {
        // Runs while Lua is still inside the call, so the environment has to allow reading a
        // variable in the middle of an evaluation.
        const std::string text = LuaToText(lua.GetVariable(std::get<std::string>(args.at(0))));
        return !text.empty() && text != "nil";
    });
    lua.RegisterFunction("nested", [this](const std::vector<DynValue>& args) -> LuaReturn {
        LuaConditionResult inner =
            lua.EvaluateCondition(std::get<std::string>(args.at(0)), "nested call");
        // Without this check a failed inner condition would pass for an ordinary false, since its
        // value is all the outer one would see.
        if (!inner.ok)
            return LuaReturn::Error(inner.error);
        // Reached only when the inner evaluation succeeded; reading the variable afterwards shows
        // that a write made during a call lasts.
        lua.SetVariable("touched", true);
        return inner.value;
    });
    lua.SetVariable("name", std::string("Ann"));
    EXPECT_TRUE(lua.EvaluateCondition("isNotEmpty('name')", "t").value);
    EXPECT_FALSE(lua.EvaluateCondition("isNotEmpty('missing')", "t").value);
    // Control goes from the outer condition into C++, back into Lua for the inner one and into C++
    // again for isNotEmpty, then returns the same way.
    EXPECT_TRUE(lua.EvaluateCondition("nested(\"isNotEmpty('name')\")", "t").value);
    EXPECT_EQ(lua.GetVariable("touched"), DynValue(true));

    LuaConditionResult inner = lua.EvaluateCondition("nested('nil + 1')", "outer");
    EXPECT_FALSE(inner.ok);
    EXPECT_NE(inner.error.find("arithmetic"), std::string::npos) << inner.error;
    // A runaway inner condition still ends the outer one.
    lua.SetInstructionBudget(10000);
    // The inner loop has no end of its own, so this line returns only because the budget stops it.
    // The failure must then reach the outer result too.
    EXPECT_FALSE(lua.EvaluateCondition("nested('(function() while true do end end)()')", "o").ok);
}

TEST_F(FunctionsTest, AFunctionMayUnregisterItselfWhileRunning) {
    lua.RegisterFunction("once", [this](const std::vector<DynValue>&) -> LuaReturn {
        // The lambda and its captures live in the registered function object, so the environment
        // has to keep that object alive until the running call returns.
        lua.UnregisterFunction("once");
        return std::string("done after unregistering, long enough to live on the heap");
    });
    LuaScriptResult r = Run("return once()");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(std::get<std::string>(r.value).rfind("done", 0), 0u);
    EXPECT_FALSE(Run("return once()").ok);
}

TEST_F(FunctionsTest, AKeptReferenceDoesNotReachTheFunctionRegisteredAgain) {
    RegisterRecorder("f", LuaReturn(1));
    ASSERT_TRUE(Run("saved = f").ok);
    RegisterRecorder("f", LuaReturn(2));
    EXPECT_EQ(Run("return f()").value, DynValue(2.0));
    // The kept reference belongs to the first registration. It must fail, answering neither the
    // old 1 nor the new 2 that the same name now gives.
    LuaScriptResult stale = Run("return saved()");
    EXPECT_FALSE(stale.ok);
    EXPECT_NE(stale.error.find("no longer registered"), std::string::npos) << stale.error;
}

// A function unregistered by another one it reached runs on to its end with its own state.
TEST_F(FunctionsTest, AFunctionUnregisteredByANestedCallFinishesItsCall) {
    // Captured by copy below, so the text's heap memory belongs to the function object. If that
    // object were destroyed during the call, the final return would read released memory.
    const std::string kept = "state of the outer function, long enough to live on the heap";
    lua.RegisterFunction("outer", [this, kept](const std::vector<DynValue>&) -> LuaReturn {
        // The condition calls dropOuter, which removes "outer" while this very call is still in
        // progress.
        LuaConditionResult inner = lua.EvaluateCondition("dropOuter()", "nested");
        if (!inner.ok)
            return LuaReturn::Error(inner.error);
        return kept;
    });
    lua.RegisterFunction("dropOuter", [this](const std::vector<DynValue>&) -> LuaReturn {
        return lua.UnregisterFunction("outer");
    });
    LuaScriptResult r = Run("return outer()");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, DynValue(kept));
    EXPECT_FALSE(lua.IsFunctionRegistered("outer"));
    EXPECT_FALSE(Run("return outer()").ok);
}

// Functions answering in place see the arguments the list form sees, kind by kind, also after a
// nested call has used the stack above them.
TEST_F(FunctionsTest, DirectFunctionsReadArgumentsInPlace) {
    using Kind = LuaCall::Kind;
    // Holds copies of what the accessors answered, so that it can be compared after the call is
    // over. The defaulted comparison covers all five fields.
    struct Seen {
        Kind kind;
        bool truth;
        double number;
        std::string text;
        DynValue value;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    lua.RegisterDirectFunction("record", [this, &seen](LuaCall& call) {
        ++calls;
        lua.EvaluateCondition("string.rep('x', 40) ~= ''", "nested"); // pushes above the args
        seen.clear();
        // Seven arguments make eight entries, indexes 0 to 7, and the last one must look like a
        // nil argument.
        for (size_t i = 0; i <= call.Size(); ++i) // one past the end reads as nil
            seen.push_back({call.KindOf(i), call.Truth(i), call.Number(i),
                            std::string(call.Text(i)), call.Value(i)});
        call.Answer(static_cast<int>(call.Size()));
    });
    const std::string longText = "an argument text well beyond the small-string size";
    LuaScriptResult r =
        Run("return record(true, 12, 2.5, '" + longText + "', nil, false, 'seventh')");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, DynValue(7.0));
    // Accessors of the wrong kind answer a neutral value and do not convert: Number of true is 0,
    // Text of 12 is empty. Truth follows Lua, where only nil and false are false.
    const std::vector<Seen> expected = {
        {Kind::Bool, true, 0, "", true},
        {Kind::Number, true, 12, "", 12.0},
        {Kind::Number, true, 2.5, "", 2.5},
        {Kind::String, true, 0, longText, longText},
        {Kind::Nil, false, 0, "", DynValue{}},
        {Kind::Bool, false, 0, "", false},
        {Kind::String, true, 0, "seventh", std::string("seventh")}, // past the read-ahead
        {Kind::Nil, false, 0, "", DynValue{}},
    };
    EXPECT_EQ(seen, expected);

    // Tables and functions are refused before the call, as for the list form.
    for (const char* text : {"record({})", "record(1, print)", "record(1, 2, 3, 4, 5, 6, {})"}) {
        SCOPED_TRACE(text);
        LuaConditionResult bad = lua.EvaluateCondition(text, "conversation 4 entry 2");
        EXPECT_FALSE(bad.ok);
        // The position is left out of the search because it differs: 1, 2 and 7 for the three
        // texts.
        EXPECT_NE(bad.error.find("bad argument #"), std::string::npos) << bad.error;
        EXPECT_NE(bad.error.find("to 'record' (bool, number or string expected"), std::string::npos)
            << bad.error;
    }
    // Still the one successful call: the refused ones never entered the function.
    EXPECT_EQ(calls, 1);
}

// Answers reach Lua as the list form's do; errors and exceptions become Lua errors naming the
// function; the two forms replace each other under one name.
TEST_F(FunctionsTest, DirectFunctionsAnswerAndFailAsTheListForm) {
    lua.RegisterDirectFunction("yes", [](LuaCall& c) { c.Answer(true); });
    lua.RegisterDirectFunction("seven", [](LuaCall& c) { c.Answer(7); });
    lua.RegisterDirectFunction("half", [](LuaCall& c) { c.Answer(0.5); });
    // Giving no answer must count as one nil, which the select('#') case below checks.
    lua.RegisterDirectFunction("none", [](LuaCall&) {});
    lua.RegisterDirectFunction("value", [](LuaCall& c) { c.Answer(DynValue(std::string("v"))); });
    // Compares the text's length with the second argument: the 20 characters of
    // 'MeetTimeWithFriend12' give "timeUp" against 30 and "tooLate" against 3.
    lua.RegisterDirectFunction("word", [](LuaCall& c) {
        std::string answer = c.Text(0).size() > c.Number(1) ? "tooLate" : "timeUp";
        c.Answer(answer); // a temporary: the answer keeps its own copy
    });
    lua.RegisterDirectFunction("longWord", [](LuaCall& c) {
        c.Answer(std::string(40, 'w'));
        c.Answer(std::string(c.Text(0))); // the last answer given counts
    });
    // The length is given because a view built from the literal alone would end at the zero byte.
    // The answer must reach Lua with all three bytes.
    lua.RegisterDirectFunction("zeroed", [](LuaCall& c) { c.Answer(std::string_view("a\0b", 3)); });
    // A failure outweighs an answer already given: the script sees the error, not true.
    lua.RegisterDirectFunction("failing", [](LuaCall& c) {
        c.Answer(true);
        c.Fail("place text has no comma");
    });
    lua.RegisterDirectFunction("throwing",
                               [](LuaCall&) { throw std::runtime_error("bad argument text"); });
    struct Case {
        const char* script;
        bool ok;
        const char* fragment;
    } cases[] = {
        {"return yes() == true", true, ""},
        {"return seven() == 7 and math.type(seven()) == 'integer'", true, ""},
        {"return half() == 0.5", true, ""},
        {"return none() == nil and select('#', none()) == 1", true, ""},
        {"return value() == 'v'", true, ""},
        {"return word('MeetTimeWithFriend12', 30) == 'timeUp'", true, ""},
        {"return word('MeetTimeWithFriend12', 3) == 'tooLate'", true, ""},
        {"return longWord('a text past the small-string size of a string') == "
         "'a text past the small-string size of a string'",
         true, ""},
        {"return zeroed() == 'a\\0b' and #zeroed() == 3", true, ""},
        // One call's answer after another's, differing from it.
        {"return word('a', 3) == 'timeUp' and word('abcd', 3) == 'tooLate' and word('', 1) == "
         "'timeUp'",
         true, ""},
        {"return failing()", false, "failing: place text has no comma"},
        {"return throwing()", false, "throwing: bad argument text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        LuaScriptResult r = Run(c.script);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) {
            EXPECT_EQ(r.value, DynValue(true));
        }
        // For successful cases the fragment is empty and matches any text, so this line only tests
        // the failing ones.
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
    }
    // The error names its place, as the list form's does.
    LuaScriptResult placed = Run("\n\nreturn failing()");
    EXPECT_NE(placed.error.find("script:3: failing: "), std::string::npos) << placed.error;

    // The list form replaces the direct one and is then replaced by a direct one again, so the
    // answers go from 2 to 3. A single removal afterwards leaves nothing under the name.
    RegisterRecorder("word", LuaReturn(2));
    EXPECT_EQ(Run("return word()").value, DynValue(2.0));
    lua.RegisterDirectFunction("word", [](LuaCall& c) { c.Answer(3); });
    EXPECT_EQ(Run("return word()").value, DynValue(3.0));
    EXPECT_TRUE(lua.UnregisterFunction("word"));
    EXPECT_FALSE(Run("return word()").ok);
    EXPECT_FALSE(lua.RegisterDirectFunction("empty", LuaDirectFunction{}));
    EXPECT_FALSE(lua.RegisterDirectFunction("Variable", [](LuaCall&) {}));
    EXPECT_FALSE(lua.RegisterDirectFunction("", [](LuaCall&) {}));
}

// A direct function unregistering itself, failing after, still names itself in the error.
TEST_F(FunctionsTest, ADirectFunctionUnregisteringItselfFinishesItsCall) {
    lua.RegisterDirectFunction("once", [this](LuaCall& c) {
        lua.UnregisterFunction("once");
        // The call object must still accept a failure after the removal, and the name put before
        // the message must outlive the registration as well.
        c.Fail("gone after unregistering, with a text long enough to live on the heap");
    });
    LuaScriptResult r = Run("return once()");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("once: gone after unregistering"), std::string::npos) << r.error;
    EXPECT_FALSE(lua.IsFunctionRegistered("once"));
}

} // namespace
