// The dialogue package's sequencer: runs the sequences of dialogue entries, frame by frame.
//
//     plat::Sequencer seq;
//     seq.RegisterCommand("PlayVideo", [] { return std::make_unique<PlayVideoCommand>(); });
//     auto h = seq.Play("Delay(2); SendMessage(Done)@1", "conversation 3 entry 7",
//                       [](const plat::SequenceEnd& end) { ... });
//     each frame: seq.Update(frameTime.deltaTime, frameTime.unscaledDeltaTime);
//     from code:  seq.SendMessage("MsgSeen");
//
// A plain object, updated by its owner (SequencerComponent does it from the engine's frame).
// Time is what the owner passes to Update, so tests step it frame by frame.
//
// Rules:
// - A sequence ends when every command in it has ended; a command waiting for a message that
//   never comes keeps it running until Stop. An empty sequence ends at once.
// - Ends and continue requests are queued and delivered at the end of the next Update,
//   SendMessage, Stop or StopAll called from outside the sequencer, never inside a command's
//   End(). A sequence's end (unless it was stopped) and its continue requests are not
//   reported in the frame it was played in: never inside Play, and a runner that plays the
//   next line from the end callback shows at most one line with an empty sequence per frame
//   (an empty sequence is reported ended by the next Update).
//   Callbacks may call Play, Stop and SendMessage again. Command objects are destroyed only
//   at the start of an Update, after their sequence's end has been reported, so no command
//   is destroyed while its own code runs.
// - A command starts immediately, at '@seconds' of the sequence's game time, or when its
//   '@Message(Name)' arrives; it gets its first Update in the frame after its start.
// - Messages go to every running sequence: to running commands waiting for them and to
//   commands waiting to start on them. A message is not kept: one sent before a command waits
//   for it is not seen by that command. Messages sent while the sequencer is at work (from a
//   command's Start or Update, or from code those call) are delivered once that step is done.
// - An unknown command or a malformed part of the text logs an error naming the context and
//   the position, is skipped, and the rest of the sequence runs.
#pragma once

#include "platform/dialogue/sequencer/SequenceParser.h"
#include "platform/dialogue/sequencer/SequencerCommand.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Names one run of one sequence. Zero is no sequence.
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

enum class SequenceEndReason {
    Finished, // every command ended
    Stopped,  // Stop or StopAll cancelled it
};

struct SequenceEnd {
    SequenceHandle handle;
    std::string context;
    SequenceEndReason reason = SequenceEndReason::Finished;
};

class Sequencer {
public:
    using CommandFactory = std::function<std::unique_ptr<SequencerCommand>()>;
    using EndCallback = std::function<void(const SequenceEnd&)>;
    using ContinueCallback = std::function<void(SequenceHandle, const std::string& context)>;

    Sequencer();
    // Destroys running commands without OnStop (their world may already be gone).
    ~Sequencer();
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    // --- commands ---
    // Registers a command by name (case-sensitive); a later registration of the same name,
    // built-in or not, replaces the earlier one.
    void RegisterCommand(const std::string& name, CommandFactory factory);
    void UnregisterCommand(const std::string& name);
    bool HasCommand(std::string_view name) const;

    // --- sequences ---
    // Parses and starts a sequence. `context` names where it comes from in log lines
    // ("conversation 3 entry 7"). Always returns a handle, even when nothing could run.
    SequenceHandle Play(std::string_view sequenceText, std::string_view context,
                        EndCallback onEnd = {});
    // Starts already parsed commands (a caller may cache parse results).
    SequenceHandle Play(const std::vector<SequenceCommand>& commands, std::string_view context,
                        EndCallback onEnd = {});
    // Running commands get OnStop; commands not yet started are dropped. The end is reported
    // with reason Stopped. Stopping an ended or unknown handle does nothing.
    void Stop(SequenceHandle handle);
    void StopAll();
    // True from Play until its end has been reported.
    bool IsPlaying(SequenceHandle handle) const;
    size_t PlayingCount() const;

    // --- messages ---
    void SendMessage(std::string_view message);

    // --- frame ---
    void Update(double deltaTime, double unscaledDeltaTime);
    void Update(double deltaTime) { Update(deltaTime, deltaTime); }

    // --- events (listeners return an id for RemoveListener) ---
    int AddEndListener(EndCallback callback);
    // Continue() in a sequence, or RequestContinue() in a command.
    int AddContinueListener(ContinueCallback callback);
    void RemoveListener(int id);

private:
    friend class SequencerCommand;
    struct Slot;
    struct Run;

    // A step of work. The outermost one delivers queued messages at its end and, when it
    // may call out, the queued ends and continue requests.
    struct Dispatch {
        Dispatch(Sequencer& s, bool mayCallOut) : s(s), mayCallOut(mayCallOut) { ++s.depth; }
        ~Dispatch() { s.EndDispatch(mayCallOut); }
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;
        Sequencer& s;
        bool mayCallOut;
    };
    struct Notice {
        bool isContinue = false;
        SequenceEnd end;
        uint64_t notBeforeFrame = 0; // not reported in the frame its sequence was played in
    };
    bool TakeDeliverable(Notice& out);

    Run* FindRun(uint64_t id) const;
    void StartSlot(Run& run, Slot& slot);
    void CommandEnded(uint64_t sequenceId);
    void CheckFinished(Run& run);
    void StopRun(Run& run);
    void QueueMessage(std::string message);
    void QueueContinue(uint64_t sequenceId);
    void DeliverMessages();
    void DeliverOne(const std::string& message);
    void EndDispatch(bool mayCallOut);
    void Flush();
    void Collect();

    std::map<std::string, CommandFactory, std::less<>> factories;
    std::vector<std::unique_ptr<Run>> runs; // in Play order
    std::deque<std::string> messages;
    std::deque<Notice> notices;
    std::vector<std::pair<int, EndCallback>> endListeners;
    std::vector<std::pair<int, ContinueCallback>> continueListeners;
    uint64_t nextSequenceId = 1;
    uint64_t frame = 0;
    double unscaledDelta = 0;
    int nextListenerId = 1;
    int depth = 0;
    bool flushing = false;
};

} // namespace plat
