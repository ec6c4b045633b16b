// The cost of evaluating the dialogue's Lua conditions through plat::LuaEnvironment, against the
// same precompiled chunks called in a bare lua_pcall loop on a plain state. The dialogue store
// walks every entry's condition every few seconds, so the wrapper must stay close to bare Lua
// and must not allocate per evaluation.
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "tests/support/HeapCounter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Four benchmarks walk one fixed list of generated conditions, with compiling kept outside the
// timed loops. EntryConditions() gives the same texts to RawLua, which keeps compiled functions in
// the Lua registry, and to WrappedLua, which keeps handles from its environment. Walk() evaluates
// the whole list once and returns how many conditions held; handing that count to DoNotOptimize
// keeps the work from being dropped.
constexpr int kEntries = 1000;

// Conditions of the kinds the conversation database holds, one per entry.
std::vector<std::string> EntryConditions() {
    std::vector<std::string> texts;
    // With RawLua's values, kinds 0, 2 and 3 hold for every i, while kind 1 depends on the number:
    // i = 1 asks 3 > 1 and holds, i = 5 asks 3 > 5 and fails. A raw walk passes 750 + 107 = 857
    // entries.
    for (int i = 0; i < kEntries; ++i) {
        switch (i % 4) {
        case 0:
            texts.push_back("Variable[\"eyeOpen\"] == true");
            break;
        case 1:
            texts.push_back("Variable[\"count\"] > " + std::to_string(i % 7) +
                            " and not Variable[\"seenNewspaper\"]");
            break;
        case 2:
            texts.push_back("Variable[\"v" + std::to_string(i) +
                            "\"] == nil or Variable[\"name\"] ~= \"\"");
            break;
        default:
            texts.push_back(
                "Variable[\"LibraryName\"] == \"City Library\" or Variable[\"count\"] == " +
                std::to_string(i));
            break;
        }
    }
    return texts;
}

// The baseline: a plain state, the same chunks, called by hand.
struct RawLua {
    lua_State* L = luaL_newstate();
    std::vector<int> refs;
    bool withHook = false;

    explicit RawLua(bool hook) : withHook(hook) {
        luaL_openlibs(L);
        luaL_dostring(L, "Variable = {eyeOpen = true, count = 3, seenNewspaper = false,"
                         " name = 'Ann', LibraryName = 'City Library'}");
        for (const std::string& text : EntryConditions()) {
            // The newline puts the closing bracket on its own line, so a condition ending in a Lua
            // line comment could not swallow it; the brackets cut the expression to one value.
            const std::string chunk = "return (" + text + "\n)";
            luaL_loadbufferx(L, chunk.data(), chunk.size(), "=condition", "t");
            // luaL_ref pops the compiled function and returns its registry key, which keeps the
            // function from being collected.
            refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
        }
    }
    ~RawLua() { lua_close(L); }

    int Walk() {
        int passed = 0;
        for (int ref : refs) {
            // The hook would fire after a million instructions, far more than one of these
            // conditions runs, so what is timed is installing it before each call.
            if (withHook) // what the environment's instruction budget costs
                lua_sethook(
                    L, [](lua_State*, lua_Debug*) {}, LUA_MASKCOUNT, 1'000'000);
            // The call takes the function off the stack and leaves one value, the result or the
            // error message, so a single pop balances both outcomes. An error adds nothing to the
            // count.
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            if (lua_pcall(L, 0, 1, 0) == LUA_OK)
                passed += lua_toboolean(L, -1);
            lua_pop(L, 1);
        }
        return passed;
    }
};

struct WrappedLua {
    plat::LuaEnvironment lua;
    std::vector<plat::LuaConditionHandle> handles;

    WrappedLua() {
        // These five values mirror RawLua's table; changing one side alone could send the two
        // walks down different branches and spoil the comparison.
        lua.SetInitialVariables({{"eyeOpen", true},
                                 {"count", 3.0},
                                 {"seenNewspaper", false},
                                 {"name", std::string("Ann")},
                                 {"LibraryName", std::string("City Library")}});
        int entry = 0;
        for (const std::string& text : EntryConditions())
            handles.push_back(lua.CompileCondition(text, "entry " + std::to_string(entry++)));
    }

    int Walk() {
        int passed = 0;
        for (plat::LuaConditionHandle h : handles)
            passed += lua.EvaluateCondition(h).value ? 1 : 0;
        return passed;
    }
};

void BM_LuaWalkRaw(benchmark::State& state) {
    RawLua raw(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.Walk());
    // Items are conditions, not walks: 10 iterations report 10,000.
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LuaWalkRaw);

void BM_LuaWalkRawWithHook(benchmark::State& state) {
    RawLua raw(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.Walk());
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LuaWalkRawWithHook);

void BM_LuaWalkEnvironment(benchmark::State& state) {
    WrappedLua wrapped;
    for (auto _ : state)
        benchmark::DoNotOptimize(wrapped.Walk());
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LuaWalkEnvironment);

// Both walks alternate within each iteration, so machine noise hits them alike; the counters
// give the ratio and the allocations per evaluation.
void BM_LuaWalkRatio(benchmark::State& state) {
    RawLua raw(false);
    WrappedLua wrapped;
    // One walk each before the clock starts keeps first-use costs out of the figures.
    raw.Walk();
    wrapped.Walk();
    using Clock = std::chrono::steady_clock;
    // The braces matter: without them a duration starts with no defined value, and these are
    // summed into.
    Clock::duration rawTime{}, wrappedTime{};
    long evaluations = 0, cxxCalls = 0;
    uint64_t luaAllocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(raw.Walk());
        const auto t1 = Clock::now();
        // Read on both sides of the walk and subtracted, which leaves out what compiling and the
        // warm-up walk allocated.
        const uint64_t luaBefore = wrapped.lua.MemoryStats().allocations;
        HeapCountStart();
        benchmark::DoNotOptimize(wrapped.Walk());
        cxxCalls += HeapCountStop();
        const auto t2 = Clock::now();
        luaAllocations += wrapped.lua.MemoryStats().allocations - luaBefore;
        rawTime += t1 - t0;
        wrappedTime += t2 - t1;
        evaluations += kEntries;
    }
    const double rawNs = std::chrono::duration<double, std::nano>(rawTime).count();
    const double wrappedNs = std::chrono::duration<double, std::nano>(wrappedTime).count();
    // Ten iterations make 10,000 evaluations, so 1,000,000 ns of raw walking gives 100 ns each.
    state.counters["raw_ns_per_eval"] = rawNs / static_cast<double>(evaluations);
    state.counters["api_ns_per_eval"] = wrappedNs / static_cast<double>(evaluations);
    state.counters["api_over_raw"] = rawNs > 0 ? wrappedNs / rawNs : 0;
    state.counters["cxx_allocs_per_eval"] =
        static_cast<double>(cxxCalls) / static_cast<double>(evaluations);
    state.counters["lua_allocs_per_eval"] =
        static_cast<double>(luaAllocations) / static_cast<double>(evaluations);
}
BENCHMARK(BM_LuaWalkRatio);

} // namespace
