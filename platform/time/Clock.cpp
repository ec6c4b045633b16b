/*
 * Keeps one process-wide clock in a shared slot and answers "now" through it. Install swaps the
 * slot's content, ScopedClock does so for a scope, and callers reach it through Current.
 */
#include "platform/time/Clock.h"

#include <ctime>

namespace plat {

namespace {

std::shared_ptr<Clock>& Slot() {
    static std::shared_ptr<Clock> slot = std::make_shared<RealClock>();
    return slot;
}

} // namespace

Clock& Clock::Current() {
    return *Slot();
}

void Clock::Install(std::shared_ptr<Clock> clock) {
    // An empty pointer becomes a fresh RealClock, so the slot is never empty and Current can
    // dereference it unchecked.
    Slot() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

DateTime RealClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return DateTime::FromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, local.tm_sec, int(ts.tv_nsec / 1000));
}

// A negative scale becomes 0, which freezes the clock at its start.
RunningClock::RunningClock(DateTime start, double scale)
    : start(start), scale(scale < 0 ? 0 : scale), startSeconds(MonotonicSeconds()) {}

DateTime RunningClock::Now() const {
    return start.AddSeconds((MonotonicSeconds() - startSeconds) * scale);
}

// The old clock is copied before Install replaces it, which keeps it alive.
ScopedClock::ScopedClock(std::shared_ptr<Clock> clock) : previous(Slot()) {
    Clock::Install(std::move(clock));
}

ScopedClock::~ScopedClock() {
    Clock::Install(previous);
}

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace plat
