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

// Open, write, fsync, close: what any durable write of these bytes costs. O_TRUNC over the
// file of the previous turn frees its blocks, as a plain rewrite of a save would.
void RawWrite(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

// The same bytes written over the previous turn's in place: no block freed or allocated, the
// cheapest durable write there is.
void RawWriteInPlace(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
        ::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Times work beside both raw writes of doc, turn after turn, so that all three see the same
// disk and load; which goes first rotates, so that none always follows another's flush.
class BesideRawWrite {
public:
    BesideRawWrite(benchmark::State& state, std::string dir)
        : state(state), truncPath(dir + "/raw.bin"), inPlacePath(dir + "/raw-in-place.bin") {}

    template <class Work> void Turn(const std::string& doc, Work&& work) {
        const int first = turn++ % 3;
        for (int k = 0; k < 3; ++k) {
            const int which = (first + k) % 3;
            auto t0 = std::chrono::steady_clock::now();
            if (which == 0)
                RawWrite(truncPath, doc);
            else if (which == 1)
                RawWriteInPlace(inPlacePath, doc);
            else
                work();
            const double s = Seconds(t0, std::chrono::steady_clock::now());
            (which == 0 ? raw : which == 1 ? rawInPlace : timed) += s;
            if (which == 2)
                state.SetIterationTime(s);
        }
        bytes = doc.size();
    }

    // name_ms for the work, raw_ms, raw_in_place_ms, name_over_raw, name_over_raw_in_place.
    void Report(const std::string& name, double extra = 0) {
        const double n = double(state.iterations());
        state.counters["bytes"] = double(bytes);
        state.counters["raw_ms"] = 1e3 * raw / n;
        state.counters["raw_in_place_ms"] = 1e3 * rawInPlace / n;
        state.counters[name + "_ms"] = 1e3 * timed / n;
        state.counters[name + "_over_raw"] = timed / raw;
        state.counters[name + "_over_raw_in_place"] = timed / rawInPlace;
        if (extra > 0)
            state.counters["routine_over_raw"] = (extra + timed) / raw;
    }

private:
    benchmark::State& state;
    std::string truncPath, inPlacePath;
    double raw = 0, rawInPlace = 0, timed = 0;
    size_t bytes = 0;
    int turn = 0;
};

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
    BesideRawWrite timing(state, dir.path);
    double puts = 0;
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        std::string doc = store->BuildDocument(); // the bytes of the previous sync
        auto t0 = std::chrono::steady_clock::now();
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
        puts += Seconds(t0, std::chrono::steady_clock::now());
        timing.Turn(doc, [&] {
            if (!store->Sync())
                std::abort();
        });
    }
    timing.Report("sync", puts);
}

void BM_SaveSync(benchmark::State& state) {
    SyncBenchmark(state, false);
}
BENCHMARK(BM_SaveSync)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveSyncAllChanged(benchmark::State& state) {
    SyncBenchmark(state, true);
}
BENCHMARK(BM_SaveSyncAllChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor under every sync: the crash-safe write alone (the old backup renamed to the
// temporary file and the folder flushed, the bytes written over it, fsync, backup link,
// rename, folder fsync) of the same bytes, beside the raw writes.
void BM_SaveAtomicWrite(benchmark::State& state) {
    plat::Log::SetStderrEnabled(false);
    BenchDir dir;
    std::string doc;
    {
        auto store = plat::SaveStore::Open(dir.path, "SaveData");
        Fill(*store);
        doc = store->BuildDocument();
    }
    const std::string path = dir.path + "/atomic.json";
    BesideRawWrite timing(state, dir.path);
    for (auto _ : state) {
        timing.Turn(doc, [&] {
            if (!plat::WriteFileAtomically(path, doc, path + ".bak"))
                std::abort();
        });
    }
    timing.Report("atomic");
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
    BesideRawWrite timing(state, dir.path);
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
        timing.Turn(doc, [&] {
            if (!store->Sync())
                std::abort();
        });
    }
    timing.Report("sync");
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
