// Command-line options of the game binary.
#pragma once

#include "platform/time/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ghostline {

struct GameOptions {
    bool headless = false;
    bool help = false;
    int64_t frames = -1;
    std::string dataDir;
    std::string contentDir;
    bool gallery = false;
    std::string screenshotPath;
    std::string camera; // stands in as the camera; "" uses the capture device
    std::optional<plat::DateTime> clockStart;
    double timeScale = 1;
};

// Parses argv; on a bad argument answers empty and sets `error` to what was wrong.
std::optional<GameOptions> ParseGameOptions(const std::vector<std::string>& args,
                                            std::string& error);
const char* GameUsage();

} // namespace ghostline
