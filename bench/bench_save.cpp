// The save file's sync and load, each beside the raw file work it cannot avoid, measured in
// the same loop so that both see the same disk and load: the counters *_over_raw are the
// ratios to watch.
//
// The save is the game's large case: 200 conversations with 500-entry histories, their two
// time keys each, and a few hundred small keys.
#include "platform/core/Log.h"
#include "platform/fs/FileRead.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Conversations = 200;
constexpr int HistoryLength = 500;
constexpr int SmallKeys = 300;

struct BenchDir {
    std::string path;
    BenchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ghostline-bench-save-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string DialogKey(int c) {
    return "dialog_" + std::to_string(c);
}

std::vector<int32_t> History(int c, int length) {
    std::vector<int32_t> h(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        h[size_t(i)] = (c * 7919 + i * 104729) % 100000;
    return h;
}

void Fill(plat::SaveStore& store) {
    for (int c = 0; c < Conversations; ++c) {
        store.Put(DialogKey(c), History(c, HistoryLength));
        store.Put(DialogKey(c) + "_LatestTime", int32_t(126000000 + c));
        store.Put(DialogKey(c) + "_PostTime", int32_t(126000000 - c));
    }
    for (int k = 0; k < SmallKeys; ++k) {
        switch (k % 3) {
        case 0:
            store.Put("var" + std::to_string(k), plat::DynValue{k % 2 == 0});
            break;
        case 1:
            store.Put("actor" + std::to_string(k) + "_unreadMsgNum", int32_t(k));
            break;
        default:
            store.Put("text" + std::to_string(k),
                      std::string("某個故事的變數 ") + std::to_string(k));
        }
    }
}

// Open, write, fsync, close: what any durable write of these bytes costs.
void RawWrite(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// One save routine: every history saved again (one of them one entry longer), a few small
// keys changed, then the sync. With allChanged every history differs, as in the first sync
// after a load. sync_over_raw compares the sync alone with the raw write of the same bytes;
// routine_over_raw includes the saves before it.
void SyncBenchmark(benchmark::State& state, bool allChanged) {
    plat::Log::SetStderrEnabled(false);
    BenchDir dir;
    auto store = plat::SaveStore::Open(dir.path, "SaveData");
    Fill(*store);
    std::vector<std::string> keys;
    std::vector<std::vector<int32_t>> histories;
    for (int c = 0; c < Conversations; ++c) {
        keys.push_back(DialogKey(c));
        histories.push_back(History(c, HistoryLength));
    }
    store->Sync();
    const std::string rawPath = dir.path + "/raw.bin";

    double raw = 0, puts = 0, sync = 0;
    size_t bytes = 0;
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        std::string doc = store->BuildDocument(); // the bytes of the previous sync
        // Which goes first alternates, so that neither always follows the other's flush.
        const bool rawFirst = turn % 2 == 0;
        auto t0 = std::chrono::steady_clock::now();
        if (rawFirst)
            RawWrite(rawPath, doc);
        auto t1 = std::chrono::steady_clock::now();
        if (allChanged) {
            for (auto& h : histories)
                h[size_t(turn) % h.size()] += 1;
        } else {
            histories[size_t(turn) % Conversations].push_back(turn);
        }
        for (int c = 0; c < Conversations; ++c)
            store->Put(keys[size_t(c)], histories[size_t(c)]);
        store->Put("actor1_unreadMsgNum", int32_t(turn));
        store->Put("TotalUnreadMsg", int32_t(turn));
        auto t2 = std::chrono::steady_clock::now();
        if (!store->Sync())
            std::abort();
        auto t3 = std::chrono::steady_clock::now();
        if (!rawFirst)
            RawWrite(rawPath, doc);
        auto t4 = std::chrono::steady_clock::now();
        raw += Seconds(t0, t1) + Seconds(t3, t4);
        puts += Seconds(t1, t2);
        sync += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t2, t3));
        bytes = doc.size();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["raw_ms"] = 1e3 * raw / double(state.iterations());
    state.counters["sync_ms"] = 1e3 * sync / double(state.iterations());
    state.counters["sync_over_raw"] = sync / raw;
    state.counters["routine_over_raw"] = (puts + sync) / raw;
}

void BM_SaveSync(benchmark::State& state) {
    SyncBenchmark(state, false);
}
BENCHMARK(BM_SaveSync)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveSyncAllChanged(benchmark::State& state) {
    SyncBenchmark(state, true);
}
BENCHMARK(BM_SaveSyncAllChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor under every sync: the crash-safe write alone (temporary file, fsync, backup link,
// rename, folder fsync) of the same bytes, beside the raw write.
void BM_SaveAtomicWrite(benchmark::State& state) {
    plat::Log::SetStderrEnabled(false);
    BenchDir dir;
    std::string doc;
    {
        auto store = plat::SaveStore::Open(dir.path, "SaveData");
        Fill(*store);
        doc = store->BuildDocument();
    }
    const std::string path = dir.path + "/atomic.json", rawPath = dir.path + "/raw.bin";
    double raw = 0, atomic = 0;
    int turn = 0;
    for (auto _ : state) {
        const bool rawFirst = ++turn % 2 == 0;
        auto t0 = std::chrono::steady_clock::now();
        if (rawFirst)
            RawWrite(rawPath, doc);
        auto t1 = std::chrono::steady_clock::now();
        if (!plat::WriteFileAtomically(path, doc, path + ".bak"))
            std::abort();
        auto t2 = std::chrono::steady_clock::now();
        if (!rawFirst)
            RawWrite(rawPath, doc);
        auto t3 = std::chrono::steady_clock::now();
        raw += Seconds(t0, t1) + Seconds(t2, t3);
        atomic += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["raw_ms"] = 1e3 * raw / double(state.iterations());
    state.counters["atomic_over_raw"] = atomic / raw;
}
BENCHMARK(BM_SaveAtomicWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first sync after a load, as a launch makes it: the store opened from the file the last
// sync wrote, every history saved again (one of them one entry longer), a few small keys
// changed, then the sync, beside the raw write of the same bytes. The open is not timed.
void BM_SaveSyncAfterLoad(benchmark::State& state) {
    plat::Log::SetStderrEnabled(false);
    BenchDir dir;
    std::vector<std::string> keys;
    std::vector<std::vector<int32_t>> histories;
    {
        auto store = plat::SaveStore::Open(dir.path, "SaveData");
        Fill(*store);
        store->Put("TotalUnreadMsg", int32_t(0));
        store->Sync();
    }
    for (int c = 0; c < Conversations; ++c) {
        keys.push_back(DialogKey(c));
        histories.push_back(History(c, HistoryLength));
    }
    const std::string rawPath = dir.path + "/raw.bin";
    double raw = 0, sync = 0;
    size_t bytes = 0;
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        // The bytes of the previous sync (one entry shorter): building this sync's bytes here
        // would do the sync's own work untimed.
        const std::string doc = plat::ReadWholeFile(dir.path + "/SaveData.json").bytes;
        auto store = plat::SaveStore::Open(dir.path, "SaveData");
        if (store->Size() != size_t(Conversations * 3 + SmallKeys + 1)) {
            state.SkipWithError("the save did not load whole");
            return;
        }
        histories[size_t(turn) % Conversations].push_back(turn);
        for (int c = 0; c < Conversations; ++c)
            store->Put(keys[size_t(c)], histories[size_t(c)]);
        store->Put("actor1_unreadMsgNum", int32_t(turn));
        store->Put("TotalUnreadMsg", int32_t(turn));
        const bool rawFirst = turn % 2 == 0;
        auto t0 = std::chrono::steady_clock::now();
        if (rawFirst)
            RawWrite(rawPath, doc);
        auto t1 = std::chrono::steady_clock::now();
        if (!store->Sync())
            std::abort();
        auto t2 = std::chrono::steady_clock::now();
        if (!rawFirst)
            RawWrite(rawPath, doc);
        auto t3 = std::chrono::steady_clock::now();
        raw += Seconds(t0, t1) + Seconds(t2, t3);
        sync += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
        bytes = doc.size();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["raw_ms"] = 1e3 * raw / double(state.iterations());
    state.counters["sync_ms"] = 1e3 * sync / double(state.iterations());
    state.counters["sync_over_raw"] = sync / raw;
}
BENCHMARK(BM_SaveSyncAfterLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Opening the save (read and parse) beside reading its bytes.
void BM_SaveLoad(benchmark::State& state) {
    plat::Log::SetStderrEnabled(false);
    BenchDir dir;
    {
        auto store = plat::SaveStore::Open(dir.path, "SaveData");
        Fill(*store);
        store->Sync();
    }
    const std::string path = dir.path + "/SaveData.json";
    double raw = 0, load = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        plat::FileRead file = plat::ReadWholeFile(path);
        benchmark::DoNotOptimize(file.bytes.data());
        auto t1 = std::chrono::steady_clock::now();
        auto store = plat::SaveStore::Open(dir.path, "SaveData");
        if (store->Size() != size_t(Conversations * 3 + SmallKeys))
            std::abort();
        auto t2 = std::chrono::steady_clock::now();
        raw += Seconds(t0, t1);
        load += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["raw_read_ms"] = 1e3 * raw / double(state.iterations());
    state.counters["load_over_raw_read"] = load / raw;
}
BENCHMARK(BM_SaveLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
