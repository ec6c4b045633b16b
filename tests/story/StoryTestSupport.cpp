/*
 * Gives the story tests disposable folders and game content they can alter, and finds lines and
 * times in transcripts. The shared demo copy lives in a scratch folder for the whole process, so a
 * test that edits files needs a copy of its own. A line index found by the search can serve to
 * pick the line whose time is measured.
 */
#include "StoryTestSupport.h"

#include "platform/time/DateTime.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ghostline::story::testing {

ScratchDir::ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ghostline-story-test-XXXXXX").string();
    // mkdtemp fills in the X's in place; on failure path stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data()))
        path = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

std::string CopyDemoContent(const std::string& dir) {
    namespace fs = std::filesystem;
    const std::string to = dir + "/content";
    const std::string demo = GHOSTLINE_SOURCE_DIR "/tests/story/fixtures/first_demo";
    fs::copy(kDemoContent, to, fs::copy_options::recursive);
    // Without this, copying onto files that exist would throw, and chats missing from the demo
    // would linger.
    fs::remove_all(to + "/dialogue");
    fs::copy(demo + "/dialogue", to + "/dialogue", fs::copy_options::recursive);
    fs::copy_file(demo + "/characters.json", to + "/characters.json",
                  fs::copy_options::overwrite_existing);
    return to;
}

const std::string& DemoContent() {
    // Declared before content, so the folder exists when the copy is made.
    static const ScratchDir dir;
    static const std::string content = CopyDemoContent(dir.Path());
    return content;
}

bool ReplaceInFile(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    size_t at = s.find(from);
    if (at == std::string::npos)
        return false;
    s.replace(at, from.size(), to);
    WriteFile(file, s);
    return true;
}

void WriteFile(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

int FindLine(const std::vector<std::string>& lines, const std::vector<std::string>& fragments,
             int from) {
    for (int i = std::max(from, 0); i < int(lines.size()); ++i) {
        bool all = true;
        for (const std::string& f : fragments)
            all = all && lines[size_t(i)].find(f) != std::string::npos;
        if (all)
            return i;
    }
    return -1;
}

double SecondsAt(const std::string& line, const std::string& start) {
    // The time takes 19 characters, as in "2026-12-24 20:00:00"; an unreadable one gives -1.
    auto t = plat::DateTime::Parse(line.substr(0, 19));
    auto s = plat::DateTime::Parse(start);
    return t && s ? t->SecondsSince(*s) : -1;
}

} // namespace ghostline::story::testing
