// An attached picture in a bubble, and the full-size viewer a tap on it opens.
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/ui/Texture.h"

namespace plat::ui {
class Node;
class Image;
class UIElement;
class Button;
} // namespace plat::ui

namespace ghostline {

class ImageContainer {
public:
    plat::ui::Image* img = nullptr;

    // The picture, kept in its aspect ratio.
    void SetImage(const plat::ui::Sprite& sprite);
    void SetImage(const std::shared_ptr<plat::ui::Texture>& texture);
    void SetVisibility(bool visible);
    void ViewImageInFullSize();
};

class FullImageViewer : public SceneSingleton<FullImageViewer> {
public:
    plat::ui::Image* uiImg = nullptr;
    plat::ui::UIElement* selfElem = nullptr;
    plat::ui::Button* closeBtn = nullptr; // a tap anywhere; also the back key while it shows

    // A black panel over everything with the picture fitted in it; a tap closes it.
    void BuildView(plat::ui::Node& parent);
    void ViewImage(const plat::ui::Sprite& sprite);
    // The end of the panel's hiding.
    void AfterViewerClose();
};

} // namespace ghostline
