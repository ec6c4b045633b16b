// The command line of `ghostline-story simulate`.
#pragma once

#include "platform/time/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ghostline::story {

struct SimulateOptions {
    std::string contentDir; // empty: the game's built-in content
    plat::DateTime start = plat::DateTime::FromFields(2026, 12, 24, 20, 0, 0);
    double durationSeconds = 86400;
    std::string dataDir;           // empty: a fresh temporary folder, removed at the end
    double readAfterSeconds = 300; // the player opens a chat this long after its first unread
    double staySeconds = 30;       // and leaves it once nothing has happened there for this long
    std::string choices = "first";
    uint64_t seed = 1;       // the forum's random comment trickle
    std::string language;    // a language code or name; empty: the content's default
    bool fastForward = true; // false: every frame is stepped (to check the fast-forward)
    bool help = false;
};

// Parses the arguments after "simulate"; empty and `error` set on a bad argument.
std::optional<SimulateOptions> ParseSimulateArgs(const std::vector<std::string>& args,
                                                 std::string& error);
const char* StoryUsage();

} // namespace ghostline::story
