// ghostline-story: tools for story writers. `simulate` plays the story headless on a manual
// clock and prints what happens; `lint` checks the content without playing it.
#include "tools/story/lint/StoryLint.h"
#include "tools/story/sim/StorySimulator.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace ghostline::story;

namespace {

void PrintUsage(FILE* out) {
    std::fputs(StoryUsage(), out);
    std::fputs(LintUsage(), out);
}

int RunLint(const std::vector<std::string>& args) {
    std::string error;
    auto options = ParseLintArgs(args, error);
    if (!options) {
        std::fprintf(stderr, "ghostline-story: %s\n%s", error.c_str(), LintUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(LintUsage(), stdout);
        return 0;
    }
    LintResult result = Lint(*options);
    for (const std::string& line : result.loadErrors)
        std::fprintf(stderr, "ghostline-story: %s\n", line.c_str());
    for (const LintFinding& finding : result.findings)
        std::printf("%s\n", finding.ToString().c_str());
    if (result.ExitCode() == 0)
        std::fprintf(stderr, "ghostline-story: no findings\n");
    return result.ExitCode();
}

int RunSimulate(const std::vector<std::string>& args) {
    std::string error;
    auto options = ParseSimulateArgs(args, error);
    if (!options) {
        std::fprintf(stderr, "ghostline-story: %s\n%s", error.c_str(), StoryUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(StoryUsage(), stdout);
        return 0;
    }
    const auto began = std::chrono::steady_clock::now();
    SimulationResult result = Simulate(*options, &std::cout);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    for (const std::string& line : result.problems)
        std::fprintf(stderr, "ghostline-story: %s\n", line.c_str());
    if (result.exitCode == 0)
        std::fprintf(stderr, "ghostline-story: played %llu frames in %.2f s\n",
                     (unsigned long long)result.frames, seconds);
    return result.exitCode;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintUsage(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "simulate")
        return RunSimulate(rest);
    if (args[0] == "lint")
        return RunLint(rest);
    std::fprintf(stderr, "ghostline-story: unknown command '%s'\n", args[0].c_str());
    PrintUsage(stderr);
    return 2;
}
