// The one source of "now". The real clock reads the system's local time; the manual clock is
// set and advanced by tests and by the story simulator. Nothing else reads system time.
#pragma once

#include "platform/time/DateTime.h"

#include <memory>

namespace plat {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;

    // The process-wide clock; the real clock unless Install replaced it.
    static Clock& Current();
    // Replaces the process-wide clock (nullptr restores the real clock).
    static void Install(std::shared_ptr<Clock> clock);
};

class RealClock final : public Clock {
public:
    DateTime Now() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime start = DateTime::FromFields(2026, 12, 24, 20, 0, 0))
        : now(start) {}
    DateTime Now() const override { return now; }
    void Set(DateTime t) { now = t; }
    void Advance(double seconds) { now = now.AddSeconds(seconds); }

private:
    DateTime now;
};

// Real time from a chosen start, running `scale` times faster: lets a person watch hours of
// story in minutes (`--clock ... --time-scale 60`).
class RunningClock final : public Clock {
public:
    RunningClock(DateTime start, double scale);
    DateTime Now() const override;

private:
    DateTime start;
    double scale;
    double startSeconds;
};

// Installs a clock for a scope and restores the previous one (tests).
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<Clock> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<Clock> previous;
};

// Seconds since an arbitrary start that never jumps; the frame loop's real-time source.
double MonotonicSeconds();

} // namespace plat
