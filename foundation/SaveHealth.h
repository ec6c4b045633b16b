// Whether the game's progress reaches the disk. The save cache reports every sync here. The
// first failure of a run of failures is announced once to the handler the phone installs (it
// opens a message window; until then the announcement is only logged); a later success ends
// the run, so the next failure is announced again. A quit whose last save failed ends the
// process with a non-zero status (app/main.cpp asks LastSyncFailed).
#pragma once

#include <functional>
#include <string>

namespace ghostline {

class SaveHealth {
public:
    enum class FailureKind { DiskFull, NoPermission, Other };
    struct Failure {
        FailureKind kind = FailureKind::Other;
        std::string detail; // the system's text, e.g. "No space left on device"
    };
    using Handler = std::function<void(const Failure&)>;

    // Replaces the handler (empty: log only).
    static void SetFailureHandler(Handler handler);
    // One sync's outcome; errorNumber is the errno of a failure.
    static void ReportSync(bool ok, int errorNumber);
    static bool LastSyncFailed();
    static FailureKind KindOf(int errorNumber);
    // Forgets the outcomes so far (a new game in the same process, tests).
    static void Reset();
};

} // namespace ghostline
