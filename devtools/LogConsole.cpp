/*
 * Collects log lines through a sink that holds this object's address, which is why the destructor
 * removes it and copying is disabled.
 */
#include "devtools/LogConsole.h"

namespace ghostline {

LogConsole::LogConsole() {
    sinkId = plat::Log::AddSink([this](const plat::LogLine& line) {
        lines.push_back(line);
        if (lines.size() > MaxLines)
            lines.pop_front();
        changed.Raise();
    });
}

LogConsole::~LogConsole() {
    plat::Log::RemoveSink(sinkId);
}

void LogConsole::SetLevelShown(plat::LogLevel level, bool on) {
    if (shown[size_t(level)] == on)
        return;
    shown[size_t(level)] = on;
    changed.Raise();
}

// The pointers lead into the kept lines, so use them before another line arrives or Clear runs.
std::vector<const plat::LogLine*> LogConsole::ShownLines() const {
    std::vector<const plat::LogLine*> out;
    for (const plat::LogLine& line : lines)
        if (shown[size_t(line.level)])
            out.push_back(&line);
    return out;
}

void LogConsole::Clear() {
    lines.clear();
    changed.Raise();
}

} // namespace ghostline
