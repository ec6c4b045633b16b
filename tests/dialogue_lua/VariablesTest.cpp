/*
 * Checks the variables that C++ and Lua content share through the global table "Variable". Values
 * are written on one side and read on the other, to pin down conversion, removal by nil, the order
 * of names and the return to initial values. The environment has to keep hold of one and the same
 * table throughout: scripts may keep their own reference to it or overwrite the global, and both
 * sides must still agree after a reset.
 */
#include "platform/core/Log.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

using Names = std::vector<std::string>;

struct VariablesTest : ::testing::Test {
    LogCapture log;
    LuaEnvironment lua;

    DynValue Run(const std::string& text) {
        LuaScriptResult r = lua.RunScript(text, "variables test");
        // A failed script is reported here, but the method still returns its value and the test
        // goes on.
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
        return r.value;
    }
};

TEST_F(VariablesTest, ValuesRoundTripBetweenCppAndLua) {
    // The text column also fixes how numbers are stored: Lua writes the float 3.0 as "3.0", so the
    // expected "3" means that whole doubles arrive as integers. 4294967296 is 2 to the 32nd and
    // would not fit an integer of 32 bits.
    struct Case {
        const char* name;
        DynValue value;
        const char* luaType;
        const char* luaText;
    } cases[] = {
        {"flag", true, "boolean", "true"},
        {"off", false, "boolean", "false"},
        {"count", 3.0, "number", "3"},
        {"big", 4294967296.0, "number", "4294967296"},
        {"half", 2.5, "number", "2.5"},
        {"negative", -7.0, "number", "-7"},
        {"name", std::string("Ghost line"), "string", "Ghost line"},
        {"empty", std::string(), "string", ""},
        {"unicode", std::string("\xE9\xAC\xBC"), "string", "\xE9\xAC\xBC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lua.SetVariable(c.name, c.value);
        EXPECT_EQ(lua.GetVariable(c.name), c.value);
        const std::string ref = std::string("Variable[\"") + c.name + "\"]";
        EXPECT_EQ(Run("return type(" + ref + ")"), DynValue(std::string(c.luaType)));
        EXPECT_EQ(Run("return tostring(" + ref + ")"), DynValue(std::string(c.luaText)));
        // The C++ conversion to text must agree with Lua's tostring for the same value.
        EXPECT_EQ(LuaToText(c.value), c.luaText);
    }
}

TEST_F(VariablesTest, LuaIntegersAndFloatsComeBackAsDouble) {
    // Covers both number types of Lua: 42 and 7 // 2, which is 3, are integers, while 0.25 and 2.0
    // are floats. C++ sees a double for all four.
    Run("Variable['i'] = 42; Variable['f'] = 0.25; Variable['w'] = 2.0; Variable['d'] = 7 // 2");
    EXPECT_EQ(lua.GetVariable("i"), DynValue(42.0));
    EXPECT_EQ(lua.GetVariable("f"), DynValue(0.25));
    EXPECT_EQ(lua.GetVariable("w"), DynValue(2.0));
    EXPECT_EQ(lua.GetVariable("d"), DynValue(3.0));
}

TEST_F(VariablesTest, UnsetAndRemovedVariablesAreNil) {
    EXPECT_TRUE(IsNil(lua.GetVariable("never")));
    EXPECT_FALSE(lua.HasVariable("never"));
    lua.SetVariable("x", true);
    EXPECT_TRUE(lua.HasVariable("x"));
    // Writing nil is how a variable is removed; afterwards it is missing from the list of names
    // too.
    lua.SetVariable("x", DynValue{});
    EXPECT_FALSE(lua.HasVariable("x"));
    EXPECT_EQ(lua.VariableNames(), Names{});
}

TEST_F(VariablesTest, ANonScalarValueReadsAsNilWithAWarning) {
    Run("Variable['t'] = {1, 2}");
    EXPECT_TRUE(IsNil(lua.GetVariable("t")));
    EXPECT_TRUE(log.Contains("\"t\"", LogLevel::Warning));
    // The entry still exists although it reads as nil, so a nil from GetVariable does not prove
    // that a variable is absent.
    EXPECT_TRUE(lua.HasVariable("t"));
}

TEST_F(VariablesTest, NamesListInitialOrderThenTheRestSorted) {
    lua.SetInitialVariables({{"zeta", true}, {"alpha", 1.0}, {"mid", std::string("m")}});
    lua.SetVariable("yankee", 1.0);
    lua.SetVariable("bravo", 1.0);
    // A numeric key is legal in the table but must not appear among the names.
    Run("Variable[1] = 'not a name'");
    // The initial three keep the order they were given in, not the alphabetical one. The other two
    // are sorted, so "bravo" comes first although it was set later.
    EXPECT_EQ(lua.VariableNames(), (Names{"zeta", "alpha", "mid", "bravo", "yankee"}));
    lua.SetVariable("alpha", DynValue{});
    EXPECT_EQ(lua.VariableNames(), (Names{"zeta", "mid", "bravo", "yankee"}));
}

TEST_F(VariablesTest, ResetRestoresInitialValuesAndRemovesOthers) {
    lua.SetInitialVariables(
        {{"eyeOpen", false}, {"count", 0.0}, {"name", std::string()}, {"hasBeenGoodEnd", false}});
    // Initial values are live as soon as they are set.
    EXPECT_EQ(lua.GetVariable("eyeOpen"), DynValue(false));
    EXPECT_EQ(Run("return Variable['name']"), DynValue(std::string()));

    // One change of each kind before the reset: a new value, another type, a removal, an addition
    // from C++, and additions from a script under a text key and a numeric one.
    lua.SetVariable("eyeOpen", true);
    lua.SetVariable("count", std::string("changed type"));
    lua.SetVariable("name", DynValue{});
    lua.SetVariable("extra", 5.0);
    Run("Variable['fromScript'] = true; Variable[2] = 3");

    lua.ResetVariables();
    EXPECT_EQ(lua.GetVariable("eyeOpen"), DynValue(false));
    EXPECT_EQ(lua.GetVariable("count"), DynValue(0.0));
    EXPECT_EQ(lua.GetVariable("name"), DynValue(std::string()));
    EXPECT_FALSE(lua.HasVariable("extra"));
    EXPECT_FALSE(lua.HasVariable("fromScript"));
    EXPECT_TRUE(IsNil(Run("return Variable[2]")));
    // The removed "name" is back in its old place, so the initial order outlasts the removal of a
    // value.
    EXPECT_EQ(lua.VariableNames(), (Names{"eyeOpen", "count", "name", "hasBeenGoodEnd"}));
}

TEST_F(VariablesTest, ContentHoldingTheTableSeesTheReset) {
    // A script that kept a reference to the table still reads the reset values.
    lua.SetInitialVariables({{"a", 1.0}});
    // Both names refer to one table. The reset therefore has to clear and refill that table;
    // putting a new one in its place would leave "held" with the value 2.
    Run("held = Variable; held['a'] = 2");
    lua.ResetVariables();
    EXPECT_EQ(Run("return held['a']"), DynValue(1.0));
}

TEST_F(VariablesTest, VariablesSurviveContentReplacingTheGlobal) {
    lua.SetVariable("x", 1.0);
    // This clears only the global name. The calls below still work because the environment reaches
    // the table without going through that name.
    Run("Variable = nil");
    EXPECT_EQ(lua.GetVariable("x"), DynValue(1.0));
    lua.SetVariable("x", 2.0);
    EXPECT_EQ(lua.GetVariable("x"), DynValue(2.0));
    // A reset binds the global to the table again.
    lua.ResetVariables();
    // Written from C++ and read through the global, which shows that both lead to the same table
    // again.
    lua.SetVariable("x", 3.0);
    EXPECT_EQ(Run("return Variable['x']"), DynValue(3.0));
}

} // namespace
