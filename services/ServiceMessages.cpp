/*
 * Passes error requests on to one handler shared by the whole program, or to the log while that
 * handler is empty.
 */
#include "services/ServiceMessages.h"

#include "platform/core/Log.h"

namespace ghostline {

using Handler = ServiceMessages::Handler;

namespace {
// The handler is built on first use, so it can be installed even during the static initialisation
// of another source file.
ServiceMessages::Handler& Current() {
    static ServiceMessages::Handler handler;
    return handler;
}
} // namespace

void ServiceMessages::SetErrorMessageHandler(Handler handler) {
    Current() = std::move(handler);
}

void ServiceMessages::ShowErrorMessage(ServiceErrorKind kind, const std::string& detail) {
    if (Handler handler = Current()) { // a copy: the handler may replace itself
        handler(kind, detail);
        return;
    }
    plat::Log::Warning(std::string(kind == ServiceErrorKind::Network ? "network" : "location") +
                       " error message requested (no message window installed)" +
                       (detail.empty() ? "" : ": " + detail));
}

} // namespace ghostline
