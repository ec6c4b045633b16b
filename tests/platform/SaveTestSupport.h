// A fresh temporary folder per test, removed afterwards, and small file helpers.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace savetest {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ghostline-save-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs a writable copy that ends in a
        // null byte.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (char* made = ::mkdtemp(buf.data()))
            path = made;
    }
    ~TempDir() {
        // With an error code, remove_all reports file errors instead of throwing. An exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // A copy would name the same folder, and whichever object died first would delete it under the
    // other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const {
        return (std::filesystem::path(path) / name).string();
    }
    // Names of the folder's files, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so sorting lets a test compare against a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace savetest
