// The content lint on the built-in story and on generated stories of growing size: a writer
// runs it after every change, so it must stay well under a second for the built-in content and
// grow about linearly with the story. The baseline is the game's own load of the same folder,
// which the lint runs first.
#include "app/scene/GameContent.h"
#include "tools/story/lint/StoryLint.h"
#include "tools/storygen/StoryGenerator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

std::string StoryDir(int characters) {
    if (characters == 0)
        return GHOSTLINE_SOURCE_DIR "/content";
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("ghostline_bench_lint_" + std::to_string(characters)))
                          .string();
    if (!std::filesystem::exists(dir + "/content/characters.json")) {
        ghostline::storygen::StoryShape shape;
        shape.characters = characters;
        shape.entries = 200;
        shape.posts = 100;
        std::string error;
        if (!ghostline::storygen::WriteStory(shape, dir + "/content",
                                             GHOSTLINE_SOURCE_DIR "/content", error))
            return "";
    }
    return dir + "/content";
}

// Arg: characters of the generated story; 0 is the built-in content.
void BM_LintOverLoad(benchmark::State& state) {
    std::string dir = StoryDir(int(state.range(0)));
    if (dir.empty()) {
        state.SkipWithError("the story could not be generated");
        return;
    }
    ghostline::story::LintResult first = ghostline::story::Lint({dir, false});
    if (!first.loadErrors.empty()) {
        state.SkipWithError(("the story does not load: " + first.loadErrors[0]).c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    double lint = 0, load = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ghostline::GameContent content = ghostline::GameContent::Load(dir);
        auto t1 = Clock::now();
        ghostline::story::LintResult r = ghostline::story::Lint({dir, false});
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(content);
        benchmark::DoNotOptimize(r);
        load += std::chrono::duration<double>(t1 - t0).count();
        lint += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    double n = double(state.iterations());
    state.counters["lint_ms"] = lint / n * 1e3;
    state.counters["load_ms"] = load / n * 1e3;
    state.counters["lint_over_load"] = load > 0 ? lint / load : 0;
    state.counters["findings"] = double(first.findings.size());
}
BENCHMARK(BM_LintOverLoad)
    ->Arg(0)
    ->Arg(20)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
