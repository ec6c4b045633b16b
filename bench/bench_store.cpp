// The dialogue store's update pass over a large story: 200 characters and 500 published posts
// whose next entries wait on Lua conditions. A pass spreads its work three conversations per
// frame; this measures the whole pass, its frame slices, and its heap calls in steady state,
// beside the store's SaveData + sync of the same story.
#include "app/scene/MainUIScene.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"
#include "platform/time/Clock.h"
#include "tests/support/HeapCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace ghostline;

namespace {

constexpr int kCharacters = 200;
constexpr int kPosts = 500;
constexpr int kHistory = 40;

std::string StoryJson() {
    std::string j = R"({"actors":[{"id":1,"name":"Player","isPlayer":true})";
    for (int a = 2; a < 2 + kCharacters; ++a)
        j += R"(,{"id":)" + std::to_string(a) + R"(,"name":"C)" + std::to_string(a) + "\"}";
    j += R"(],"variables":[{"name":"gate","value":false},{"name":"clues","value":0}],)";
    j += R"("conversations":[)";
    auto entries = [](int actor, bool post) {
        // A history of kHistory lines, then one that waits on a condition.
        std::string e = post ? "" : R"({"id":0,"title":"START","actor":null,"links":[1]},)";
        for (int i = post ? 0 : 1; i <= kHistory; ++i)
            e += R"({"id":)" + std::to_string(i) + R"(,"actor":)" + std::to_string(actor) +
                 R"(,"text":"line","links":[)" + std::to_string(i + 1) + "]},";
        e +=
            R"({"id":)" + std::to_string(kHistory + 1) + R"(,"actor":)" + std::to_string(actor) +
            R"(,"text":"later","condition":"Variable[\"gate\"] == true and Variable[\"clues\"] > 2"})";
        return e;
    };
    for (int c = 0; c < kCharacters; ++c)
        j += std::string(c ? "," : "") + R"({"id":)" + std::to_string(1000 + c) +
             R"(,"title":"Chat)" + std::to_string(c) + R"(","actor":)" + std::to_string(2 + c) +
             R"(,"entries":[)" + entries(2 + c, false) + "]}";
    for (int p = 0; p < kPosts; ++p)
        j += R"(,{"id":)" + std::to_string(5000 + p) + R"(,"title":"S)" + std::to_string(p + 1) +
             R"( post","actor":)" + std::to_string(2 + p % kCharacters) + R"(,"entries":[)" +
             entries(2 + p % kCharacters, true) + "]}";
    return j + "]}";
}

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

    BigStory() {
        plat::Log::SetStderrEnabled(false);
        std::filesystem::remove_all(dir);
        plat::Localization::Shared().Load(R"({"languages":[{"name":"English","code":"en"}]})",
                                          "languages.json", {});
        content.database = plat::ConversationDatabase::LoadText(StoryJson(), "big.json").database;
        content.characters = std::make_unique<CharacterDataCollection>();
        for (int c = 0; c < kCharacters; ++c) {
            CharacterData d;
            d.actor.m_id = 2 + c;
            d.dialogData.SetConversationID(1000 + c);
            d.defaultOrder = c;
            d.unreadMsgNumKey = "actor" + std::to_string(2 + c) + "_unreadMsgNum";
            content.characters->Add(std::move(d));
        }
        ui = BuildMainUI(engine, content, {dir, /*startStory=*/false});
        store = ui->store;
        store->randomSource = [] { return 0.9; }; // every post looks for comments
        store->Init();
        engine.Routines().StopTag(DialogDataManager::UpdateAllDialogRoutineTag);
        // Every conversation has its history; every post is published.
        for (int c = 0; c < kCharacters; ++c)
            for (int i = 1; i <= kHistory; ++i)
                store->GetDialogHistory(1000 + c).push_back(i);
        for (int p = 0; p < kPosts; ++p) {
            store->AddNewPost(5000 + p);
            for (int i = 1; i <= kHistory; ++i)
                store->GetDialogHistory(5000 + p).push_back(i);
        }
        engine.Step(0.016);
    }
    ~BigStory() {
        engine.Quit();
        std::filesystem::remove_all(dir);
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

void BM_UpdatePass(benchmark::State& state) {
    BigStory& s = Story();
    s.Pass(); // warm: compiled conditions, buffers
    long heap = 0;
    int frames = 0;
    double longest = 0;
    for (auto _ : state) {
        HeapCountStart();
        auto [f, l] = s.Pass();
        heap += HeapCountStop();
        frames = f;
        longest = std::max(longest, l);
    }
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["heap_calls_per_pass"] =
        benchmark::Counter(double(heap), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdatePass)->Unit(benchmark::kMillisecond);

// An empty frame of the same scene, the baseline of a pass's frame slice.
void BM_UpdatePassEmptyFrame(benchmark::State& state) {
    BigStory& s = Story();
    for (auto _ : state)
        s.engine.Step(0.016);
}
BENCHMARK(BM_UpdatePassEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_StoreSaveDataAndSync(benchmark::State& state) {
    BigStory& s = Story();
    for (auto _ : state) {
        s.store->GetDialogHistory(1000).push_back(1); // one conversation moved
        s.store->SaveDataNow();                       // never dropped as too soon
    }
}
BENCHMARK(BM_StoreSaveDataAndSync)->Unit(benchmark::kMillisecond);

} // namespace
