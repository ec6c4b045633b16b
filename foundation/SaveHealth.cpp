/*
 * Turns the stream of sync outcomes into at most one announcement per run of failures. ReportSync
 * drives two flags in a process-wide state: one answers LastSyncFailed, the other holds back
 * repeats until a success or Reset clears both. The handler lives in the same state but survives
 * Reset.
 */
#include "foundation/SaveHealth.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <cstring>

namespace ghostline {

namespace {

struct State {
    SaveHealth::Handler handler;
    bool lastFailed = false;
    bool announced = false;
};

State& Current() {
    static State state;
    return state;
}

} // namespace

void SaveHealth::SetFailureHandler(Handler handler) {
    Current().handler = std::move(handler);
}

SaveHealth::FailureKind SaveHealth::KindOf(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return FailureKind::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return FailureKind::NoPermission;
    default:
        return FailureKind::Other;
    }
}

void SaveHealth::ReportSync(bool ok, int errorNumber) {
    State& s = Current();
    if (ok) {
        if (s.lastFailed)
            plat::Log::Info("progress is being saved again");
        s.lastFailed = false;
        s.announced = false;
        return;
    }
    s.lastFailed = true;
    // With errorNumber 0 there is no system text to ask for, so a fixed one stands in and the kind
    // is Other.
    Failure failure{KindOf(errorNumber),
                    errorNumber ? std::strerror(errorNumber) : "the save could not be written"};
    plat::Log::Error("progress cannot be saved: " + failure.detail +
                     "; trying again at the next save");
    if (s.announced)
        return; // the player was told; each retry is only logged
    // Set before the handler runs, so a sync that fails inside the handler is logged and does not
    // call it again.
    s.announced = true;
    if (Handler handler = s.handler) // a copy: the handler may replace itself
        handler(failure);
    else
        plat::Log::Warning("no message window to tell the player that progress cannot be saved");
}

bool SaveHealth::LastSyncFailed() {
    return Current().lastFailed;
}

void SaveHealth::Reset() {
    Current().lastFailed = false;
    Current().announced = false;
}

} // namespace ghostline
