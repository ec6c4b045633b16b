// The one place where the game sends HTTP requests. Each request is a routine that the caller
// starts bound to its own object; it reports exactly once through the result callback, with
// an error text or the body, unless it is cancelled first (then never).
//
// Error texts: "no network" (nothing was sent), "server error:" + what failed (an HTTP error
// status such as "HTTP/1.1 404 Not Found", a network failure, a time-out, a body over the size
// limit, a refused redirect), "server error" when nothing describes the failure.
//
// Redirects are followed only to the same scheme, host and port as the request (so never from
// https to http); any other target ends the request with "server error:redirect to <target>
// refused", the target's secrets masked. A request may refuse every redirect.
#pragma once

#include "platform/routine/Routine.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ghostline {

// (error, body): on success error is empty and body holds the whole response (possibly "");
// on failure error holds one of the error texts and body is empty.
using HttpResultCallback = std::function<void(const std::optional<std::string>& error,
                                              const std::optional<std::string>& body)>;
enum class RedirectRule {
    SameOrigin, // follow within the request's scheme, host and port
    Never,      // a redirect is an error (for requests that carry a key or a photo elsewhere)
};

// An ordered list of text fields (name, value), sent URL-encoded.
using HttpForm = std::vector<std::pair<std::string, std::string>>;

// From settings/http.json. A dead server must not stall the story for ever, so connecting and
// the whole exchange have limits; so has the size of an answer.
struct HttpSettings {
    double connectTimeoutSeconds = 15;
    double totalTimeoutSeconds = 60;
    size_t maxBodyBytes = size_t(8) << 20;
    // Forces the reachability answer; empty asks the operating system.
    std::optional<bool> networkReachable;

    static HttpSettings FromFile(); // settings/http.json, defaults where absent
};

class HttpUtility {
public:
    static constexpr const char* NoNetworkError = "no network";
    static constexpr const char* ServerError = "server error";
    static constexpr const char* ServerErrorPrefix = "server error:";
    static constexpr const char* SettingsFileName = "http.json";

    // True when the device reports some network; when false and showErrorMsg, the network
    // error message is shown first.
    // Origins ("http://127.0.0.1:PORT") of services on this machine, the game's own stand-ins:
    // requests to them are sent without a network.
    static void AddLocalOrigin(const std::string& origin);
    static void RemoveLocalOrigin(const std::string& origin);
    static bool IsLocalOrigin(std::string_view uri);
    static bool IsInternetAccessible(bool showErrorMsg);

    static plat::Routine SendGetRequest(std::string uri, HttpResultCallback callback);
    // A GET with extra header lines ("Name: value") and its own limits, for clients that must
    // name themselves (the map's tile server asks for a real User-Agent) or give up sooner.
    struct GetOptions {
        std::vector<std::string> headers;
        std::optional<double> totalTimeoutSeconds; // empty: the settings' limit
        std::optional<size_t> maxBodyBytes;        // empty: the settings' limit
    };
    static plat::Routine SendGetRequest(std::string uri, GetOptions options,
                                        HttpResultCallback callback);
    static plat::Routine SendPostRequestWithForm(std::string uri, HttpForm form,
                                                 HttpResultCallback callback);
    // POSTs the UTF-8 bytes of jsonData with "Content-Type: application/json".
    static plat::Routine
    SendPostRequestWithJsonStr(std::string uri, std::string jsonData, HttpResultCallback callback,
                               RedirectRule redirects = RedirectRule::SameOrigin);

    // The settings in force (read from the settings file on first use).
    static const HttpSettings& Settings();
    static void SetSettings(const HttpSettings& settings);

    // The address with the values of secret query members ("key", "token", ...) masked, for
    // log lines.
    static std::string MaskedUri(std::string_view uri);
};

} // namespace ghostline
