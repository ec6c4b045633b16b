// The on-device log console's lines: every log line from the moment it is created, the latest
// MaxLines kept, shown filtered by level. Main thread only, like the log itself.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Log.h"

#include <array>
#include <cstddef>
#include <deque>
#include <vector>

namespace ghostline {

class LogConsole {
public:
    static constexpr size_t MaxLines = 500;

    LogConsole();
    ~LogConsole();
    LogConsole(const LogConsole&) = delete;
    LogConsole& operator=(const LogConsole&) = delete;

    // Whether lines of the level are shown (all are at first).
    void SetLevelShown(plat::LogLevel level, bool shown);
    bool IsLevelShown(plat::LogLevel level) const { return shown[size_t(level)]; }
    // The kept lines of the shown levels, oldest first.
    std::vector<const plat::LogLine*> ShownLines() const;
    size_t KeptLines() const { return lines.size(); }
    void Clear();

    // After a line arrived, the console was cleared or a filter changed.
    plat::Event<> changed;

private:
    std::deque<plat::LogLine> lines;
    std::array<bool, 3> shown{true, true, true};
    int sinkId = -1;
};

} // namespace ghostline
