// ghostline-story: tools for story writers. `simulate` plays the story headless on a manual
// clock and prints what happens.
#include "tools/story/sim/StorySimulator.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace ghostline::story;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(StoryUsage(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] != "simulate") {
        std::fprintf(stderr, "ghostline-story: unknown command '%s'\n%s", args[0].c_str(),
                     StoryUsage());
        return 2;
    }
    std::string error;
    auto options = ParseSimulateArgs({args.begin() + 1, args.end()}, error);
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
