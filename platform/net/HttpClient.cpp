/*
 * Runs several HTTP transfers at once on one libcurl multi handle, moved along by Poll(). Start()
 * keeps a Transfer in a map under a new id and gives curl its address; the callbacks OnHeader and
 * OnBody fill it and may abort it for a refused redirect or an oversized body. Poll() turns
 * finished transfers into an HttpResult and frees their curl handles, then Take() hands the result
 * out and forgets the id. A request that cannot start becomes a transfer already done with an
 * error, so callers meet such failures on the same path.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/Log.h"

#include "platform/net/CurlLibrary.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace plat {

// Curl holds pointers to this object, its errorBuffer and its upload text. The map therefore
// stores it through a unique_ptr, which keeps the address fixed when the map grows.
struct HttpClient::Transfer {
    TransferId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string upload;
    std::string response;
    std::string statusLine;
    size_t maxBodyBytes = 0;
    HttpRedirects redirects = HttpRedirects::SameOrigin;
    long headerStatus = 0; // of the response whose headers are arriving
    std::string refusedRedirect;
    bool tooLarge = false;
    bool done = false;
    HttpResult result;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> transfers;
    TransferId nextId = 1;
    // Transfers that still own an easy handle. Finished ones waiting for Take() are in the map but
    // not counted here.
    size_t active = 0;

    // Clearing the pointers makes a second call harmless and keeps the active count right. The
    // header list goes after the easy handle, which refers to it until cleaned up.
    void Release(Transfer& t) {
        if (t.easy) {
            Curl().multi_remove_handle(multi, t.easy);
            Curl().easy_cleanup(t.easy);
            t.easy = nullptr;
            --active;
        }
        if (t.headers) {
            Curl().slist_free_all(t.headers);
            t.headers = nullptr;
        }
    }
};

namespace {

struct CurlGlobal {
    CurlGlobal() { Curl().global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { Curl().global_cleanup(); }
};

// The static runs the global set-up once, however many clients are made. It is complete before the
// Shared() client is, so at exit it is destroyed after that client.
void EnsureCurlGlobal() {
    static CurlGlobal global;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpClient::Transfer*>(user);
    size_t n = size * count;
    // Tested before appending, so the body never grows past the limit: with a limit of 1000 and
    // 900 held, a chunk of 200 is refused whole, while one of 100 still fits.
    if (t.response.size() + n > t.maxBodyBytes) {
        t.tooLarge = true;
        return 0; // aborts the transfer with a write error
    }
    t.response.append(data, n);
    return n;
}

// Scheme, host and port of an address (relative ones resolved against `base`); empty when
// it cannot be read.
struct Origin {
    std::string url, scheme, host, port;
};

// Setting a second address on the same handle makes curl resolve it against the first: base path
// /x/y with location "z" gives /x/z. With a null base the location must be absolute.
std::optional<Origin> ReadOrigin(const char* base, const std::string& location) {
    CURLU* u = Curl().url();
    if (!u)
        return std::nullopt;
    std::optional<Origin> out;
    if ((!base || Curl().url_set(u, CURLUPART_URL, base, 0) == CURLUE_OK) &&
        Curl().url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
        Origin o;
        // The chain below stops at the first part that fails, so the pointers start as null for
        // the frees that follow.
        char *url = nullptr, *scheme = nullptr, *host = nullptr, *port = nullptr;
        // The default-port flag fills in a port the address leaves out, 443 for https, so that
        // writing it or not compares as equal.
        if (Curl().url_get(u, CURLUPART_URL, &url, 0) == CURLUE_OK &&
            Curl().url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            Curl().url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            Curl().url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            o.url = url;
            o.scheme = scheme;
            o.host = host;
            o.port = port;
            // Scheme and host are case-insensitive, and the caller compares them as plain strings.
            for (std::string* part : {&o.scheme, &o.host})
                for (char& c : *part)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
            out = std::move(o);
        }
        Curl().free(url);
        Curl().free(scheme);
        Curl().free(host);
        Curl().free(port);
    }
    Curl().url_cleanup(u);
    return out;
}

// Decides on a redirect before libcurl follows it; false refuses it (the transfer ends).
bool RedirectAllowed(HttpClient::Transfer& t, const std::string& location) {
    char* current = nullptr;
    // The address whose answer is now arriving, so each hop of a chain is compared with the one
    // before it.
    Curl().easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
    std::optional<Origin> from = ReadOrigin(nullptr, current ? current : "");
    std::optional<Origin> to = ReadOrigin(current, location);
    // Filled in before the checks and cleared only when they pass: Poll() takes a non-empty value
    // to mean that the redirect was refused.
    t.refusedRedirect = to ? to->url : location;
    if (t.redirects == HttpRedirects::None || !from || !to)
        return false;
    // All three must match, so a step from https to http on the same host is refused, while a new
    // path on the same origin passes.
    if (to->scheme != from->scheme || to->host != from->host || to->port != from->port)
        return false;
    t.refusedRedirect.clear();
    return true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpClient::Transfer*>(user);
    size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    // Every response of a redirect chain (and an interim 100) starts with its status line;
    // the last one wins.
    if (line.rfind("HTTP/", 0) == 0) {
        // "HTTP/2 302" gives 302. A line without a blank gives 0, and a Location header after it
        // is then ignored.
        size_t blank = line.find(' ');
        t.headerStatus = blank == std::string::npos ? 0 : std::atol(line.c_str() + blank + 1);
        t.statusLine = std::move(line);
        return n;
    }
    constexpr std::string_view LocationHeader = "location:";
    // Compares the name without regard to case. The line must be longer than the name, so a bare
    // "Location:" with no value does not count.
    bool isLocation = line.size() > LocationHeader.size();
    for (size_t i = 0; isLocation && i < LocationHeader.size(); ++i)
        isLocation = std::tolower(static_cast<unsigned char>(line[i])) == LocationHeader[i];
    // Location can also come with other answers, such as 201, where it is no redirect; 304 means
    // not modified and is not followed either.
    if (isLocation && t.headerStatus >= 300 && t.headerStatus < 400 && t.headerStatus != 304) {
        size_t start = line.find_first_not_of(" \t", LocationHeader.size());
        std::string target = start == std::string::npos ? "" : line.substr(start);
        if (!RedirectAllowed(t, target))
            return 0; // aborts the transfer before anything is sent to the target
    }
    return n;
}

// An empty string for a status not listed tells DescribeStatus to add nothing.
const char* ReasonPhrase(long status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "";
    }
}

// "HTTP/1.1 404 Not Found"; HTTP/2 sends no reason phrase, so a known one is added.
std::string DescribeStatus(const std::string& statusLine, long status) {
    std::string line = statusLine;
    if (line.empty())
        line = "HTTP " + std::to_string(status);
    // Two blanks mean that a reason is already there. "HTTP/2 404" has one and becomes "HTTP/2 404
    // Not Found"; "HTTP/1.1 404 Not Found" has three and is left alone.
    size_t blanks = 0;
    for (char c : line)
        blanks += c == ' ';
    if (blanks < 2) {
        if (const char* reason = ReasonPhrase(status); *reason)
            line += std::string(" ") + reason;
    }
    return line;
}

// The negated test also turns NaN into 0, which curl reads as its default rather than as no time
// at all. So 0.0004 s is raised to 1 ms instead of being cut to 0, and the upper cap fits a 32-bit
// long.
long Millis(double seconds) {
    if (!(seconds > 0))
        return 0;
    double ms = seconds * 1000.0;
    return ms > 2e9 ? 2000000000L : (ms < 1 ? 1 : long(ms));
}

} // namespace

// The global set-up must come before other libcurl calls. Without a multi handle the client can
// still be used: Start() then returns transfers that have already failed.
HttpClient::HttpClient() : impl(std::make_unique<Impl>()) {
    EnsureCurlGlobal();
    impl->multi = Curl().multi_init();
    if (!impl->multi)
        Log::Error("HTTP: curl_multi_init failed; every request will fail");
}

// Easy handles are taken off the multi handle before it is cleaned up, and before the Transfers
// they point into are freed.
HttpClient::~HttpClient() {
    for (auto& [id, t] : impl->transfers)
        impl->Release(*t);
    impl->transfers.clear();
    if (impl->multi)
        Curl().multi_cleanup(impl->multi);
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

HttpClient::TransferId HttpClient::Start(const HttpRequest& request) {
    auto owned = std::make_unique<Transfer>();
    Transfer& t = *owned;
    t.id = impl->nextId++;
    t.maxBodyBytes = request.maxBodyBytes;
    t.redirects = request.redirects;
    // Stored before anything can fail, so the id that failNow returns works with IsDone() and
    // Take(). The reference t stays valid, as only the owning pointer moves.
    impl->transfers.emplace(t.id, std::move(owned));

    auto failNow = [&](const std::string& why) {
        t.done = true;
        t.result.transferOk = false;
        t.result.errorDescription = why;
        return t.id;
    };
    if (!impl->multi)
        return failNow("the HTTP client could not be created");
    if (request.method != "GET" && request.method != "POST")
        return failNow("unsupported HTTP method " + request.method);
    t.easy = Curl().easy_init();
    if (!t.easy)
        return failNow("the request could not be created");
    ++impl->active;

    CURL* e = t.easy;
    Curl().easy_setopt(e, CURLOPT_URL, request.url.c_str());
    // Lets Poll() find the Transfer again from the bare handle in curl's message.
    Curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(request.connectTimeoutSeconds));
    Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(request.totalTimeoutSeconds));
    // Ends the transfer early when the server announces a larger size; OnBody counts the bytes for
    // answers that announce none.
    Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBodyBytes));
    Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    Curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
    Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    Curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);

    for (const std::string& h : request.headers)
        t.headers = Curl().slist_append(t.headers, h.c_str());
    if (request.method == "POST") {
        // CURLOPT_POSTFIELDS keeps only a pointer, so the body is copied into the Transfer, which
        // outlives the caller's request.
        t.upload = request.body;
        Curl().easy_setopt(e, CURLOPT_POST, 1L);
        Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.upload.size()));
        Curl().easy_setopt(e, CURLOPT_POSTFIELDS, t.upload.data());
        // No "Expect: 100-continue" round trip: the body goes with the request.
        t.headers = Curl().slist_append(t.headers, "Expect:");
    }
    // Set once the list is complete; curl does not copy it, so Release frees it only after the
    // handle.
    if (t.headers)
        Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

    // Release also takes back the active count before the transfer is marked as failed.
    if (CURLMcode rc = Curl().multi_add_handle(impl->multi, e); rc != CURLM_OK) {
        impl->Release(t);
        return failNow(Curl().multi_strerror(rc));
    }
    return t.id;
}

void HttpClient::Poll() {
    if (!impl->multi || impl->active == 0)
        return;
    int running = 0;
    Curl().multi_perform(impl->multi, &running);
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(impl->multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        Transfer* t = nullptr;
        // libcurl passes the private pointer as a char*, hence the cast.
        Curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t)
            continue;
        CURLcode code = msg->data.result;
        HttpResult& r = t->result;
        Curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
        r.statusLine = t->statusLine;
        // A 404 also counts as a completed transfer: transferOk is true and the body is kept, with
        // errorDescription filled in beside it. Callers that want success must look at the status
        // too.
        if (code == CURLE_OK) {
            r.transferOk = true;
            r.body = std::move(t->response);
            if (r.status >= 400)
                r.errorDescription = DescribeStatus(r.statusLine, r.status);
        } else {
            r.transferOk = false;
            r.refusedRedirect = t->refusedRedirect;
            // Our own causes come before curl's text, because a callback that aborts shows up in
            // curl only as a write error.
            if (!t->refusedRedirect.empty())
                r.errorDescription = "redirect to " + t->refusedRedirect + " refused";
            else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
                r.errorDescription =
                    "response body larger than " + std::to_string(t->maxBodyBytes) + " bytes";
            else if (t->errorBuffer[0])
                r.errorDescription = t->errorBuffer;
            else
                r.errorDescription = Curl().easy_strerror(code);
        }
        t->response.clear();
        t->done = true;
        // Comes last, since it ends the life of the handle and of msg. The Transfer itself stays
        // in the map until Take() or Cancel().
        impl->Release(*t);
    }
}

// An unknown, taken or cancelled id answers false, just like a transfer still running.
bool HttpClient::IsDone(TransferId id) const {
    auto it = impl->transfers.find(id);
    return it != impl->transfers.end() && it->second->done;
}

// Gives each result once: the entry is erased, so a second call with the same id returns nothing.
std::optional<HttpResult> HttpClient::Take(TransferId id) {
    auto it = impl->transfers.find(id);
    if (it == impl->transfers.end() || !it->second->done)
        return std::nullopt;
    HttpResult r = std::move(it->second->result);
    impl->transfers.erase(it);
    return r;
}

// The curl handle is released before the Transfer it points into is destroyed. This also discards
// a finished result that nobody took.
void HttpClient::Cancel(TransferId id) {
    auto it = impl->transfers.find(id);
    if (it == impl->transfers.end())
        return;
    impl->Release(*it->second);
    impl->transfers.erase(it);
}

// Includes finished transfers whose result has not been taken.
size_t HttpClient::TransferCount() const {
    return impl->transfers.size();
}

} // namespace plat
