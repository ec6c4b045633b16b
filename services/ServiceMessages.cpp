#include "services/ServiceMessages.h"

#include "platform/core/Log.h"

namespace ghostline {

using Handler = ServiceMessages::Handler;

namespace {
ServiceMessages::Handler& Current() {
    static ServiceMessages::Handler handler;
    return handler;
}
} // namespace

void ServiceMessages::SetErrorMessageHandler(Handler handler) {
    Current() = std::move(handler);
}

void ServiceMessages::ShowErrorMessage(ServiceErrorKind kind) {
    if (Handler handler = Current()) { // a copy: the handler may replace itself
        handler(kind);
        return;
    }
    plat::Log::Warning(kind == ServiceErrorKind::Network
                           ? "network error message requested (no message window installed)"
                           : "location error message requested (no message window installed)");
}

} // namespace ghostline
