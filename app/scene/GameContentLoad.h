// The game's content loaded on a worker while the main thread opens the window (SDL's and the
// GL driver's set-up take far longer than the load). Nothing else may use the shared
// localization until Take: the load fills it. What the load logs is held and written by Take,
// on the main thread, in order.
#pragma once

#include "app/scene/GameContent.h"
#include "platform/core/Log.h"

#include <string>
#include <thread>
#include <vector>

namespace ghostline {

class GameContentLoad {
public:
    // Starts loading `folder` (GameContent::Load).
    explicit GameContentLoad(std::string folder);
    // Waits for a load not taken.
    ~GameContentLoad();
    GameContentLoad(const GameContentLoad&) = delete;
    GameContentLoad& operator=(const GameContentLoad&) = delete;

    // Waits for the load, writes its log lines and answers the content (once).
    GameContent Take();

private:
    GameContent content;
    std::vector<plat::LogLine> lines;
    std::thread worker;
};

} // namespace ghostline
