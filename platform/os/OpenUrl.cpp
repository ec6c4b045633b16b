#include "platform/os/OpenUrl.h"

#include "platform/core/Log.h"

#include <cctype>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace plat {

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower((unsigned char)s[i]) != prefix[i])
            return false;
    return true;
}

} // namespace

bool IsWebAddress(const std::string& url) {
    if (url.find_first_of(" \t\r\n") != std::string::npos)
        return false;
    return (StartsWithNoCase(url, "http://") && url.size() > 7) ||
           (StartsWithNoCase(url, "https://") && url.size() > 8);
}

bool OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("not opening a link that is not an http or https address: \"" +
                     url.substr(0, 200) + "\"");
        return false;
    }
    const char* opener = std::getenv("GHOSTLINE_URL_OPENER");
    std::string program = opener && *opener ? opener : "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Log::Error("cannot start " + program + " to open a link");
        return false;
    }
    // Never wait on the main thread: some openers stay until the browser closes. Openers
    // that have ended are collected here, so none lingers as a zombie for long.
    static std::vector<pid_t> running;
    running.push_back(pid);
    std::erase_if(running, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
    return true;
}

} // namespace plat
