// The periodic dialogue walk: TryFetchNextDialogEntry step by step along a 1000-entry
// conversation whose every link leads to an entry with a Lua condition, against evaluating the
// same conditions as precompiled handles in a bare loop. Both run in the same process on the
// same Lua environment; BM_DialogWalk_Ratio reports walk/bare time and the heap allocations of
// one walk in steady state (C++ operator new, and Lua allocator calls).
#include "narrative/DialogSysUtility.h"
#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include "tests/support/HeapCounter.h"

#include <benchmark/benchmark.h>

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

// Entry 0 is the start; entries 1..999 are Mary's lines, each linked from the one before and
// carrying one of a few conditions on variables (all true during the walk).
struct WalkFixture {
    plat::ConversationDatabase db;
    plat::LuaEnvironment lua;
    std::vector<plat::LuaConditionHandle> handles; // the conditions of entries 1..999

    WalkFixture() {
        static const char* const conditions[] = {
            "Variable['progress'] >= 3",
            "Variable['isBlackScreen'] == false and Variable['progress'] < 100",
            "Variable['eyeOpen'] ~= true",
            "Variable['LibraryName'] ~= 'none' or Variable['progress'] > 50",
        };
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
                e.condition = conditions[i % 4];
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
        for (int i = 1; i < EntryCount; ++i)
            handles.push_back(lua.CompileCondition(db.FindEntry(1, i)->condition, "bench"));
        ghostline::DialogSysUtility::Bind({&db, &lua, nullptr});
    }
    ~WalkFixture() { ghostline::DialogSysUtility::Unbind(); }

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
    int Bare() {
        int held = 0;
        for (plat::LuaConditionHandle h : handles)
            held += lua.EvaluateCondition(h).value ? 1 : 0;
        return held;
    }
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
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Bare());
    state.SetItemsProcessed(state.iterations() * (EntryCount - 1));
}
BENCHMARK(BM_DialogWalk_BareLuaConditions);

// Both loops timed alternately in one benchmark, so that the ratio compares like with like.
void BM_DialogWalk_Ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    WalkFixture& f = Fixture();
    f.Walk(); // warm: compiled handles and buffers in place
    f.Walk();
    Clock::duration walkTime{}, bareTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(f.Walk());
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(f.Bare());
        auto t2 = Clock::now();
        walkTime += t1 - t0;
        bareTime += t2 - t1;
    }
    state.counters["walk_over_bare"] =
        bareTime.count() > 0 ? double(walkTime.count()) / double(bareTime.count()) : 0.0;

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
