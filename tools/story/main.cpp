// ghostline-story: tools for story writers. `simulate` plays the story headless on a manual
// clock and prints what happens; `lint` checks the content without playing it.
#include "platform/fs/Paths.h"
#include "tools/story/lint/StoryLint.h"
#include "tools/story/sim/StorySimulator.h"
#include "tools/storygen/StoryGenerator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace ghostline::story;

namespace {

// The defaults in brackets are plain text, not read from StoryShape, so a default changed there
// has to be changed here by hand.
const char* GenerateUsage() {
    return "usage: ghostline-story generate --out DIR [options]\n"
           "  --characters N       friends, each with a private conversation (20)\n"
           "  --entries N          entries per private conversation (50)\n"
           "  --posts N            forum posts (0)\n"
           "  --comments N         comments per post (20)\n"
           "  --seed N             (1)\n";
}

// The caller picks the stream: stdout when the usage was asked for, stderr when it follows a
// mistake.
void PrintUsage(FILE* out) {
    std::fputs(StoryUsage(), out);
    std::fputs(LintUsage(), out);
    std::fputs(GenerateUsage(), out);
}

// A made-up story of any size, for measuring; its localization, sounds and settings are the
// built-in content's.
int RunGenerate(const std::vector<std::string>& args) {
    // Options that are not given keep the values StoryShape starts with.
    ghostline::storygen::StoryShape shape;
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::fputs(GenerateUsage(), stdout);
            return 0;
        }
        // Every option except --help takes a value, and this test comes before the name is looked
        // at. A lone unknown option at the end is therefore reported as wanting a value, not as a
        // bad option.
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "ghostline-story: %s wants a value\n%s", a.c_str(),
                         GenerateUsage());
            return 2;
        }
        // Steps onto the value here, and the loop's own ++i then steps onto the next name: in
        // "--posts 5 --seed 2" i goes 0, 1, 2, 3. The value is taken whatever it looks like, even
        // if it begins with "--".
        const std::string& v = args[++i];
        if (a == "--out") {
            out = v;
            continue;
        }
        // Stays null for an unknown name and also for --seed, which is no int field. The seed
        // branch must therefore come before the test that refuses a null target.
        int* target = a == "--characters" ? &shape.characters
                      : a == "--entries"  ? &shape.entries
                      : a == "--posts"    ? &shape.posts
                      : a == "--comments" ? &shape.commentsPerPost
                                          : nullptr;
        char* end = nullptr;
        // strtol leaves `end` at the first character it did not read, so *end == 0 means that
        // nothing trails the number; "12x" stops at 'x' and is refused.
        const long n = std::strtol(v.c_str(), &end, 10);
        if (a == "--seed" && *end == 0 && n >= 0) {
            shape.seed = uint64_t(n);
            continue;
        }
        // The upper limit keeps the later cast from long to int lossless. Zero is accepted, and
        // the seed, handled above, is not held to this limit.
        if (!target || *end != 0 || n < 0 || n > 1000000) {
            std::fprintf(stderr, "ghostline-story: bad option %s %s\n%s", a.c_str(), v.c_str(),
                         GenerateUsage());
            return 2;
        }
        *target = int(n);
    }
    // --out is the one option without a default, so this can only be checked after all arguments
    // are read.
    if (out.empty()) {
        std::fputs(GenerateUsage(), stderr);
        return 2;
    }
    std::string error;
    // Exit code 1 means the story could not be written; 2 is kept for a faulty command line, as in
    // the other commands.
    if (!ghostline::storygen::WriteStory(shape, out, plat::Paths::ContentDir(), error)) {
        std::fprintf(stderr, "ghostline-story: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Findings go to stdout, the closing count and complaints about the arguments to stderr, so the
// list can be piped or saved without them.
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
    // Errors first, then the warnings apart from them.
    for (const std::string& line : result.loadErrors)
        std::printf("%s\n", line.c_str());
    // Two passes over the same list: this one prints the errors and only counts the warnings, the
    // later one prints the warnings. The count must be complete before the heading, which is left
    // out when there are none.
    size_t warnings = 0;
    for (const LintFinding& finding : result.findings) {
        if (finding.warning)
            ++warnings;
        else
            std::printf("%s\n", finding.ToString().c_str());
    }
    if (warnings > 0)
        std::printf("\nwarnings:\n");
    for (const LintFinding& finding : result.findings)
        if (finding.warning)
            std::printf("%s\n", finding.ToString().c_str());
    std::fprintf(stderr, "ghostline-story: %zu errors, %zu warnings\n",
                 result.loadErrors.size() + result.ErrorCount(), warnings);
    // Warnings alone still give 0.
    return result.ExitCode();
}

// The played story goes to std::cout, while problems and the timing line go to stderr. The real
// time taken differs from run to run, so keeping it off stdout lets the output of two runs be
// compared.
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
    // Measures real time, not story time; a steady clock is not moved by changes to the system's
    // time.
    const auto began = std::chrono::steady_clock::now();
    SimulationResult result = Simulate(*options, &std::cout);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    for (const std::string& line : result.problems)
        std::fprintf(stderr, "ghostline-story: %s\n", line.c_str());
    // The problems above are printed whatever the exit code, the frame count and time only after a
    // run that ended with 0.
    if (result.exitCode == 0)
        std::fprintf(stderr, "ghostline-story: played %llu frames in %.2f s\n",
                     (unsigned long long)result.frames, seconds);
    return result.exitCode;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // No arguments at all is a mistake (usage on stderr, exit code 2); asking for help is not
    // (stdout, 0).
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintUsage(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    // args cannot be empty here, so begin() + 1 is valid; for a bare command `rest` is simply
    // empty.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "simulate")
        return RunSimulate(rest);
    if (args[0] == "lint")
        return RunLint(rest);
    if (args[0] == "generate")
        return RunGenerate(rest);
    std::fprintf(stderr, "ghostline-story: unknown command '%s'\n", args[0].c_str());
    PrintUsage(stderr);
    return 2;
}
