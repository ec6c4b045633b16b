// One video of the memories page: its cover, its file among the content's media, the condition
// that unlocks it and its title's term key under "ZAVForum/".
#pragma once

#include <functional>
#include <string>

namespace ghostline {

struct MemoryVideoData {
    std::string imgName;  // cover picture, under the content's pictures/memories
    std::string fileName; // video file, under the content's media
    // The unlocking condition; none means always unlocked.
    std::function<bool()> checker;
    std::string videoNameKey;

    bool Unlocked() const { return !checker || checker(); }
};

} // namespace ghostline
