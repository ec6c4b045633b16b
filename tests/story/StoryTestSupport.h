// Helpers of the story simulator's tests: a scratch folder, a copy of the demo content to
// break on purpose, and transcript searches.
#pragma once

#include "tools/story/sim/StorySimulator.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ghostline::story::testing {

inline const std::string kDemoContent = GHOSTLINE_SOURCE_DIR "/content";

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return path; }

private:
    std::string path;
};

// The game's content folder with the chats of the first, short demo (tests/story/fixtures/
// first_demo) in place of the story's: the simulator's and the lint's tests pin its lines, so
// that they do not change whenever the story is rewritten. Copied into `dir`/content; returns
// that folder.
std::string CopyDemoContent(const std::string& dir);
// One such copy for the whole test process, for tests that only read it.
const std::string& DemoContent();
// Replaces the first `from` in a file with `to`; false when `from` is not there.
bool ReplaceInFile(const std::string& file, const std::string& from, const std::string& to);
void WriteFile(const std::string& file, const std::string& text);

// The index of the first line holding every fragment, from `from` on; -1 when none does.
int FindLine(const std::vector<std::string>& lines, const std::vector<std::string>& fragments,
             int from = 0);
// Story seconds between the start and the time a transcript line begins with.
double SecondsAt(const std::string& line, const std::string& start = "2026-12-24 20:00:00");

} // namespace ghostline::story::testing
