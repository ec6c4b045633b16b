// Evaluating compiled conditions is the dialogue store's steady work (every entry, every few
// seconds), so it must not touch the C++ heap. The binary counts operator new calls while a
// test watches (tests/support/HeapCounter.cpp).
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "tests/support/HeapCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

struct HeapWatch {
    HeapWatch() { HeapCountStart(); }
    ~HeapWatch() { HeapCountStop(); }
    long Calls() const { return HeapCalls(); }
};

TEST(ConditionAllocation, CompiledConditionsDoNotAllocateOnTheCppHeap) {
    LuaEnvironment lua;
    lua.SetInitialVariables({{"eyeOpen", true},
                             {"x", 3.0},
                             {"name", std::string("A name longer than the small string buffer")}});
    lua.RegisterFunction("compareToTime", [](const std::vector<DynValue>& args) -> LuaReturn {
        return args.size() == 2 ? "timeUp" : "tooEarly";
    });
    std::vector<LuaConditionHandle> handles;
    const char* texts[] = {
        "Variable[\"eyeOpen\"] == true",
        "Variable[\"x\"] > 2 and not Variable[\"missing\"]",
        "Variable[\"name\"] ~= \"\"",
        "",
        "compareToTime(\"2018/12/21 20:00 is a long key\", 0) == \"timeUp\" and Variable[\"x\"] > "
        "2",
    };
    for (const char* text : texts)
        handles.push_back(lua.CompileCondition(text, "allocation test"));
    // One warm-up pass lets Lua and the argument lists reach their steady size.
    for (LuaConditionHandle h : handles)
        ASSERT_TRUE(lua.EvaluateCondition(h).value);

    HeapWatch watch;
    int trueCount = 0;
    for (int i = 0; i < 1000; ++i)
        for (LuaConditionHandle h : handles)
            trueCount += lua.EvaluateCondition(h).value ? 1 : 0;
    const long calls = watch.Calls();
    EXPECT_EQ(trueCount, 5000);
    EXPECT_EQ(calls, 0);
}

TEST(ConditionAllocation, TheCounterSeesAllocations) {
    // Guards the test above against a counter that never counts.
    HeapWatch watch;
    auto* p = new std::string(100, 'x');
    delete p;
    EXPECT_GE(watch.Calls(), 1);
}

} // namespace
