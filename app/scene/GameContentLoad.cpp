/*
 * Runs the content load on its own thread and hands over the result after a join.
 */
#include "app/scene/GameContentLoad.h"

#include <utility>

namespace ghostline {

// The thread member is declared last, so content and lines exist before the worker writes them.
GameContentLoad::GameContentLoad(std::string folder)
    : worker([this, folder = std::move(folder)] {
          plat::LogHold hold;
          content = GameContent::Load(folder);
          lines = hold.Take();
      }) {}

GameContentLoad::~GameContentLoad() {
    if (worker.joinable())
        worker.join();
}

GameContent GameContentLoad::Take() {
    if (worker.joinable())
        worker.join();
    plat::LogHold::Write(lines);
    lines.clear();
    return std::move(content);
}

} // namespace ghostline
