// Large made-up stories for measuring the game at scale: a content folder with any number of
// characters, entries per conversation and forum posts, shaped like the built-in story (timed
// conditions through the story's Lua functions, reply menus, several lines delivered at once,
// comment threads) so that the store, the pages and the simulator do their real work on it.
#pragma once

#include <cstdint>
#include <string>

namespace ghostline::storygen {

struct StoryShape {
    int characters = 20;
    int entries = 50; // per private conversation, the start entry not counted
    int posts = 0;
    int commentsPerPost = 20;
    // Seconds between one block of lines and the next (each block waits on overTimeSpan).
    int pace = 60;
    uint64_t seed = 1;
};

// Writes a whole content folder into `dir` (made if missing): dialogue/, characters.json and
// the localization, sounds and settings copied from `templateDir` (the built-in content).
// False with `error` set when a file cannot be written.
bool WriteStory(const StoryShape& shape, const std::string& dir, const std::string& templateDir,
                std::string& error);

} // namespace ghostline::storygen
