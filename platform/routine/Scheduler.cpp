/*
 * Drives coroutines through a task record that each top routine shares with the children it
 * awaits. An awaited wait writes its kind and end condition into that record and suspends; Tick
 * tests the condition in a later frame and resumes the innermost frame through `current`. Ending
 * happens in two steps: Finish marks the task and frees its frame, while Collect later drops the
 * record, so records outlive a tick that is still walking them.
 */
#include "platform/routine/Scheduler.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <exception>

namespace plat {

// --- Routine plumbing ----------------------------------------------------------------------

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        // A child ended: its parent goes on at once, in the same frame.
        if (p.task)
            p.task->current = p.continuation;
        return p.continuation;
    }
    // A top routine only marks its task here. The no-op handle returns control to Resume, which
    // then destroys the suspended frame.
    if (p.task)
        p.task->finished = true;
    return std::noop_coroutine();
}

// The exception stops here, and the coroutine goes on to its final suspend. A parent awaiting this
// routine therefore continues as if the child had ended normally.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

std::coroutine_handle<>
Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    // The child joins its parent's task, so its waits land in the same record and the next tick
    // resumes the child, not the parent. Returning its handle starts it at once.
    promise_type& child = handle.promise();
    child.continuation = parent;
    child.task = parent.promise().task;
    if (child.task)
        child.task->current = handle;
    return handle;
}

namespace {

// Frame times are sums of doubles; a wait of 3 s over 180 frames of 1/60 s must end on the
// 180th frame, not one later because of rounding.
constexpr double kTimeEpsilon = 1e-7;

// The routine must have been given to Start, or awaited by one that was; otherwise there is no
// task to refer to.
RoutineTask& TaskOf(Routine::Handle h) {
    return *h.promise().task;
}

void BeginWait(RoutineTask& t, WaitKind kind) {
    t.wait = kind;
    // Tick skips a task whose waitFrame is the current frame, so even a wait of 0 seconds lasts
    // until the next one.
    t.waitFrame = t.scheduler->Frame();
}

} // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineTask& t = TaskOf(h);
    BeginWait(t, WaitKind::ScaledSeconds);
    t.untilTime = t.scheduler->ScaledTime() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineTask& t = TaskOf(h);
    BeginWait(t, WaitKind::RealSeconds);
    t.untilTime = t.scheduler->RealTime() + seconds;
}

void WaitFrames::await_suspend(Routine::Handle h) const {
    RoutineTask& t = TaskOf(h);
    BeginWait(t, WaitKind::Frames);
    // A count of 1 awaited in frame 10 gives 11, the next frame.
    t.untilFrame = t.scheduler->Frame() + uint64_t(count);
}

void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineTask& t = TaskOf(h);
    BeginWait(t, WaitKind::Until);
    t.predicate = std::move(predicate);
}

WaitRoutine::WaitRoutine(const RoutineHandle& h) : id(h.Id()), scheduler(h.Owner()) {}

bool WaitRoutine::await_ready() const noexcept {
    // The handle of a dropped start has id 0, and its awaiter goes straight on without suspending.
    return id == 0 || !scheduler || !scheduler->IsRunning(id);
}

void WaitRoutine::await_suspend(Routine::Handle h) const {
    RoutineTask& t = TaskOf(h);
    BeginWait(t, WaitKind::Routine);
    t.waitOn = id;
}

// --- Handle --------------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const {
    Scheduler* s = Owner();
    return s && s->IsRunning(id);
}

void RoutineHandle::Stop() const {
    if (Scheduler* s = Owner())
        s->Stop(id);
}

// --- Scheduler -----------------------------------------------------------------------------

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    StopAll();
}

RoutineHandle Scheduler::Start(const void* owner, Routine routine) {
    return Start(owner, {}, TagRule::Replace, std::move(routine));
}

RoutineHandle Scheduler::Start(const void* owner, std::string_view tag, TagRule rule,
                               Routine routine) {
    if (!routine.Valid())
        return {};
    if (!tag.empty() && IsTagRunning(tag)) {
        if (rule == TagRule::DropIfRunning)
            return {}; // the new routine is destroyed unstarted with `routine`
        // The old routine's frame is destroyed before the new one runs its first code, unless the
        // old one is itself making this call; then its frame lives until it suspends.
        StopTag(tag);
    }
    auto task = std::make_unique<RoutineTask>();
    RoutineTask& t = *task;
    t.id = nextId++;
    t.scheduler = this;
    t.owner = owner;
    t.tag = std::string(tag);
    t.top = routine.Release();
    // Must be set before Resume, because the first wait looks its task up through the promise.
    t.top.promise().task = &t;
    t.current = t.top;
    uint64_t id = t.id;
    tasks.emplace(id, std::move(task));
    order.push_back(&t);
    Resume(t); // runs to its first wait, as a started routine should
    return RoutineHandle(this, alive, id);
}

bool Scheduler::IsRunning(uint64_t id) const {
    auto it = tasks.find(id);
    // A finished task may stay in the map until Collect, so being present is not enough.
    return it != tasks.end() && !it->second->finished;
}

bool Scheduler::IsTagRunning(std::string_view tag) const {
    for (const auto& [id, t] : tasks)
        if (!t->finished && t->tag == tag)
            return true;
    return false;
}

void Scheduler::Stop(uint64_t id) {
    auto it = tasks.find(id);
    if (it == tasks.end() || it->second->finished)
        return;
    Finish(*it->second);
}

void Scheduler::StopTag(std::string_view tag) {
    for (auto& [id, t] : tasks)
        if (!t->finished && t->tag == tag)
            Finish(*t);
}

void Scheduler::StopOwner(const void* owner) {
    // Null means no owner, so routines started without one are not stopped as a group.
    if (!owner)
        return;
    for (auto& [id, t] : tasks)
        if (!t->finished && t->owner == owner)
            Finish(*t);
}

void Scheduler::StopAll() {
    for (auto& [id, t] : tasks)
        if (!t->finished)
            Finish(*t);
    // During a tick the records must stay, since Tick is still walking `order`; it collects them
    // itself at the end.
    if (!ticking)
        Collect();
}

size_t Scheduler::RunningCount() const {
    size_t n = 0;
    for (const auto& [id, t] : tasks)
        n += !t->finished;
    return n;
}

// May run twice for one task: a routine that stops itself is only marked the first time, and
// Resume calls again once the frame has suspended.
void Scheduler::Finish(RoutineTask& t) {
    t.finished = true;
    anyFinished = true;
    t.predicate = nullptr;
    if (t.running)
        return; // stopped from its own code: the frame is freed when it next suspends
    // Destroying the top frame destroys the awaited children with it.
    if (t.top) {
        // Cleared before the destroy, so that code run by the frame's destructors finds no handle
        // to destroy a second time.
        Routine::Handle top = std::exchange(t.top, {});
        top.destroy();
    }
    t.current = {};
}

void Scheduler::Resume(RoutineTask& t) {
    // Reset first, because the resumed code records its next wait in these same fields.
    t.wait = WaitKind::None;
    t.predicate = nullptr;
    t.running = true;
    t.current.resume();
    t.running = false;
    // Also catches a routine that was stopped from its own code. For one that simply ended, this
    // call is what sets anyFinished, so that Collect will look for it.
    if (t.finished && t.top)
        Finish(t); // reached its end: free the frame
}

void Scheduler::Tick(uint64_t f, double scaled, double real) {
    frame = f;
    scaledTime = scaled;
    realTime = real;
    ticking = true;
    // Routines started during this pass are in `order` but began their waits in this frame,
    // so they are skipped by the waitFrame test below.
    for (size_t i = 0; i < order.size(); ++i) {
        // Looked up by index each time: a resumed routine may call Start, which appends to `order`
        // and can move its storage.
        RoutineTask& t = *order[i];
        if (t.finished || t.waitFrame >= frame)
            continue;
        bool ready = false;
        switch (t.wait) {
        case WaitKind::None:
            ready = true;
            break;
        case WaitKind::Frames:
            ready = frame >= t.untilFrame;
            break;
        case WaitKind::ScaledSeconds:
            ready = scaledTime + kTimeEpsilon >= t.untilTime;
            break;
        case WaitKind::RealSeconds:
            ready = realTime + kTimeEpsilon >= t.untilTime;
            break;
        case WaitKind::Routine:
            // If the awaited routine ended earlier in this same pass, the waiter goes on in this
            // frame; if it stands later in `order`, one frame later.
            ready = !IsRunning(t.waitOn);
            break;
        case WaitKind::Until:
            ready = !t.predicate || t.predicate();
            break;
        }
        // Checked again because the predicate may have stopped this very routine.
        if (ready && !t.finished)
            Resume(t);
    }
    ticking = false;
    Collect();
}

void Scheduler::Collect() {
    if (!anyFinished)
        return; // a frame in which no routine ended looks no task up again
    anyFinished = false;
    // Erasing the map entry deletes the task, so its pointer has to leave `order` in the same
    // step; the order of the remaining ones is kept.
    std::erase_if(order, [this](RoutineTask* t) {
        if (!t->finished)
            return false;
        tasks.erase(t->id);
        return true;
    });
}

} // namespace plat
