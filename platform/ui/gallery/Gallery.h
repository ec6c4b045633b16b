// The widget gallery: one scrolling page with every widget of the UI tree, in Chinese and
// English, for eyes and for screenshot tests.
//
//   BuildGallery(canvas)          builds the page on a canvas (headless or windowed)
//   RunGallery({frames, path})    opens a window, runs the page, optionally writes a PNG
#pragma once

#include "platform/ui/Canvas.h"

#include <string>

namespace plat::ui {

class Button;
class ScrollRect;
class PagedScrollView;
class Text;
class UIElement;

// The parts a test or a tool may look at.
struct Gallery {
    Node* page = nullptr;
    ScrollRect* scroll = nullptr;
    Node* okButton = nullptr; // a solid-coloured button near the top of the page
    Colour okButtonColor;
    Text* greeting = nullptr; // "你好，世界 Hello"
    PagedScrollView* carousel = nullptr;
    UIElement* fadePanel = nullptr;
};

Gallery BuildGallery(Canvas& canvas);

struct GalleryOptions {
    int frames = -1;            // frames to run; -1 until the window is closed
    std::string screenshotPath; // written after the last frame when not empty
    int width = 405;            // window size in logical units
    int height = 720;
};

// Runs the gallery in a window; returns the process exit status (1 when no window could be
// made or the screenshot could not be written).
int RunGallery(const GalleryOptions& options);

} // namespace plat::ui
