#include "platform/net/BlockingFetch.h"

#include "platform/fs/FileRead.h"
#include "platform/net/HttpClient.h"

#include <chrono>
#include <thread>

namespace plat {

FetchResult FetchNow(const std::string& url, double timeoutSeconds) {
    FetchResult out;
    const std::string file = "file://";
    if (url.rfind(file, 0) == 0) {
        FileRead read = ReadWholeFile(url.substr(file.size()));
        out.ok = read.ok;
        out.bytes = std::move(read.bytes);
        out.error = read.ok ? "" : read.missing ? "file not found: " + url : read.error;
        return out;
    }
    HttpClient client; // its own: no other transfer is polled while the caller waits
    HttpRequest request;
    request.url = url;
    request.connectTimeoutSeconds = timeoutSeconds;
    request.totalTimeoutSeconds = timeoutSeconds;
    request.maxBodyBytes = size_t(256) << 20;
    const auto id = client.Start(request);
    // Half a second beyond the client's own limit, so that its timeout can be reported first: with
    // 10 seconds this loop gives up after 10.5.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds + 0.5);
    while (!client.IsDone(id)) {
        if (std::chrono::steady_clock::now() > deadline) {
            client.Cancel(id);
            out.error = "timed out";
            return out;
        }
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    HttpResult result = *client.Take(id);
    if (result.Failed()) {
        // A failed transfer reports the client's description; a completed one that still counts as
        // failed reports the server's status line.
        out.error = !result.transferOk ? result.errorDescription : result.statusLine;
        return out;
    }
    out.ok = true;
    out.bytes = std::move(result.body);
    return out;
}

} // namespace plat
