// The MainUI scene of the game's own content with the phone screen and the first-run pages on
// a canvas, on the manual clock, standing at a fixed position. Headless unless given a window.
#pragma once

#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "phone/MainUIView.h"
#include "phone/firstrun/FirstRunPages.h"
#include "platform/engine/Engine.h"
#include "platform/time/Clock.h"

#include <functional>
#include <memory>
#include <string>

namespace plat {
class Window;
}

namespace ghostline::testing {

class FirstRunHarness {
public:
    static constexpr double kFrame = 0.1;

    explicit FirstRunHarness(MainUIOptions options, plat::Window* window = nullptr);
    ~FirstRunHarness();

    // A new process on the same data folder, with these options.
    void Restart(MainUIOptions options);
    // Frames of kFrame for `seconds`, the manual clock moving along.
    void Run(double seconds);
    // Frames until `done` holds, at most 20 s of real time: a video's pictures come from the
    // decoder's thread, which a headless frame loop outruns.
    void RunUntil(const std::function<bool()>& done);
    // The scene is built; the first frame has not run (hooks can be wrapped here).
    void Stop();

    // Whether the first-run element of that name is shown.
    static bool Shows(const char* element);
    // The text of the message window showing, "" when none; and its confirm button.
    std::string ShownMessage() const;
    void CloseMessage();
    // The translation of a message key under "WarningAndErrors/".
    static std::string Message(const std::string& key);

    plat::Engine& Engine() { return *engine; }
    MainUI& Ui() { return *ui; }
    MainUIView& View() { return *view; }
    FirstRunView& Pages() { return *pages; }
    plat::ui::Canvas& Canvas() { return *canvas; }
    const std::string& Dir() const { return dir; }

private:
    std::string dir;
    plat::Window* window;
    std::shared_ptr<plat::ManualClock> clock;
    plat::ScopedClock scoped;
    GameContent content;
    std::unique_ptr<plat::Engine> engine;
    std::unique_ptr<MainUI> ui;
    plat::ui::Canvas* canvas = nullptr;
    std::unique_ptr<MainUIView> view;
    std::unique_ptr<FirstRunView> pages;
};

} // namespace ghostline::testing
