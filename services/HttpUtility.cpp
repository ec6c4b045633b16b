/*
 * Sends HTTP requests as routines and reports each outcome through a callback. The public Send
 * functions build a request from the settings in force and pass it to Run, which checks the
 * network, starts the transfer, polls until it is done and translates the result into an error
 * text or a body. The settings and the list of local origins are shared by the whole process and
 * have no locking here. Settings load on first use, and storing them also sets the reachability
 * override.
 */
#include "services/HttpUtility.h"

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/WireText.h"
#include "services/ServiceMessages.h"
#include "services/ServiceSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ghostline {

namespace {

// Empty until SetSettings first stores a value, which is how Settings() knows that the file has
// still to be read.
std::optional<HttpSettings>& Loaded() {
    static std::optional<HttpSettings> settings;
    return settings;
}

// Cancels the transfer when the routine ends in any way: done, cancelled while waiting, or
// left by an exception of the callback.
class TransferGuard {
public:
    explicit TransferGuard(plat::HttpClient::TransferId id) : id(id) {}
    ~TransferGuard() { Release(); }
    TransferGuard(const TransferGuard&) = delete;
    TransferGuard& operator=(const TransferGuard&) = delete;

    bool Done() const { return plat::HttpClient::Shared().IsDone(id); }
    // Clearing the id hands responsibility back: the destructor then finds 0 and does not cancel a
    // transfer whose result was already taken.
    std::optional<plat::HttpResult> Take() {
        auto r = plat::HttpClient::Shared().Take(id);
        id = 0;
        return r;
    }

private:
    void Release() {
        if (id)
            plat::HttpClient::Shared().Cancel(id);
        id = 0;
    }
    plat::HttpClient::TransferId id;
};

// Copies the limits at the time of the call, so a later SetSettings affects only requests built
// after it.
plat::HttpRequest BaseRequest(std::string uri) {
    const HttpSettings& s = HttpUtility::Settings();
    plat::HttpRequest r;
    r.url = std::move(uri);
    r.connectTimeoutSeconds = s.connectTimeoutSeconds;
    r.totalTimeoutSeconds = s.totalTimeoutSeconds;
    r.maxBodyBytes = s.maxBodyBytes;
    return r;
}

std::vector<std::string>& LocalOrigins() {
    static std::vector<std::string> origins;
    return origins;
}

// Request and callback are taken by value because the routine outlives the caller's expression and
// needs its own copies across the wait. The kind is only a pointer, so it must outlive the routine
// too; the callers here pass string literals. An empty callback is allowed, and the request is
// then sent without a report.
plat::Routine Run(const char* kind, plat::HttpRequest request, HttpResultCallback callback) {
    // The local test comes first so that a request to this machine neither needs a network nor
    // brings up the network error message.
    if (!HttpUtility::IsLocalOrigin(request.url) && !HttpUtility::IsInternetAccessible(true)) {
        if (callback)
            callback(std::string(HttpUtility::NoNetworkError), std::nullopt);
        co_return;
    }
    // The guard lives in the routine's frame, so destroying a waiting routine also cancels its
    // transfer.
    TransferGuard transfer(plat::HttpClient::Shared().Start(request));
    // Each check polls the client before asking whether this transfer is done, so the wait itself
    // drives the transfer forward.
    co_await plat::WaitUntil([&transfer] {
        plat::HttpClient::Shared().Poll();
        return transfer.Done();
    });
    std::optional<plat::HttpResult> result = transfer.Take(); // the request is released here
    if (!result) {
        // Cannot happen for a done transfer; answered rather than left silent.
        if (callback)
            callback(std::string(HttpUtility::ServerError), std::nullopt);
        co_return;
    }
    if (result->Failed()) {
        // The most specific cause wins: a refused redirect, then the client's description, then
        // the bare error text. The redirect target is masked here because this text reaches both
        // the log and the callback.
        std::string error = !result->refusedRedirect.empty()
                                ? HttpUtility::ServerErrorPrefix + std::string("redirect to ") +
                                      HttpUtility::MaskedUri(result->refusedRedirect) + " refused"
                            : result->errorDescription.empty()
                                ? std::string(HttpUtility::ServerError)
                                : HttpUtility::ServerErrorPrefix + result->errorDescription;
        plat::Log::Warning(std::string(kind) + " " + HttpUtility::MaskedUri(request.url) +
                           " failed: " + error);
        if (callback)
            callback(error, std::nullopt);
        co_return;
    }
    // An empty answer still arrives as a body that is present, so callers can tell it from a
    // failure.
    if (callback)
        callback(std::nullopt, std::move(result->body));
}

// Compares whole names without regard to case: "KEY" matches but "keyword" does not. The lambda
// takes unsigned char because std::tolower is undefined for negative values other than EOF.
bool IsSecretName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "key" || lower == "api_key" || lower == "apikey" || lower == "token" ||
           lower == "access_token" || lower == "password" || lower == "secret";
}

} // namespace

HttpSettings HttpSettings::FromFile() {
    HttpSettings s;
    plat::JsonValue v = ServiceSettings::Load(HttpUtility::SettingsFileName);
    // A negative or non-finite value is logged and replaced by the default, so one bad entry does
    // not spoil the other settings. Zero is accepted.
    auto seconds = [&](const char* key, double def) {
        double x = ServiceSettings::Number(v, key, def);
        if (!std::isfinite(x) || x < 0) {
            plat::Log::Error(std::string("settings file http.json: ") + key +
                             " must be a number of seconds, 0 or more");
            return def;
        }
        return x;
    };
    s.connectTimeoutSeconds = seconds("connectTimeoutSeconds", s.connectTimeoutSeconds);
    s.totalTimeoutSeconds = seconds("totalTimeoutSeconds", s.totalTimeoutSeconds);
    // The limit is read as a double, so it is checked for NaN, sign and size before the cast to an
    // integer. A rejected value leaves the built-in default of 8388608 bytes.
    double limit = ServiceSettings::Number(v, "maxBodyBytes", double(s.maxBodyBytes));
    if (std::isfinite(limit) && limit >= 0 && limit < 1e15)
        s.maxBodyBytes = size_t(limit);
    else
        plat::Log::Error("settings file http.json: maxBodyBytes must be a byte count");
    if (auto forced = v["networkReachable"].Bool())
        s.networkReachable = *forced; // anything else ("auto", absent) asks the system
    return s;
}

// The reference points at the one shared record, which SetSettings overwrites in place; a caller
// that needs stable values must copy them.
const HttpSettings& HttpUtility::Settings() {
    if (!Loaded())
        SetSettings(HttpSettings::FromFile());
    return *Loaded();
}

// The override is passed on with each call, set or empty, so that the reachability answer follows
// the settings in force.
void HttpUtility::SetSettings(const HttpSettings& settings) {
    Loaded() = settings;
    plat::NetworkReachability::SetOverride(settings.networkReachable);
}

void HttpUtility::AddLocalOrigin(const std::string& origin) {
    // An empty origin is refused because it is a prefix of every address. The second test keeps
    // out duplicates, which lets a single RemoveLocalOrigin undo several adds.
    if (!origin.empty() && !IsLocalOrigin(origin))
        LocalOrigins().push_back(origin);
}

void HttpUtility::RemoveLocalOrigin(const std::string& origin) {
    auto& list = LocalOrigins();
    list.erase(std::remove(list.begin(), list.end(), origin), list.end());
}

// A matching prefix is not enough: the address must end there or go on with a slash, a question
// mark or a hash. An origin ending in :80 therefore does not cover an address with :8080, where
// the next character is 8. The comparison is case-sensitive.
bool HttpUtility::IsLocalOrigin(std::string_view uri) {
    for (const std::string& origin : LocalOrigins())
        if (uri.substr(0, origin.size()) == origin &&
            (uri.size() == origin.size() ||
             std::string_view("/?#").find(uri[origin.size()]) != std::string_view::npos))
            return true;
    return false;
}

bool HttpUtility::IsInternetAccessible(bool showErrorMsg) {
    Settings(); // applies the reachability override of the settings file
    bool reachable = plat::NetworkReachability::IsReachable();
    if (!reachable && showErrorMsg)
        ServiceMessages::ShowErrorMessage(ServiceErrorKind::Network);
    return reachable;
}

// A plain function, not a routine itself: the request and its limits are fixed at the call, and
// Run's routine is handed back.
plat::Routine HttpUtility::SendGetRequest(std::string uri, HttpResultCallback callback) {
    return Run("GET", BaseRequest(std::move(uri)), std::move(callback));
}

plat::Routine HttpUtility::SendGetRequest(std::string uri, GetOptions options,
                                          HttpResultCallback callback) {
    plat::HttpRequest r = BaseRequest(std::move(uri));
    r.headers = std::move(options.headers);
    if (options.totalTimeoutSeconds) {
        r.totalTimeoutSeconds = *options.totalTimeoutSeconds;
        // Connecting must not be allowed longer than the whole exchange. With the default 15
        // seconds for connecting and a total of 5, both become 5; a connect limit of zero or less
        // is replaced as well.
        if (r.connectTimeoutSeconds <= 0 || r.connectTimeoutSeconds > r.totalTimeoutSeconds)
            r.connectTimeoutSeconds = r.totalTimeoutSeconds;
    }
    if (options.maxBodyBytes)
        r.maxBodyBytes = *options.maxBodyBytes;
    return Run("GET", std::move(r), std::move(callback));
}

plat::Routine HttpUtility::SendPostRequestWithForm(std::string uri, HttpForm form,
                                                   HttpResultCallback callback) {
    plat::HttpRequest r = BaseRequest(std::move(uri));
    r.method = "POST";
    r.body = plat::EncodeForm(form);
    r.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    return Run("POST", std::move(r), std::move(callback));
}

plat::Routine HttpUtility::SendPostRequestWithJsonStr(std::string uri, std::string jsonData,
                                                      HttpResultCallback callback,
                                                      RedirectRule redirects) {
    plat::HttpRequest r = BaseRequest(std::move(uri));
    // For SameOrigin the request keeps its default redirect rule; only Never changes it.
    if (redirects == RedirectRule::Never)
        r.redirects = plat::HttpRedirects::None;
    r.method = "POST";
    r.body = std::move(jsonData); // std::string holds the UTF-8 bytes as they are
    r.headers.push_back("Content-Type: application/json");
    return Run("POST", std::move(r), std::move(callback));
}

// Only the query is rewritten; the part before it and the fragment are copied. "?q=a&Key=abc#top"
// becomes "?q=a&Key=***#top", with the name spelled as it came.
std::string HttpUtility::MaskedUri(std::string_view uri) {
    size_t query = uri.find('?');
    if (query == std::string_view::npos)
        return std::string(uri);
    size_t fragment = uri.find('#', query);
    std::string out(uri.substr(0, query + 1));
    std::string_view rest =
        uri.substr(query + 1, fragment == std::string_view::npos ? std::string_view::npos
                                                                 : fragment - query - 1);
    bool first = true;
    // Runs once more after the last ampersand, so empty members and a trailing ampersand survive.
    // A member without an equals sign has no value to mask and is copied whole.
    while (true) {
        size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        if (!first)
            out += '&';
        first = false;
        size_t eq = pair.find('=');
        if (eq != std::string_view::npos && IsSecretName(pair.substr(0, eq)))
            out += std::string(pair.substr(0, eq)) + "=***";
        else
            out += std::string(pair);
        if (amp == std::string_view::npos)
            break;
        rest = rest.substr(amp + 1);
    }
    if (fragment != std::string_view::npos)
        out += std::string(uri.substr(fragment));
    return out;
}

} // namespace ghostline
