/*
 * Sends each logged line to stderr, a file and the registered sinks, all kept in one process-wide
 * state. While a LogHold is alive on the calling thread, Write stores the line there and does
 * nothing else. Otherwise it looks the line up among the recently written ones and either counts a
 * repeat or passes it to Emit, which rotates the file when full. The sinks are called last, for
 * counted lines too. No timer writes the pending counts: they come out during a later Write, when
 * OpenFile is called, or when the state is destroyed.
 */
#include "platform/core/Log.h"

#include "platform/time/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace plat {

namespace {

constexpr size_t kRecentLines = 32; // distinct lines remembered for counting repeats

struct RecentLine {
    LogLevel level;
    std::string text;
    double writtenAt = 0; // game-clock seconds of the last time it was written out
    size_t repeats = 0;   // counted since then, not written
};

struct LogState {
    FILE* file = nullptr;
    std::string path;
    size_t fileBytes = 0;
    size_t fileLimit = Log::DefaultFileLimit;
    bool toStderr = true;
    // Ids count up and are not handed out again after a removal, so removing an old id cannot hit
    // a newer sink.
    int nextSinkId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
    std::vector<RecentLine> recent;

    // The counts go out first because Emit needs the file still open.
    ~LogState() {
        FlushRepeats();
        if (file)
            std::fclose(file);
    }
    void Emit(LogLevel level, std::string_view text);
    void FlushRepeats();
    void Summarize(RecentLine& line);
    bool Open();
    void Rotate();
};

LogState& State() {
    static LogState state;
    return state;
}

const char* LevelTag(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

double NowSeconds() {
    return double(Clock::Current().Now().MicrosSinceEpoch()) / 1e6;
}

// Private to the player: the log names the save's folder and what the player did.
FILE* OpenPrivate(const std::string& path, bool truncate) {
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link. The mode
    // 0600 applies only to a file created here, so an existing one needs the fchmod below.
    int fd =
        ::open(path.c_str(),
               O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (truncate ? O_TRUNC : O_APPEND), 0600);
    if (fd < 0)
        return nullptr;
    ::fchmod(fd, 0600); // a file left by an older version may be readable by all
    // On success the stream owns the descriptor and fclose closes it; only a failed fdopen leaves
    // it to be closed here.
    FILE* f = ::fdopen(fd, "a");
    if (!f)
        ::close(fd);
    return f;
}

bool LogState::Open() {
    file = OpenPrivate(path, false);
    if (!file)
        return false;
    struct stat st {};
    // Appending to an existing file starts from its present size, so what earlier runs wrote
    // counts towards the limit.
    fileBytes = ::fstat(::fileno(file), &st) == 0 ? size_t(st.st_size) : 0;
    return true;
}

// The current file becomes "<file>.1" and a new one begins.
void LogState::Rotate() {
    std::fclose(file);
    file = nullptr;
    std::error_code ec;
    std::filesystem::rename(path, path + ".1", ec);
    file = OpenPrivate(path, true);
    fileBytes = 0;
}

void LogState::Emit(LogLevel level, std::string_view text) {
    if (toStderr)
        std::fprintf(stderr, "[%s] %.*s\n", LevelTag(level), int(text.size()), text.data());
    if (!file)
        return;
    // The 4 is for the two brackets, the space and the newline: "[info] hi" takes 4 + 2 + 4 = 10
    // bytes.
    const size_t bytes = std::strlen(LevelTag(level)) + text.size() + 4;
    // An empty file is not rotated, so a single line longer than the limit is still written whole.
    if (fileBytes > 0 && fileBytes + bytes > fileLimit)
        Rotate();
    // Rotate leaves no file when the new one cannot be opened; from then on lines go to stderr and
    // the sinks only.
    if (!file)
        return;
    std::fprintf(file, "[%s] %.*s\n", LevelTag(level), int(text.size()), text.data());
    std::fflush(file);
    fileBytes += bytes;
}

// Writes the pending count and zeroes it, so a second call writes nothing. It leaves writtenAt
// alone: a caller that keeps the line in the list must set it to start a new window.
void LogState::Summarize(RecentLine& line) {
    if (line.repeats == 0)
        return;
    Emit(line.level,
         line.text + " ... repeated " +
             (line.repeats == 1 ? std::string("once") : std::to_string(line.repeats) + " times"));
    line.repeats = 0;
}

void LogState::FlushRepeats() {
    for (RecentLine& line : recent)
        Summarize(line);
}

// The lines of this thread's innermost LogHold, or null.
thread_local std::vector<LogLine>* held = nullptr;

} // namespace

// Holds nest: each remembers the one before it and puts it back when it ends, so they must end in
// reverse order on the thread that made them. Lines not taken by then are dropped.
LogHold::LogHold() : outer(held) {
    held = &lines;
}

LogHold::~LogHold() {
    held = outer;
}

// Goes through Log::Write, so repeats are counted now, at the time of handing back, and a hold on
// the calling thread would catch the lines again.
void LogHold::Write(const std::vector<LogLine>& lines) {
    for (const LogLine& line : lines)
        Log::Write(line.level, line.text);
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    if (held) {
        held->push_back({level, std::string(text)});
        return;
    }
    LogState& s = State();
    if (s.toStderr || s.file) {
        const double now = NowSeconds();
        // Stays valid through the loop, which neither adds nor removes entries; the list changes
        // below only when no match was found.
        RecentLine* same = nullptr;
        for (RecentLine& line : s.recent) {
            // Every remembered line is checked, not just the matching one, so any later line can
            // bring out an expired count. Written at 0 s and repeated at 10 and 20 s, a line gets
            // "repeated 2 times" on the first Write from 60 s on. If that Write brings the same
            // line, it falls into the window just restarted and is counted as its first repeat.
            if (line.repeats > 0 && now - line.writtenAt >= RepeatWindowSeconds) {
                s.Summarize(line); // a minute of repeats is up
                line.writtenAt = now;
            }
            if (line.level == level && line.text == text)
                same = &line;
        }
        if (same && now - same->writtenAt < RepeatWindowSeconds) {
            ++same->repeats;
        } else {
            if (same) {
                same->writtenAt = now;
            } else {
                if (s.recent.size() >= kRecentLines) {
                    auto oldest = std::min_element(s.recent.begin(), s.recent.end(),
                                                   [](const RecentLine& a, const RecentLine& b) {
                                                       return a.writtenAt < b.writtenAt;
                                                   });
                    // The count must be written before the entry goes, or those repeats would be
                    // lost.
                    s.Summarize(*oldest);
                    s.recent.erase(oldest);
                }
                s.recent.push_back(RecentLine{level, std::string(text), now, 0});
            }
            s.Emit(level, text);
        }
    }
    if (!s.sinks.empty()) {
        LogLine line{level, std::string(text)};
        // Copy: a sink may remove itself while being called.
        auto sinks = s.sinks;
        for (auto& [id, sink] : sinks)
            sink(line);
    }
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    // Comes before the close so that pending counts land in the old file, where their lines were
    // written.
    s.FlushRepeats();
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    s.path = path;
    if (path.empty())
        return true;
    std::error_code ec;
    // A failure here is not checked: if the folder is missing, opening the file fails and that is
    // reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!s.Open()) {
        Error("cannot open log file " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

void Log::SetFileLimit(size_t bytes) {
    State().fileLimit = bytes;
}

void Log::SetStderrEnabled(bool enabled) {
    State().toStderr = enabled;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextSinkId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& p) { return p.first == id; });
}

LogCapture::LogCapture() {
    // The sink keeps a pointer to this object, which is why a capture cannot be copied and must
    // remove its sink on destruction.
    sinkId = Log::AddSink([this](const LogLine& line) { lines.push_back(line); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
}

bool LogCapture::Contains(std::string_view fragment, LogLevel level) const {
    for (const LogLine& l : lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

// Repeats count one by one, since sinks also get the lines that are not written out.
size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (const LogLine& l : lines)
        n += l.level == level;
    return n;
}

} // namespace plat
