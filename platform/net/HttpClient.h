// HTTP transfers on libcurl's multi interface, driven by polling from the frame loop.
//
// Nothing here runs on a thread of its own: Start queues a transfer, Poll does whatever
// network work is ready without blocking, and a finished transfer waits until its result is
// taken. Only http and https are allowed, and TLS peers are verified against the system's
// certificate store. Redirects are followed only within the request's own origin (scheme,
// host and port), so that a body or a key in the address never goes to another server and
// https never falls back to http; a request may also refuse every redirect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

enum class HttpRedirects {
    SameOrigin, // followed to the same scheme, host and port; any other target is refused
    None,       // every redirect is refused
};

struct HttpRequest {
    std::string method = "GET"; // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent for POST
    double connectTimeoutSeconds = 15; // 0: no limit
    double totalTimeoutSeconds = 60;   // 0: no limit
    size_t maxBodyBytes = size_t(8) << 20;
    HttpRedirects redirects = HttpRedirects::SameOrigin;
};

struct HttpResult {
    bool transferOk = false; // false: the transfer failed before a whole response arrived
    long status = 0;         // HTTP status of the final response, 0 when none arrived
    std::string statusLine;  // "HTTP/1.1 404 Not Found"
    std::string body;
    std::string errorDescription; // what failed; empty on success
    // The redirect target that ended the transfer (not requested); empty when none did.
    std::string refusedRedirect;

    bool Failed() const { return !transferOk || status >= 400; }
};

class HttpClient {
public:
    using TransferId = uint64_t;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client that the game's requests share.
    static HttpClient& Shared();

    // Queues a transfer; it always gets an id, a transfer that cannot be set up is done at once
    // with an error.
    TransferId Start(const HttpRequest& request);
    // Does the network work that is ready now, without waiting.
    void Poll();
    bool IsDone(TransferId id) const;
    // The result of a done transfer, which is then forgotten; empty while it runs.
    std::optional<HttpResult> Take(TransferId id);
    // Aborts a running transfer or forgets a done one; its result is never delivered.
    void Cancel(TransferId id);
    // Transfers known to the client: running, or done with their result not yet taken.
    size_t TransferCount() const;

    struct Transfer;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace plat
