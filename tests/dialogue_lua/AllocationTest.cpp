// Evaluating compiled conditions is the dialogue store's steady work (every entry, every few
// seconds), so it must not touch the C++ heap. This file replaces the global allocation
// functions of this test binary to count calls while a test watches.
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> heapCalls{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

using namespace plat;

namespace {

struct HeapWatch {
    HeapWatch() {
        heapCalls = 0;
        counting = true;
    }
    ~HeapWatch() { counting = false; }
    long Calls() const { return heapCalls.load(); }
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
