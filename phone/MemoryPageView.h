// The memories page and the full-page video panel, built on a canvas and connected to the
// page controller: a grid of covers (picture, lock, title) and, above everything, the panel
// with its backdrop button, the turned-or-not picture and two subtitle lines.
#pragma once

#include <memory>

namespace plat {
class VideoPlayer;
}
namespace plat::ui {
class Canvas;
class Node;
class Text;
class UIElement;
} // namespace plat::ui

namespace ghostline {

class MemoryPageCtrler;

struct MemoryPageView {
    plat::ui::Node* page = nullptr;   // the covers' page
    plat::ui::Node* covers = nullptr; // videoUIRoot
    plat::ui::Node* panel = nullptr;  // the video panel
    plat::ui::UIElement* panelElement = nullptr;
    plat::ui::Text* subtitleLine = nullptr;
    plat::ui::Text* subtitleLine2 = nullptr;
};

// Fills the controller's scene values (the cover template, covers root, panel, backdrop,
// image, sizing controller; the player on the canvas's object when it has none). The page is
// built under `parent`, the panel over the whole canvas.
MemoryPageView BuildMemoryPage(plat::ui::Canvas& canvas, plat::ui::Node& parent,
                               MemoryPageCtrler& memories);

} // namespace ghostline
