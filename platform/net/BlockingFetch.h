// A whole GET that the caller waits for, with a deadline: for the few start-up reads that
// must finish before the game goes on. "file://" addresses are read from disk; http and https
// go through the HTTP client, polled until done or the deadline passes.
#pragma once

#include <string>

namespace plat {

struct FetchResult {
    bool ok = false;
    std::string bytes;
    std::string error; // what failed: the transfer, the HTTP status, the deadline
};

FetchResult FetchNow(const std::string& url, double timeoutSeconds);

} // namespace plat
