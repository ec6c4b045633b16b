// The engine's debug log: info, warning and error lines to stderr and to a log file.
//
// Game code logs through here and never throws across its own code: an operation that cannot
// do its work writes one line and answers a neutral value. Tests can watch the lines through a
// sink, which is how they check that an exact message was written.
//
// A faulty condition checked every frame would write the same line a hundred times a second,
// so stderr and the file see a line once; the same line again within a minute (by the game
// clock) is only counted, and written as "<line> ... repeated N times" once that minute is up
// (or when the file closes). Sinks see every line. The file is private to the player (0600), and
// when it grows past its limit it is renamed to "<file>.1" (replacing the older one) and a new
// one is begun.
#pragma once

#include <cstddef>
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
    static constexpr size_t DefaultFileLimit = 4u * 1024u * 1024u;
    // Bytes the file may reach before it is started afresh (the default above).
    static void SetFileLimit(size_t bytes);
    // Seconds within which a repeated line is counted instead of written.
    static constexpr double RepeatWindowSeconds = 60;
    // stderr output can be silenced for tools whose stdout/stderr is their product.
    static void SetStderrEnabled(bool enabled);

    using Sink = std::function<void(const LogLine&)>;
    // Adds a sink that sees every line; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Holds the lines written on the thread that made it, while it lives, instead of writing them:
// the log and its sinks belong to the main thread, and work moved to a worker (the content's
// load) hands its lines back. Take them and write them (Write) on the main thread.
class LogHold {
public:
    LogHold();
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

    // The lines held so far, in order; the hold goes on.
    std::vector<LogLine> Take() { return std::move(lines); }
    // Writes held lines to the log, in order (on the main thread).
    static void Write(const std::vector<LogLine>& held);

private:
    std::vector<LogLine> lines;
    std::vector<LogLine>* outer = nullptr;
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
