// The simulated player's surroundings: where the player stands (a fixed position or a
// recorded track), the game's own places and photo-analysis services, and the picture the
// player hands over whenever a photo task asks for one. Everything is put back as it was when
// the world ends.
#pragma once

#include "services/OfflineServices.h"
#include "tools/story/sim/SimulateOptions.h"

#include <functional>
#include <string>

namespace ghostline {
class FunctionsManager;
}

namespace ghostline::story {

class SimulatedWorld {
public:
    SimulatedWorld() = default;
    ~SimulatedWorld();
    SimulatedWorld(const SimulatedWorld&) = delete;
    SimulatedWorld& operator=(const SimulatedWorld&) = delete;

    // Before the scene is built. False, with `error`, for a position or track that cannot be
    // used or a photo that is no readable file.
    bool Install(const SimulateOptions& options, std::string& error);

    // After the scene is built: what the story functions do (variables written, messages
    // sent to waiting conversations, windows shown) goes to `report` too.
    static void ReportStoryFunctions(FunctionsManager& story,
                                     std::function<void(const std::string&)> report);
    // After the scene is built (its gallery, camera and pickers wait for a player): the
    // simulated player answers them, with the --photo picture (else `fallback`, when given)
    // or by cancelling.
    void AnswerNativeServices(const std::string& fallback = "");

private:
    OfflineServices services;
    bool installedLocation = false;
    std::string photo;   // absolute; empty without --photo
    std::string gallery; // absolute; empty without --gallery (then the photo)
};

} // namespace ghostline::story
