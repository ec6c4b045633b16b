// The dialogue store's update pass over a large generated story: 200 characters and 500
// published posts whose next entries wait on the story's Lua functions (overTimeSpan,
// compareToTime). A fixture that did not load, or a pass that evaluated nothing, fails the run. A
// pass spreads its work three conversations per frame; this measures the whole pass, its frame
// slices, and its heap calls in steady state, beside the store's SaveData + sync of the same story.
#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"
#include "platform/time/Clock.h"
#include "tests/support/HeapCounter.h"
#include "tools/storygen/StoryGenerator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace ghostline;

namespace {

constexpr int kCharacters = 200;
constexpr int kEntries = 40;
constexpr int kPosts = 500;
constexpr int kHistory = 4; // the first block and a reply: the next line waits on its time

struct BigStory {
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("ghostline-bench-store-" + std::to_string(::getpid())))
                          .string();
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    plat::ScopedClock scoped{clock};
    std::unique_ptr<MainUI> ui;
    GameContent content;
    plat::Engine engine;
    DialogDataManager* store = nullptr;
    std::vector<int> friends, posts;
    std::string error; // why the fixture is unusable; empty when it loaded

    BigStory() {
        plat::Log::SetStderrEnabled(false);
        std::filesystem::remove_all(dir);
        storygen::StoryShape shape;
        shape.characters = kCharacters;
        shape.entries = kEntries;
        shape.posts = kPosts;
        if (!storygen::WriteStory(shape, dir + "/content", GHOSTLINE_SOURCE_DIR "/content", error))
            return;
        content = GameContent::Load(dir + "/content");
        if (!content.Ok()) {
            error = "the story did not load: " + content.errors.front();
            return;
        }
        for (const plat::Conversation& c : content.database.Conversations())
            (c.id >= 100000 ? posts : friends).push_back(c.id);
        if (friends.size() != size_t(kCharacters) || posts.size() != size_t(kPosts)) {
            error = "the story has " + std::to_string(friends.size()) + " chats and " +
                    std::to_string(posts.size()) + " posts";
            return;
        }
        ui = BuildMainUI(engine, content, {dir + "/save", /*startStory=*/false});
        store = ui->store;
        store->randomSource = [] { return 0.9; }; // every post looks for comments
        store->Init();
        engine.Routines().StopTag(DialogDataManager::UpdateAllDialogRoutineTag);
        // Every chat has moved past its first block and every post is published with all its
        // comments, long enough ago that overTimeSpan holds; each meeting time lies ahead, so
        // compareToTime answers "tooEarly" and every pass calls both functions and moves nothing.
        for (int id : friends) {
            for (int i = 1; i <= kHistory; ++i)
                store->GetDialogHistory(id).push_back(i);
            store->UpdateConversationTimeInfo(id);
            ESCacheMgr::Instance().Save("MeetTime" + std::to_string(id),
                                        clock->Now().AddSeconds(30 * 86400.0));
        }
        for (int id : posts) {
            store->AddNewPost(id);
            for (int k = 1; k <= shape.commentsPerPost; ++k) // every comment already shown
                store->GetDialogHistory(id).push_back(k);
        }
        clock->Advance(3 * 86400.0);
        engine.Step(0.016);
    }
    ~BigStory() {
        engine.Quit();
        std::filesystem::remove_all(dir);
    }

    // Entries in all histories: a pass that moved something changes it.
    size_t HistoryEntries() {
        size_t n = 0;
        for (int id : friends)
            n += store->GetDialogHistory(id).size();
        for (int id : posts)
            n += store->GetDialogHistory(id).size();
        return n;
    }

    // One pass to its end; answers the frames it took and the longest frame in seconds.
    std::pair<int, double> Pass() {
        plat::RoutineHandle pass = engine.Routines().Start(nullptr, store->UpdateAllDialogs());
        int frames = 0;
        double longest = 0;
        while (pass.IsRunning()) {
            auto t0 = std::chrono::steady_clock::now();
            engine.Step(0.016);
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            longest = std::max(longest, s);
            ++frames;
        }
        return {frames, longest};
    }
};

BigStory& Story() {
    static BigStory story;
    return story;
}

// Null, with the benchmark failed, when the story did not load.
BigStory* Loaded(benchmark::State& state) {
    BigStory& s = Story();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return nullptr;
    }
    return &s;
}

uint64_t LuaAllocations() {
    plat::LuaEnvironment* lua = DialogSysUtility::Lua();
    return lua ? lua->MemoryStats().allocations : 0;
}

void BM_UpdatePass(benchmark::State& state) {
    BigStory* s = Loaded(state);
    if (!s)
        return;
    const size_t before = s->HistoryEntries();
    s->Pass(); // warm: compiled conditions, buffers
    if (s->HistoryEntries() != before || !DialogSysUtility::Lua()) {
        state.SkipWithError("the pass moved the story: it is not the steady state measured");
        return;
    }
    long heap = 0;
    uint64_t luaAllocs = 0;
    int frames = 0;
    double longest = 0;
    for (auto _ : state) {
        const uint64_t lua0 = LuaAllocations();
        HeapCountStart();
        auto [f, l] = s->Pass();
        heap += HeapCountStop();
        luaAllocs += LuaAllocations() - lua0;
        frames = f;
        longest = std::max(longest, l);
    }
    // A pass spreads the chats and posts over frames, three a frame.
    if (frames < (kCharacters + kPosts) / 3 - 1)
        state.SkipWithError("the pass visited fewer conversations than the story has");
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["heap_calls_per_pass"] =
        benchmark::Counter(double(heap), benchmark::Counter::kAvgIterations);
    state.counters["lua_allocs_per_pass"] =
        benchmark::Counter(double(luaAllocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdatePass)->Unit(benchmark::kMillisecond);

// An empty frame of the same scene, the baseline of a pass's frame slice.
void BM_UpdatePassEmptyFrame(benchmark::State& state) {
    BigStory* s = Loaded(state);
    if (!s)
        return;
    for (auto _ : state)
        s->engine.Step(0.016);
}
BENCHMARK(BM_UpdatePassEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_StoreSaveDataAndSync(benchmark::State& state) {
    BigStory* s = Loaded(state);
    if (!s)
        return;
    const std::string file =
        ESCacheMgr::Instance().StorageDir() + "/" + ESCacheMgr::SaveFileName + ".json";
    for (auto _ : state) {
        s->store->GetDialogHistory(s->friends.front()).push_back(1); // one conversation moved
        s->store->SaveDataNow();                                     // never dropped as too soon
    }
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) < size_t(kCharacters * kHistory))
        state.SkipWithError("the save file was not written");
}
BENCHMARK(BM_StoreSaveDataAndSync)->Unit(benchmark::kMillisecond);

} // namespace
