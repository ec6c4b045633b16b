// The base of every sequencer command, built-in or registered by the game.
//
// Lifecycle of one instance (it lives within one run of one sequence):
//   Start(params)   once, when its start time or start message has come
//   Update(dt)      every frame after the one it started in, until it ends
//   OnMessage(name) for every sequencer message delivered while it runs
//   OnStop()        only when the sequence is stopped while it still runs; no call follows
// A command ends itself with End() (from any of these, or later from a callback); after that
// it gets no more calls. A command that never calls End() keeps its sequence running until
// the sequence is stopped.
#pragma once

#include "platform/dialogue/sequencer/SequenceParser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Sequencer;

// Positional parameters with lenient readers: a missing, empty or unreadable parameter gives
// the caller's default.
class SequencerParams {
public:
    SequencerParams() = default;
    explicit SequencerParams(std::vector<std::string> values) : values(std::move(values)) {}

    size_t Count() const { return values.size(); }
    // Present and not empty.
    bool Has(size_t index) const { return index < values.size() && !values[index].empty(); }
    const std::vector<std::string>& All() const { return values; }

    std::string GetString(size_t index, std::string_view fallback = {}) const;
    double GetDouble(size_t index, double fallback) const;
    int GetInt(size_t index, int fallback) const;
    // "true"/"false" in any letter case, also "1"/"0".
    bool GetBool(size_t index, bool fallback) const;

private:
    std::vector<std::string> values;
};

class SequencerCommand {
public:
    SequencerCommand();
    virtual ~SequencerCommand();
    SequencerCommand(const SequencerCommand&) = delete;
    SequencerCommand& operator=(const SequencerCommand&) = delete;

    virtual void Start(const SequencerParams& /*params*/) {}
    virtual void Update(double /*deltaTime*/) {}
    virtual void OnMessage(std::string_view /*message*/) {}
    virtual void OnStop() {}

    bool IsEnded() const { return ended; }
    // The command's name as written in the sequence, and the sequence's context (for logs).
    const std::string& Name() const { return name; }
    const std::string& Context() const { return context; }
    // Where the command stands in the sequence text.
    const SourcePos& Position() const { return position; }

protected:
    // Ends this command; the sequence goes on (and ends when nothing else runs).
    void End();
    // Sends a sequencer message to every running sequence (delivered after the current step,
    // so commands started in the same step still receive it).
    void SendSequencerMessage(std::string_view message);
    // Asks the conversation runner to continue now (what the built-in Continue() does).
    void RequestContinue();
    // Unscaled seconds of the current frame, for commands that wait in real time.
    double UnscaledDeltaTime() const;
    // Expires when this command is destroyed: callbacks the command hands to other code can
    // hold it and check it before touching the command.
    std::weak_ptr<const bool> LifetimeToken() const { return lifetime; }
    // Log lines that name the sequence's context, the position and the command:
    // "sequence of conversation 3 entry 7: line 1, column 1: Delay: <text>".
    void LogWarning(std::string_view text) const;
    void LogError(std::string_view text) const;

private:
    friend class Sequencer;
    Sequencer* sequencer = nullptr;
    uint64_t sequenceId = 0;
    std::string name;
    std::string context;
    SourcePos position;
    bool ended = false;
    bool stopped = false;
    std::shared_ptr<const bool> lifetime = std::make_shared<const bool>(true);
};

} // namespace plat
