// Every test process (and every game or tool it starts) keeps its settings, preferences and
// saves in a folder of its own, made at start and removed at exit. Without it the tests wrote
// the user's own ~/.config/ghostline: parallel tests overwrote each other's preferences there,
// and a value one left behind broke the next run.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

struct PrivateHome {
    std::string dir;
    pid_t owner = ::getpid(); // a forked child that exits must not remove it

    PrivateHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ghostline-test-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return; // the tests then run on the user's folders, as before
        dir = pattern;
        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    }
    ~PrivateHome() {
        std::error_code ignored;
        if (!dir.empty() && ::getpid() == owner)
            std::filesystem::remove_all(dir, ignored);
    }
};

// Made before main, so before any test reads a path.
const PrivateHome privateHome;

} // namespace
