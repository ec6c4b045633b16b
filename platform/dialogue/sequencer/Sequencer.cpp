/*
 * Plays sequences of commands: Play builds one run per sequence with a slot per command, and
 * Update, messages and stops then move the slots along. These entry points work inside a Dispatch,
 * which counts nesting in depth. Messages and notices (ends and continue requests) are queued
 * meanwhile; the outermost Dispatch delivers the messages as it closes and then, if it may call
 * out, the notices. While the sequencer lives, runs are appended at many points but erased only by
 * Collect at the start of an Update, so loops can hold indexes and Run references while commands
 * call back in.
 */
#include "platform/dialogue/sequencer/Sequencer.h"

#include "platform/core/Log.h"
#include "platform/dialogue/sequencer/SequencerBuiltins.h"

#include <algorithm>

namespace plat {

namespace {

// Slack for times summed frame by frame: 90 frames of 1/60 s must reach 1.5 s.
constexpr double kTimeSlack = 1e-9;
// Commands that answer every message with another would never let a step end.
constexpr size_t kMaxMessagesPerStep = 10000;

// An empty context gives "sequence"; "conversation 3 entry 7" gives "sequence of conversation 3
// entry 7".
std::string Where(std::string_view context) {
    return context.empty() ? std::string("sequence") : "sequence of " + std::string(context);
}

} // namespace

struct Sequencer::Slot {
    SequenceCommand parsed;
    std::unique_ptr<SequencerCommand> command;
    bool started = false;
    // Frame in which Start ran; while it equals the current frame, Update passes the command over.
    uint64_t startFrame = 0;

    // Ended means the command finished by itself, stopped that its sequence was cancelled; after
    // either it gets no further Update or OnMessage.
    bool Running() const { return started && !command->ended && !command->stopped; }
};

struct Sequencer::Run {
    uint64_t id = 0;
    uint64_t playFrame = 0;
    std::string context;
    // Game time summed from the deltaTime of each Update since Play; '@seconds' starts are
    // compared with it.
    double time = 0;
    std::vector<Slot> slots; // fixed after Play, so indexes and references stay valid
    EndCallback onEnd;
    bool done = false;     // finished or stopped; its end is queued
    bool stopped = false;  // ended by Stop
    bool reported = false; // its end has been delivered
};

Sequencer::Sequencer() {
    RegisterBuiltinSequencerCommands(*this);
}

Sequencer::~Sequencer() {
    // A command's destructor must not reach back into a half-destroyed sequencer.
    for (auto& run : runs)
        for (Slot& slot : run->slots)
            slot.command->sequencer = nullptr;
    runs.clear();
}

void Sequencer::RegisterCommand(const std::string& name, CommandFactory factory) {
    if (!factory) {
        Log::Error("sequencer command '" + name + "' registered without a factory; ignored");
        return;
    }
    // Factories are called only in Play, so replacing or removing one leaves commands already made
    // untouched.
    factories[name] = std::move(factory);
}

void Sequencer::UnregisterCommand(const std::string& name) {
    factories.erase(name);
}

bool Sequencer::HasCommand(std::string_view name) const {
    return factories.find(name) != factories.end();
}

SequenceHandle Sequencer::Play(std::string_view sequenceText, std::string_view context,
                               EndCallback onEnd) {
    SequenceParseResult parsed = SequenceParser::Parse(sequenceText);
    for (const SequenceError& error : parsed.errors)
        Log::Error(Where(context) + ": " + error.ToString() + "; skipped");
    return Play(parsed.commands, context, std::move(onEnd));
}

SequenceHandle Sequencer::Play(const std::vector<SequenceCommand>& commands,
                               std::string_view context, EndCallback onEnd) {
    // Not allowed to call out: messages sent by a Start are delivered before an outermost Play
    // returns, but ends and continue requests wait for a later step.
    Dispatch step(*this, false);
    auto owned = std::make_unique<Run>();
    Run& run = *owned;
    run.id = nextSequenceId++;
    run.playFrame = frame;
    run.context = std::string(context);
    run.onEnd = std::move(onEnd);
    run.slots.reserve(commands.size());
    for (const SequenceCommand& parsed : commands) {
        auto found = factories.find(parsed.name);
        if (found == factories.end()) {
            Log::Error(Where(context) + ": " + parsed.pos.ToString() + ": unknown command '" +
                       parsed.name + "'; skipped");
            continue;
        }
        std::unique_ptr<SequencerCommand> command = found->second();
        if (!command) {
            Log::Error(Where(context) + ": " + parsed.pos.ToString() + ": command '" + parsed.name +
                       "' could not be made; skipped");
            continue;
        }
        // Filled in before Start, because End, messages, continue requests and log lines all read
        // these fields.
        command->sequencer = this;
        command->sequenceId = run.id;
        command->name = parsed.name;
        command->context = run.context;
        command->position = parsed.pos;
        run.slots.push_back(Slot{parsed, std::move(command)});
    }
    // Listed before any command starts, since a command that ends or requests a continue inside
    // Start is looked up by id. The Run is on the heap, so the reference survives growth of the
    // vector.
    runs.push_back(std::move(owned));

    for (Slot& slot : run.slots) {
        if (run.done)
            break;
        // '@0' starts here as well; later times wait for Update and '@Message' slots for
        // DeliverOne.
        bool now = slot.parsed.start == StartKind::Immediate ||
                   (slot.parsed.start == StartKind::AtTime && slot.parsed.startTime <= kTimeSlack);
        if (now)
            StartSlot(run, slot);
    }
    // Finishes a run without slots, for which no command will ever call End.
    CheckFinished(run);
    return SequenceHandle{run.id};
}

void Sequencer::Stop(SequenceHandle handle) {
    Dispatch step(*this, true);
    if (Run* run = FindRun(handle.id))
        StopRun(*run);
}

void Sequencer::StopAll() {
    Dispatch step(*this, true);
    // Counted beforehand, so a sequence played from an OnStop is not stopped along with the
    // others.
    size_t count = runs.size();
    for (size_t k = 0; k < count; ++k)
        StopRun(*runs[k]);
}

// A run that has finished but whose end is still queued counts as playing; a collected one is no
// longer found and gives false.
bool Sequencer::IsPlaying(SequenceHandle handle) const {
    Run* run = FindRun(handle.id);
    return run && !run->reported;
}

size_t Sequencer::PlayingCount() const {
    return size_t(
        std::count_if(runs.begin(), runs.end(), [](const auto& r) { return !r->reported; }));
}

void Sequencer::SendMessage(std::string_view message) {
    Dispatch step(*this, true);
    QueueMessage(std::string(message));
}

void Sequencer::Update(double deltaTime, double unscaledDeltaTime) {
    if (depth > 0) {
        Log::Error("Sequencer::Update called while the sequencer is at work; ignored");
        return;
    }
    // Must stay ahead of the frame's work, because the loops below keep references to runs.
    Collect();
    Dispatch step(*this, true);
    // Counts calls, not time: an Update with a deltaTime of 0 still lets notices held for the next
    // frame go out.
    ++frame;
    unscaledDelta = unscaledDeltaTime;
    size_t count = runs.size(); // sequences played during this frame wait for the next one
    for (size_t k = 0; k < count; ++k) {
        Run& run = *runs[k];
        if (run.done)
            continue;
        run.time += deltaTime;
        // Due commands start before any command is updated. With '@0.05' and steps of 0.02, the
        // time goes 0.02, 0.04, 0.06, so the start falls in the third Update.
        for (Slot& slot : run.slots) {
            if (run.done)
                break;
            if (!slot.started && slot.parsed.start == StartKind::AtTime &&
                slot.parsed.startTime <= run.time + kTimeSlack)
                StartSlot(run, slot);
        }
        for (Slot& slot : run.slots) {
            if (run.done)
                break;
            // A command started by the loop above has startFrame equal to frame and waits; one
            // started by a Play between two Updates has the older number and is updated now.
            if (slot.Running() && slot.startFrame < frame)
                slot.command->Update(deltaTime);
        }
        CheckFinished(run);
    }
}

int Sequencer::AddEndListener(EndCallback callback) {
    int id = nextListenerId++;
    endListeners.emplace_back(id, std::move(callback));
    return id;
}

int Sequencer::AddContinueListener(ContinueCallback callback) {
    int id = nextListenerId++;
    continueListeners.emplace_back(id, std::move(callback));
    return id;
}

// Both kinds of listener draw ids from one counter, so an id matches in at most one list. An
// unknown id removes nothing.
void Sequencer::RemoveListener(int id) {
    std::erase_if(endListeners, [id](const auto& l) { return l.first == id; });
    std::erase_if(continueListeners, [id](const auto& l) { return l.first == id; });
}

Sequencer::Run* Sequencer::FindRun(uint64_t id) const {
    for (const auto& run : runs)
        if (run->id == id)
            return run.get();
    return nullptr;
}

void Sequencer::StartSlot(Run& run, Slot& slot) {
    (void)run;
    // Set before Start, because a command may call End inside it and CheckFinished counts only
    // started slots as ended.
    slot.started = true;
    slot.startFrame = frame;
    slot.command->Start(SequencerParams(slot.parsed.params));
}

void Sequencer::CommandEnded(uint64_t sequenceId) {
    if (Run* run = FindRun(sequenceId))
        CheckFinished(*run);
}

// Finishes the run once every slot has started and ended; no slots also counts as finished. It is
// called after many steps, and the done check keeps the end from being queued twice.
void Sequencer::CheckFinished(Run& run) {
    if (run.done)
        return;
    for (const Slot& slot : run.slots)
        if (!slot.started || !slot.command->ended)
            return;
    run.done = true;
    // A sequence played in frame 7 that ends in the same frame is reported in frame 8 at the
    // earliest.
    notices.push_back(Notice{false,
                             {SequenceHandle{run.id}, run.context, SequenceEndReason::Finished},
                             run.playFrame + 1});
}

void Sequencer::StopRun(Run& run) {
    if (run.done)
        return;
    // Set before any OnStop runs, so a nested Stop returns at once and a loop in Update or
    // DeliverOne that is working on this run breaks off.
    run.done = true;
    run.stopped = true;
    // A continue request not yet delivered is stale once the conversation has moved on.
    std::erase_if(notices,
                  [&](const Notice& n) { return n.isContinue && n.end.handle.id == run.id; });
    // notBeforeFrame stays 0, so a stop can be reported even in the frame the sequence was played
    // in.
    notices.push_back(
        Notice{false, {SequenceHandle{run.id}, run.context, SequenceEndReason::Stopped}});
    for (Slot& slot : run.slots) {
        if (!slot.Running())
            continue;
        // Set before OnStop, which makes End, messages and continue requests from inside it do
        // nothing.
        slot.command->stopped = true;
        slot.command->OnStop();
    }
}

void Sequencer::QueueMessage(std::string message) {
    messages.push_back(std::move(message));
}

void Sequencer::QueueContinue(uint64_t sequenceId) {
    Run* run = FindRun(sequenceId);
    // A command must request the continue before it calls End: if it is the last one, End marks
    // the run done and a later request is dropped here.
    if (!run || run->done)
        return;
    notices.push_back(
        Notice{true, {SequenceHandle{run->id}, run->context, {}}, run->playFrame + 1});
}

void Sequencer::DeliverMessages() {
    size_t delivered = 0;
    while (!messages.empty()) {
        // Exactly 10000 messages are delivered in a step; if more are waiting, they are all
        // dropped.
        if (++delivered > kMaxMessagesPerStep) {
            Log::Error("sequencer messages keep answering each other; dropped " +
                       std::to_string(messages.size()) + " of them, the first '" +
                       messages.front() + "'");
            messages.clear();
            return;
        }
        std::string message = std::move(messages.front());
        messages.pop_front();
        DeliverOne(message);
    }
}

void Sequencer::DeliverOne(const std::string& message) {
    size_t count = runs.size();
    for (size_t k = 0; k < count; ++k) {
        Run& run = *runs[k];
        if (run.done)
            continue;
        // Commands running before this message see it; commands it starts do not.
        std::vector<Slot*> starting;
        for (Slot& slot : run.slots)
            if (!slot.started && slot.parsed.start == StartKind::OnMessage &&
                slot.parsed.startMessage == message)
                starting.push_back(&slot);
        for (Slot& slot : run.slots) {
            if (run.done)
                break;
            if (slot.Running())
                slot.command->OnMessage(message);
        }
        // An earlier command may have stopped the run, hence the check before each start.
        for (Slot* slot : starting) {
            if (run.done)
                break;
            if (!slot->started)
                StartSlot(run, *slot);
        }
        CheckFinished(run);
    }
}

void Sequencer::EndDispatch(bool mayCallOut) {
    // Runs while depth is still 1, so a message sent by a receiving command opens depth 2 and
    // joins the queue instead of being delivered recursively.
    if (depth == 1)
        DeliverMessages();
    --depth;
    // Only the outermost step's permission counts: a Stop made from a command's Start inside Play
    // leaves its notice queued.
    if (depth == 0 && mayCallOut)
        Flush();
}

void Sequencer::Flush() {
    // A callback that calls Stop or SendMessage gets here again; its notices are left to the loop
    // already running, so callbacks are not nested.
    if (flushing)
        return;
    flushing = true;
    Notice notice;
    while (TakeDeliverable(notice)) {
        Run* run = FindRun(notice.end.handle.id);
        if (notice.isContinue) {
            // Ids are copied first, so a listener added by a callback misses this notice and one
            // removed before its turn is skipped.
            std::vector<int> ids;
            for (const auto& l : continueListeners)
                ids.push_back(l.first);
            for (int id : ids) {
                auto it = std::find_if(continueListeners.begin(), continueListeners.end(),
                                       [id](const auto& l) { return l.first == id; });
                if (it != continueListeners.end()) {
                    ContinueCallback callback = it->second; // the list may change inside
                    callback(notice.end.handle, notice.end.context);
                }
            }
            continue;
        }
        EndCallback own;
        if (run) {
            // Set before the callbacks, which therefore see IsPlaying return false for this
            // sequence.
            run->reported = true;
            // Moved out of the run because the callback may call Update, which collects this run
            // while the callback is still executing.
            own = std::move(run->onEnd);
        }
        if (own)
            own(notice.end);
        std::vector<int> ids;
        for (const auto& l : endListeners)
            ids.push_back(l.first);
        for (int id : ids) {
            auto it = std::find_if(endListeners.begin(), endListeners.end(),
                                   [id](const auto& l) { return l.first == id; });
            if (it != endListeners.end()) {
                EndCallback callback = it->second;
                callback(notice.end);
            }
        }
    }
    flushing = false;
}

bool Sequencer::TakeDeliverable(Notice& out) {
    for (auto it = notices.begin(); it != notices.end(); ++it) {
        // Notices held for a later frame are passed over, not waited for; the rest keep their
        // queue order.
        if (it->notBeforeFrame <= frame) {
            out = std::move(*it);
            notices.erase(it);
            return true;
        }
    }
    return false;
}

void Sequencer::Collect() {
    std::erase_if(runs, [](const auto& run) { return run->reported; });
}

} // namespace plat
