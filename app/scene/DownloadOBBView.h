// The download screen of the expansion file, in the phone's look: its own canvas over the
// phone (below the native pages), with the status text, the folder field, the progress bar
// with speed and time left, and the three buttons of the gate.
#pragma once

namespace plat {
class Engine;
}
namespace plat::ui {
class UIButton;
}

namespace ghostline {

class DownloadOBB;

struct DownloadOBBView {
    plat::ui::UIButton* downloadButton = nullptr;
    plat::ui::UIButton* sdCardButton = nullptr;
    plat::ui::UIButton* goOnButton = nullptr; // on without the file
};

// Builds the screen on a new object, hidden, and gives `obb` its widgets and canvasGO.
DownloadOBBView BuildDownloadOBBView(plat::Engine& engine, DownloadOBB& obb);

} // namespace ghostline
