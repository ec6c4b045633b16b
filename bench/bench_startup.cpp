// The game's start-up as a whole process: from spawn to the end of a run of one frame
// (`ghostline --frames 1`), against the bare process of bare/first_frame_bare.cpp that opens
// a window with a GL context and the font and presents one line. Both run in this benchmark,
// alternately, so that the machine's load touches both alike, each after a pause: what the X
// server still does for the program before (freeing the windows and GL buffers of a client
// that exited without taking them down) must not land on the next one.
// GHOSTLINE_BENCH_GAME names another game binary to time (an older build, for a before and
// after in the same run).
#include "platform/render/text/FontSet.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Wall seconds of the program's run; negative when it could not be run or failed.
double RunSeconds(const std::vector<std::string>& args) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FirstFrame_WholeProcess(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    auto font = plat::FindDefaultFont();
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    // A save from an earlier run, as a returning player starts with.
    std::string dataDir =
        (std::filesystem::temp_directory_path() / "ghostline_bench_startup").string();
    const char* other = std::getenv("GHOSTLINE_BENCH_GAME");
    std::vector<std::string> game = {other && *other ? other : GHOSTLINE_GAME_BINARY, "--data-dir",
                                     dataDir, "--frames", "1"};
    std::vector<std::string> bare = {GHOSTLINE_BARE_FIRST_FRAME, font->path,
                                     std::to_string(font->index)};
    if (RunSeconds(game) < 0 || RunSeconds(bare) < 0) {
        state.SkipWithError("the game or the bare program did not run to its end");
        return;
    }
    double gameTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        double b = RunSeconds(bare);
        double g = RunSeconds(game);
        if (b < 0 || g < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        bareTotal += b;
        gameTotal += g;
        state.SetIterationTime(g);
    }
    double n = double(state.iterations());
    state.counters["game_ms"] = gameTotal / n * 1e3;
    state.counters["bare_ms"] = bareTotal / n * 1e3;
    state.counters["game_over_bare"] = bareTotal > 0 ? gameTotal / bareTotal : 0;
}
BENCHMARK(BM_FirstFrame_WholeProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
