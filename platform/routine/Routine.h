// Routines: resumable functions on C++20 coroutines that wait for time, frames or each other.
//
//     plat::Routine Blink(Page& page) {
//         co_await plat::WaitForSeconds(0.5);   // scaled game time
//         co_await plat::WaitFrames(1);
//         co_await FadeOut(page);               // runs a child routine to its end
//     }
//
// A Routine does nothing until it is handed to the Scheduler (usually through
// Component::StartRoutine) or awaited by another routine. Destroying a suspended routine
// destroys its frame: none of its remaining code runs.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace plat {

struct RoutineTask; // the scheduler's record of one running routine

class Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation; // the awaiting parent, for a child routine

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return bool(handle); }
    Handle Release() { return std::exchange(handle, {}); }

    // Awaiting a routine runs it as a child of the awaiting one and resumes after it ends.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle)
            handle.destroy();
        handle = {};
    }
    Handle handle;
};

// --- Waits -------------------------------------------------------------------------------

enum class WaitKind { None, Frames, ScaledSeconds, RealSeconds, Routine, Until };

struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

// Waits `seconds` of scaled game time (stands still while the time scale is 0).
struct WaitForSeconds : WaitBase {
    explicit WaitForSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
    double seconds;
};

// Waits `seconds` of unscaled time.
struct WaitForSecondsRealtime : WaitBase {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
    double seconds;
};

// Waits `count` frames (at least one).
struct WaitFrames : WaitBase {
    explicit WaitFrames(int n = 1) : count(n < 1 ? 1 : n) {}
    void await_suspend(Routine::Handle h) const;
    int count;
};

// Waits until the predicate holds; tested once a frame.
struct WaitUntil : WaitBase {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Routine::Handle h);
    std::function<bool()> predicate;
};

class RoutineHandle;

// Waits until another running routine has ended or been stopped.
struct WaitRoutine {
    explicit WaitRoutine(const RoutineHandle& h);
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
    uint64_t id;
    class Scheduler* scheduler;
};

} // namespace plat
