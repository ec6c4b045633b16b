// How the services ask for the player-facing error windows (the network and the location
// error message). The phone interface installs a handler that opens its message window; until
// then a request is only logged.
#pragma once

#include <functional>
#include <string>

namespace ghostline {

enum class ServiceErrorKind { Network, Location };

class ServiceMessages {
public:
    // The kind of message and its detail text (empty: the message alone).
    using Handler = std::function<void(ServiceErrorKind, const std::string& detail)>;

    // Replaces the handler (empty: log only).
    static void SetErrorMessageHandler(Handler handler);
    // Shows the error message of this kind with no callback; a detail text (the location
    // service's error, for instance) is shown under the message.
    static void ShowErrorMessage(ServiceErrorKind kind, const std::string& detail = {});
};

} // namespace ghostline
