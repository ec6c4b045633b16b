// The periodic dialogue walk: TryFetchNextDialogEntry step by step along a 1000-entry
// conversation whose every link leads to an entry with a Lua condition, against evaluating the
// same condition texts as precompiled chunks in a bare lua_pcall loop on a plain state. Both run in
// the same process on the same texts; BM_DialogWalk_Ratio reports walk/bare time and the heap
// allocations of one walk in steady state (C++ operator new, and Lua allocator calls).
//
// The walk must bound every condition (the environment's instruction budget); the bare loop is
// timed twice: unbounded (walk_over_bare), and bounded the plain way Lua offers, a count hook
// restarted for each evaluation (walk_over_bare_with_budget).
#include "narrative/DialogSysUtility.h"
#include "platform/dialogue/database/ConversationDatabase.h"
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

constexpr int EntryCount = 1000;
constexpr int Player = 1;
constexpr int Mary = 2;

// Counts the operator new calls of `work`.
template <class F> double CountNews(F&& work) {
    HeapCountStart();
    work();
    return double(HeapCountStop());
}

// The story's timed functions as the content calls them, with bodies of the same small cost in
// the environment and in the bare state, so that the ratio shows the wrapper alone. The meeting
// keys are as long as the content's, past the 15 bytes a string holds without the heap.
constexpr double kNow = 1000.0;
bool OverTimeSpan(double conversation, double seconds) {
    return kNow - conversation > seconds;
}
const char* CompareToTime(std::string_view key, double range) {
    return key.size() > range ? "tooLate" : "timeUp";
}

int BareOverTimeSpan(lua_State* L) {
    lua_pushboolean(L, OverTimeSpan(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
    return 1;
}
int BareCompareToTime(lua_State* L) {
    size_t n = 0;
    const char* key = luaL_checklstring(L, 1, &n);
    lua_pushstring(L, CompareToTime({key, n}, luaL_checknumber(L, 2)));
    return 1;
}

// Entry 0 is the start; entries 1..999 are Mary's lines, each linked from the one before and
// carrying one of a few conditions on variables and the story's functions (all true during
// the walk).
struct WalkFixture {
    plat::ConversationDatabase db;
    plat::LuaEnvironment lua;
    std::vector<plat::LuaConditionHandle> handles; // the conditions of entries 1..999
    // The same condition texts compiled as the environment compiles them, on a plain state.
    lua_State* bare = luaL_newstate();
    std::vector<int> bareRefs;

    WalkFixture() {
        static const char* const conditions[] = {
            "Variable['progress'] >= 3",
            "Variable['isBlackScreen'] == false and Variable['progress'] < 100",
            "overTimeSpan(12, 60) and compareToTime(\"MeetTimeWithFriend12\", 30) ~= \"tooEarly\"",
            "Variable['eyeOpen'] ~= true",
            "compareToTime(\"LibraryVisitedTime\", 60) == \"timeUp\" or overTimeSpan(3, 10)",
            "Variable['LibraryName'] ~= 'none' or Variable['progress'] > 50",
        };
        constexpr int kinds = int(sizeof conditions / sizeof conditions[0]);
        std::vector<plat::Actor> actors(2);
        actors[0].id = Player;
        actors[0].isPlayer = true;
        actors[1].id = Mary;
        plat::Conversation conv;
        conv.id = 1;
        conv.title = "Mary";
        conv.actorId = Mary;
        for (int i = 0; i < EntryCount; ++i) {
            plat::DialogueEntry e;
            e.id = i;
            e.actorId = i == 0 ? plat::kNoActor : Mary;
            if (i > 0)
                e.condition = conditions[i % kinds];
            if (i + 1 < EntryCount)
                e.links.push_back({1, i + 1});
            conv.entries.push_back(std::move(e));
        }
        std::vector<plat::Conversation> convs;
        convs.push_back(std::move(conv));
        db.Assemble(std::move(actors), std::move(convs), {}, {});

        lua.SetVariable("progress", 10.0);
        lua.SetVariable("isBlackScreen", false);
        lua.SetVariable("eyeOpen", false);
        lua.SetVariable("LibraryName", std::string("City library"));
        // Registered as the story registers them: arguments read and answers given in place.
        lua.RegisterDirectFunction("overTimeSpan", [](plat::LuaCall& call) {
            call.Answer(OverTimeSpan(call.Number(0), call.Number(1)));
        });
        lua.RegisterDirectFunction("compareToTime", [](plat::LuaCall& call) {
            call.Answer(CompareToTime(call.Text(0), call.Number(1)));
        });
        for (int i = 1; i < EntryCount; ++i)
            handles.push_back(lua.CompileCondition(db.FindEntry(1, i)->condition, "bench"));
        ghostline::DialogSysUtility::Bind({&db, &lua, nullptr});

        luaL_openlibs(bare);
        luaL_dostring(bare, "Variable = {progress = 10, isBlackScreen = false, eyeOpen = false,"
                            " LibraryName = 'City library'}");
        lua_register(bare, "overTimeSpan", &BareOverTimeSpan);
        lua_register(bare, "compareToTime", &BareCompareToTime);
        for (int i = 1; i < EntryCount; ++i) {
            const std::string chunk = "return (" + db.FindEntry(1, i)->condition.str() + "\n)";
            if (luaL_loadbufferx(bare, chunk.data(), chunk.size(), "=bench", "t") != LUA_OK)
                std::abort();
            bareRefs.push_back(luaL_ref(bare, LUA_REGISTRYINDEX));
        }
    }
    ~WalkFixture() {
        ghostline::DialogSysUtility::Unbind();
        lua_close(bare);
    }

    // One walk: from the start to the last line, one fetch per step.
    int Walk() const {
        int steps = 0;
        for (int at = 0;;) {
            int next = ghostline::DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, at);
            if (next < 0)
                break;
            at = next;
            ++steps;
        }
        return steps;
    }
    // The same conditions in a bare lua_pcall loop; answers how many held. With `budget`, each
    // runs under a count hook of the environment's default budget, restarted for it.
    int Bare(bool budget = false) {
        int held = 0;
        for (int ref : bareRefs) {
            if (budget)
                lua_sethook(bare, &BareBudgetHook, LUA_MASKCOUNT, 1'000'000);
            lua_rawgeti(bare, LUA_REGISTRYINDEX, ref);
            if (lua_pcall(bare, 0, 1, 0) == LUA_OK)
                held += lua_toboolean(bare, -1);
            lua_pop(bare, 1);
        }
        if (budget)
            lua_sethook(bare, nullptr, 0, 0);
        return held;
    }
    static void BareBudgetHook(lua_State* L, lua_Debug*) { luaL_error(L, "budget exhausted"); }
};

WalkFixture& Fixture() {
    static WalkFixture f;
    return f;
}

void BM_DialogWalk_Fetch(benchmark::State& state) {
    WalkFixture& f = Fixture();
    if (f.Walk() != EntryCount - 1)
        state.SkipWithError("the walk did not reach the last entry");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Walk());
    state.SetItemsProcessed(state.iterations() * (EntryCount - 1));
}
BENCHMARK(BM_DialogWalk_Fetch);

void BM_DialogWalk_BareLuaConditions(benchmark::State& state) {
    WalkFixture& f = Fixture();
    if (f.Bare() != EntryCount - 1)
        state.SkipWithError("a bare condition failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Bare());
    state.SetItemsProcessed(state.iterations() * (EntryCount - 1));
}
BENCHMARK(BM_DialogWalk_BareLuaConditions);

// Both loops timed alternately in one benchmark, so that the ratio compares like with like.
void BM_DialogWalk_Ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    WalkFixture& f = Fixture();
    if (f.Walk() != EntryCount - 1 || f.Bare() != EntryCount - 1 ||
        f.Bare(true) != EntryCount - 1) {
        state.SkipWithError("the walk or the bare loop did not pass every condition");
        return;
    }
    f.Walk(); // warm: compiled handles and buffers in place
    Clock::duration walkTime{}, bareTime{}, budgetedTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(f.Walk());
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(f.Bare());
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(f.Bare(true));
        auto t3 = Clock::now();
        walkTime += t1 - t0;
        bareTime += t2 - t1;
        budgetedTime += t3 - t2;
    }
    auto over = [&walkTime](Clock::duration base) {
        return base.count() > 0 ? double(walkTime.count()) / double(base.count()) : 0.0;
    };
    state.counters["walk_over_bare"] = over(bareTime);
    state.counters["walk_over_bare_with_budget"] = over(budgetedTime);

    // Steady-state allocations of one walk.
    constexpr int Walks = 20;
    uint64_t luaAllocs = f.lua.MemoryStats().allocations;
    double news = CountNews([&f] {
        for (int i = 0; i < Walks; ++i)
            benchmark::DoNotOptimize(f.Walk());
    });
    state.counters["new_per_walk"] = news < 0 ? -1.0 : news / Walks; // -1: not counted
    state.counters["lua_allocs_per_walk"] =
        double(f.lua.MemoryStats().allocations - luaAllocs) / Walks;
}
BENCHMARK(BM_DialogWalk_Ratio)->Unit(benchmark::kMillisecond);

} // namespace
