// Sizes the full-page video's picture to the screen: in portrait as it is, in landscape turned
// a quarter to the right (the phone is held on its side), as large as fits either way.
#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {
class Canvas;
class Node;
class RawImage;
} // namespace plat::ui

namespace ghostline {

enum class VideoOrientation { Landscape = 0, Portrait = 1 };

// The player root's turn (degrees about z) and size, and the picture's size in the root's
// own (turned) frame.
struct VideoPlayerLayout {
    float rootRotationZ = 0;
    plat::ui::Vec2 rootSize;
    plat::ui::Vec2 pictureSize;
};

class VideoPlayerUICtrler : public plat::Component {
public:
    static constexpr const char* AdjustTag = "AdjustVideoSize";

    plat::ui::Canvas* rootCanvasRect = nullptr;
    plat::ui::Node* playerRootRect = nullptr;
    plat::ui::Node* videoTexRect = nullptr;
    // The picture's image: it carries the turn, the tree having no rotation.
    plat::ui::RawImage* videoTexImage = nullptr;

    // A routine (the only one tagged AdjustVideoSize; a running one is replaced): three frames
    // later the layout for the canvas size is applied.
    void SetVideoPlayerSize(float ratio, VideoOrientation orientation);
    static VideoPlayerLayout Layout(plat::ui::Vec2 canvas, float ratio,
                                    VideoOrientation orientation);

    const VideoPlayerLayout& Applied() const { return applied; }
    int AppliedCount() const { return appliedCount; }

private:
    void Apply(const VideoPlayerLayout& layout);
    VideoPlayerLayout applied;
    int appliedCount = 0;
};

} // namespace ghostline
