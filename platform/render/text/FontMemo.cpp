/*
 * Carries one font choice from one program start to the next as three text lines: a stamp of the
 * file's size and modification time, the face index, and the path. RememberFont writes them;
 * RecallFont reads them back and accepts the path when a fresh stamp of that file equals the
 * stored text. Both go through Stamp, so its format must stay the same on both sides.
 */
#include "platform/render/text/FontMemo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace plat {

namespace {

namespace fs = std::filesystem;

// Size and modification time of a regular file, as the memo's first line has them.
std::optional<std::string> Stamp(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec)
        return std::nullopt;
    const auto time = fs::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

} // namespace

std::string FontMemoPath() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return (fs::path(cache) / "ghostline" / "font-path").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".cache" / "ghostline" / "font-path").string();
    return {};
}

std::optional<FontSource> RecallFont(const std::string& memoPath) {
    if (memoPath.empty())
        return std::nullopt;
    std::ifstream in(memoPath);
    std::string stamp, index, path;
    if (!std::getline(in, stamp) || !std::getline(in, index) || !std::getline(in, path))
        return std::nullopt;
    // strtol leaves end at the first character it can't use, so "2x" is refused; an empty line
    // would pass that test as 0 and is checked separately.
    char* end = nullptr;
    const long face = std::strtol(index.c_str(), &end, 10);
    if (index.empty() || *end || face < 0 || path.empty())
        return std::nullopt;
    if (Stamp(path) != stamp)
        return std::nullopt;
    return FontSource{path, int(face), {}};
}

bool RememberFont(const std::string& memoPath, const FontSource& font) {
    const auto stamp = Stamp(font.path);
    // A newline in the path would cut the third line short on reading.
    if (memoPath.empty() || !stamp || font.path.find('\n') != std::string::npos)
        return false;
    std::error_code ec;
    // A failure here shows up below, where the stream doesn't open and flush reports it.
    fs::create_directories(fs::path(memoPath).parent_path(), ec);
    // Written beside and renamed over: a start reading it meanwhile sees the old or the new.
    const std::string temporary = memoPath + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << *stamp << "\n" << font.index << "\n" << font.path << "\n";
        if (!out.flush())
            return false;
    }
    fs::rename(temporary, memoPath, ec);
    return !ec;
}

} // namespace plat
