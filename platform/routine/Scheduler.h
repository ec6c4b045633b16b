// The routine scheduler: runs routines once a frame, each until its next wait.
//
// Rules:
// - A started routine runs at once up to its first wait; a wait always resumes in a later
//   frame than the one it began in, so no routine can spin within a frame.
// - A routine started under an owner is cancelled when the owner is disabled or destroyed.
// - A tag names at most one running routine: Replace stops the running one and starts the
//   new one, DropIfRunning keeps the running one and discards the new one.
// - Cancelling destroys the routine's frames; none of its code runs afterwards.
#pragma once

#include "platform/routine/Routine.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

class Scheduler;

enum class TagRule { Replace, DropIfRunning };

struct RoutineTask {
    uint64_t id = 0;
    Scheduler* scheduler = nullptr;
    const void* owner = nullptr;
    std::string tag;
    Routine::Handle top;
    std::coroutine_handle<> current; // innermost frame to resume
    WaitKind wait = WaitKind::None;
    uint64_t waitFrame = 0;  // frame in which the wait began
    uint64_t untilFrame = 0; // Frames: resume at this frame
    double untilTime = 0;    // Scaled/RealSeconds: resume at this time
    uint64_t waitOn = 0;     // Routine: id of the awaited routine
    std::function<bool()> predicate;
    bool finished = false;
    bool running = false; // inside resume(): its frame must not be destroyed yet
};

// A reference to one started routine. Empty when the start was dropped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(Scheduler* s, std::weak_ptr<bool> alive, uint64_t id)
        : scheduler(s), alive(std::move(alive)), id(id) {}

    bool IsRunning() const;
    void Stop() const;
    uint64_t Id() const { return id; }
    Scheduler* Owner() const { return alive.expired() ? nullptr : scheduler; }
    explicit operator bool() const { return id != 0; }

private:
    Scheduler* scheduler = nullptr;
    std::weak_ptr<bool> alive;
    uint64_t id = 0;
};

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle Start(const void* owner, Routine routine);
    RoutineHandle Start(const void* owner, std::string_view tag, TagRule rule, Routine routine);

    bool IsRunning(uint64_t id) const;
    bool IsTagRunning(std::string_view tag) const;
    void Stop(uint64_t id);
    void StopTag(std::string_view tag);
    void StopOwner(const void* owner);
    void StopAll();
    size_t RunningCount() const;

    // Advances to a new frame with the given clocks and resumes every routine whose wait ended.
    void Tick(uint64_t frame, double scaledTime, double realTime);

    uint64_t Frame() const { return frame; }
    double ScaledTime() const { return scaledTime; }
    double RealTime() const { return realTime; }

private:
    friend struct Routine::promise_type;
    void Resume(RoutineTask& task);
    void Finish(RoutineTask& task);
    void Collect();

    std::unordered_map<uint64_t, std::unique_ptr<RoutineTask>> tasks;
    // Start order, so routines resume in the order they started. A task leaves the map only in
    // Collect, outside a tick, so the pointers hold while a tick walks them.
    std::vector<RoutineTask*> order;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    uint64_t nextId = 1;
    uint64_t frame = 0;
    double scaledTime = 0;
    double realTime = 0;
    bool ticking = false;
    bool anyFinished = false; // a task finished since the last Collect
};

} // namespace plat
