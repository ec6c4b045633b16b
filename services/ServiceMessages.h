// How the services ask for the player-facing error windows (the network and the location
// error message). The phone interface installs a handler that opens its message window; until
// then a request is only logged.
#pragma once

#include <functional>

namespace ghostline {

enum class ServiceErrorKind { Network, Location };

class ServiceMessages {
public:
    using Handler = std::function<void(ServiceErrorKind)>;

    // Replaces the handler (empty: log only).
    static void SetErrorMessageHandler(Handler handler);
    // Shows the error message of this kind, with no detail text and no callback.
    static void ShowErrorMessage(ServiceErrorKind kind);
};

} // namespace ghostline
