// The developer tools on the phone's canvas: a small entry button in the top corner, the
// debug panel (one button per operation, plus a jump to any conversation and entry) and the
// log console (lines filtered by level, scrolled, cleared). Drawn over every page.
#pragma once

#include <memory>

namespace plat::ui {
class Canvas;
}

namespace ghostline {

class DebugMenuCtrler;
class LogConsole;

struct DevToolsView {
    struct Parts;
    std::unique_ptr<Parts> parts;

    DevToolsView();
    ~DevToolsView();
    DevToolsView(DevToolsView&&) noexcept;
    DevToolsView& operator=(DevToolsView&&) noexcept;

    // Refreshes the console's text when new lines came (once a frame at most).
    void Update();
};

// Builds the views on the canvas and connects them to the menu and the console, which must
// outlive the view. The menu's scene values are set here.
DevToolsView BuildDevToolsView(plat::ui::Canvas& canvas, DebugMenuCtrler& menu,
                               LogConsole& console);

} // namespace ghostline
