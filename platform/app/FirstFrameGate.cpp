/*
 * Holds threads on a condition variable until the gate opens or their time runs out. The one
 * shared state starts open, so only a call to Arm makes later waits block.
 */
#include "platform/app/FirstFrameGate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat::FirstFrameGate {

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable opened;
    bool closed = false;
    bool armed = false;
};

State& S() {
    static State state;
    return state;
}

} // namespace

void Arm() {
    std::lock_guard lock(S().mutex);
    S().closed = true;
    S().armed = true;
}

void Open() {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        // armed stays set, so Armed still answers true after the gate has opened.
        s.closed = false;
    }
    s.opened.notify_all();
}

bool Wait(double maxSeconds) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    // The condition is checked before sleeping and after each wake-up, so an earlier Open is not
    // missed and a spurious wake-up does not end the wait.
    return s.opened.wait_for(lock, std::chrono::duration<double>(maxSeconds),
                             [&s] { return !s.closed; });
}

void Disarm() {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        s.closed = false;
        s.armed = false;
    }
    s.opened.notify_all();
}

bool Armed() {
    std::lock_guard lock(S().mutex);
    return S().armed;
}

} // namespace plat::FirstFrameGate
