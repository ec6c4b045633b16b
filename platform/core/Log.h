// The engine's debug log: info, warning and error lines to stderr and to a log file.
//
// Game code logs through here and never throws across its own code: an operation that cannot
// do its work writes one line and answers a neutral value. Tests can watch the lines through a
// sink, which is how they check that an exact message was written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Appends every line to this file from now on (created with its folders); empty closes it.
    static bool OpenFile(const std::string& path);
    // stderr output can be silenced for tools whose stdout/stderr is their product.
    static void SetStderrEnabled(bool enabled);

    using Sink = std::function<void(const LogLine&)>;
    // Adds a sink that sees every line; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects the lines written while it lives (for tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    bool Contains(std::string_view fragment, LogLevel level = LogLevel::Error) const;
    size_t Count(LogLevel level) const;
    void Clear() { lines.clear(); }

private:
    std::vector<LogLine> lines;
    int sinkId = -1;
};

} // namespace plat
