// The story simulator: plays the game headless on the manual clock and writes what happens
// as a transcript, one line per event.
//
// The simulated player opens a chat some time after its first unread message, answers reply
// menus by a policy, and closes the chat once nothing has happened there for a while, so that
// later messages arrive as unread again. Between events the clock is fast-forwarded: frames
// are a fixed 1/64 s while anything needs them, and while nothing is open and only the
// dialogue store's update loop waits, the frames of its 3-second wait are replaced by one long
// frame that ends where the fixed frames would have reached the same moment. Passes therefore
// run at the very times a fixed-frame run would give them.
#pragma once

#include "tools/story/sim/SimulateOptions.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ghostline::story {

// What the simulated player did, at the story second it did it (on the frame grid).
struct PlayerAction {
    enum class Kind { OpenChat, ChooseReply, LeaveChat } kind;
    double at = 0;
    int conversationID = -1;
    size_t reply = 0; // ChooseReply: the reply's index in the menu
};

struct SimulationResult {
    // 0: played; 1: faulty content (at load, or errors logged while playing); 2: bad
    // arguments; 4: the data folder could not be made.
    int exitCode = 0;
    std::vector<std::string> transcript;
    std::vector<std::string> problems; // what made the exit status non-zero
    uint64_t frames = 0;
    // Story seconds since the start at which each update pass of the store ended.
    std::vector<double> passTimes;
    std::vector<PlayerAction> actions;
};

// Runs one simulation. Transcript lines also go to `live`, as they come, when given.
SimulationResult Simulate(const SimulateOptions& options, std::ostream* live = nullptr);

} // namespace ghostline::story
