/*
 * Works out the data, config and content folders from process-wide settings and environment
 * variables. A non-empty override replaces both the data and config folders; otherwise each call
 * reads the environment anew.
 */
#include "platform/fs/Paths.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>

#ifndef GHOSTLINE_DEFAULT_CONTENT_DIR
#define GHOSTLINE_DEFAULT_CONTENT_DIR "content"
#endif

namespace plat {

namespace {

std::string& Override() {
    static std::string dir;
    return dir;
}

std::string& Content() {
    static std::string dir = GHOSTLINE_DEFAULT_CONTENT_DIR;
    return dir;
}

std::string XdgDir(const char* var, const char* fallback) {
    // A variable that is set but empty counts as unset. For ConfigDir, XDG_CONFIG_HOME=/x gives
    // /x/ghostline, and HOME=/home/u alone gives /home/u/.config/ghostline.
    if (const char* v = std::getenv(var); v && *v)
        return (std::filesystem::path(v) / "ghostline").string();
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && *home ? home : "/tmp";
    return (base / fallback / "ghostline").string();
}

} // namespace

std::string Paths::DataDir() {
    return Override().empty() ? XdgDir("XDG_DATA_HOME", ".local/share") : Override();
}

std::string Paths::ConfigDir() {
    return Override().empty() ? XdgDir("XDG_CONFIG_HOME", ".config") : Override();
}

void Paths::SetDataDirOverride(const std::string& dir) {
    Override() = dir;
}

std::string Paths::ContentDir() {
    return Content();
}

void Paths::SetContentDir(const std::string& dir) {
    Content() = dir;
}

bool Paths::EnsureDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Only the error code is tested: create_directories also returns false when the folder already
    // exists.
    if (ec) {
        Log::Error("cannot create folder " + dir + ": " + ec.message());
        return false;
    }
    return true;
}

} // namespace plat
