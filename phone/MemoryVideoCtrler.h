// One cover of the memories page: picture, title, lock, and the button that plays its video
// when it is unlocked.
#pragma once

#include "platform/ui/Widget.h"

#include <memory>
#include <string>

namespace plat::ui {
class Button;
class Image;
class Node;
class Text;
class Texture;
} // namespace plat::ui

namespace ghostline {

class MemoryVideoCtrler : public plat::ui::Widget {
public:
    std::string videoUrl;
    plat::ui::Image* videoCover = nullptr;
    plat::ui::Node* lockUI = nullptr;
    plat::ui::Button* btn = nullptr;
    plat::ui::Text* label = nullptr;

    std::unique_ptr<plat::ui::Widget> Clone() const override;
    // Finds the parts of a cover copied from the template: "Cover" (image), "Lock", "Label"
    // (text) and the button on the cover's own node.
    void BindView();

    void SetUrl(const std::string& url) { videoUrl = url; }
    // Keeps the picture's aspect ratio.
    void SetVideoCover(std::shared_ptr<plat::ui::Texture> picture);
    void SetLabel(const std::string& text);
    // Locked: the lock shows and a tap does nothing; unlocked: a tap plays the video.
    void SetLock(bool locked);
    bool IsLocked() const { return locked; }
    // Plays the video full page, landscape, stoppable, without an end callback.
    void OnCoverClicked();
    void Reset();

private:
    bool locked = false;
};

} // namespace ghostline
