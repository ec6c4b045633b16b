// What the game holds for its content. In process: the heap bytes the loaded content keeps
// (glibc's in-use count, so Lua's and the libraries' blocks count too) against the size of the
// conversation files of the same folder. As whole processes: the peak resident size of the game
// playing the built-in story and a generated one of 200 characters x 500 entries x 500 posts,
// in a window when there is a display (run under `xvfb-run -a`), else headless.
#include "app/scene/GameContent.h"
#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "tools/storygen/StoryGenerator.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kMB = 1024.0 * 1024.0;

// The built-in content (0) or a generated story of 200 x 500 x 500, written once per run.
struct ContentFolder {
    std::string dir;
    std::string error;

    explicit ContentFolder(bool generated) {
        if (!generated) {
            dir = plat::Paths::ContentDir();
            return;
        }
        dir = (fs::temp_directory_path() / ("ghostline-bench-memory-" + std::to_string(::getpid())))
                  .string();
        fs::remove_all(dir);
        ghostline::storygen::StoryShape shape;
        shape.characters = 200;
        shape.entries = 500;
        shape.posts = 500;
        ghostline::storygen::WriteStory(shape, dir, GHOSTLINE_SOURCE_DIR "/content", error);
    }
    ~ContentFolder() {
        if (dir.rfind(fs::temp_directory_path().string(), 0) == 0)
            fs::remove_all(dir);
    }

    // Bytes of the conversation database's files.
    double JsonBytes() const {
        double bytes = 0;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir + "/dialogue", ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json")
                bytes += double(it->file_size());
        return bytes;
    }
};

ContentFolder& Folder(bool generated) {
    static ContentFolder demo(false), big(true);
    return generated ? big : demo;
}

double HeapInUse() {
    return double(mallinfo2().uordblks);
}

void BM_ContentMemory(benchmark::State& state) {
    plat::Log::SetStderrEnabled(false);
    ContentFolder& folder = Folder(state.range(0) != 0);
    if (!folder.error.empty()) {
        state.SkipWithError(folder.error.c_str());
        return;
    }
    const double json = folder.JsonBytes();
    double held = 0;
    size_t entries = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        ghostline::GameContent content = ghostline::GameContent::Load(folder.dir);
        held = HeapInUse() - before;
        if (!content.Ok()) {
            state.SkipWithError(("the content did not load: " + content.errors.front()).c_str());
            return;
        }
        entries = 0;
        for (const plat::Conversation& c : content.database.Conversations())
            entries += c.entries.size();
        benchmark::DoNotOptimize(content);
    }
    if (entries == 0 || json <= 0) {
        state.SkipWithError("the content has no entries");
        return;
    }
    state.counters["json_mb"] = json / kMB;
    state.counters["held_mb"] = held / kMB;
    state.counters["held_over_json"] = held / json;
    state.counters["bytes_per_entry"] = held / double(entries);
}
BENCHMARK(BM_ContentMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peak resident size of one process, read while it runs: VmHWM only grows, so the last
// reading before it ends is its peak (less what it might grow in its last few milliseconds,
// which are its quit). wait4's ru_maxrss cannot stand in for it: it is the largest of the
// process and the children it waited for, and the game starts and waits for its local services.
long VmHwmKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

struct PeakRss {
    long gameKb = -1;         // the game's own process
    long withChildrenKb = -1; // the largest of the game and the services it waited for
};

// The game's run, or both -1 when it did not run to its end.
PeakRss RunForPeakRss(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    long own = 0;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            return {};
        own = std::max(own, VmHwmKb(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || own <= 0)
        return {};
    return {own, usage.ru_maxrss};
}

void BM_GameMemory_WholeProcess(benchmark::State& state) {
    ContentFolder& folder = Folder(state.range(0) != 0);
    if (!folder.error.empty()) {
        state.SkipWithError(folder.error.c_str());
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const bool window = display && *display;
    const std::string dataDir =
        (fs::temp_directory_path() / ("ghostline-bench-memory-data-" + std::to_string(::getpid())))
            .string();
    // Five seconds of play at 60 frames: the store's first passes, the friend list and the home
    // page drawn.
    std::vector<std::string> game = {GHOSTLINE_GAME_BINARY, "--data-dir", dataDir,
                                     "--skip-first-run",    "--frames",   "300",
                                     "--content",           folder.dir};
    if (!window)
        game.push_back("--headless");
    PeakRss peak;
    for (auto _ : state) {
        fs::remove_all(dataDir);
        peak = RunForPeakRss(game);
        if (peak.gameKb < 0) {
            state.SkipWithError("the game did not run to its end");
            break;
        }
    }
    fs::remove_all(dataDir);
    state.counters["peak_rss_mb"] = double(peak.gameKb) / 1024.0;
    state.counters["with_services_mb"] = double(peak.withChildrenKb) / 1024.0;
    state.counters["json_mb"] = folder.JsonBytes() / kMB;
    state.counters["window"] = window ? 1 : 0;
}
BENCHMARK(BM_GameMemory_WholeProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
