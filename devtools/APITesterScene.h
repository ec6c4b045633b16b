// The developer scene of the service tester: one button per outside service, the status text
// and the picture preview, and a way back to the game.
#pragma once

#include <functional>

namespace plat {
class Engine;
}
namespace plat::ui {
class Canvas;
}

namespace ghostline {

class APITester;

// Builds the scene's objects and its page on the canvas; `back` returns to the game.
APITester& BuildAPITesterScene(plat::Engine& engine, plat::ui::Canvas& canvas,
                               std::function<void()> back);

} // namespace ghostline
