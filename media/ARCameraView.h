// The camera view's nodes and the page component that shows the AR camera's frames in them:
// the camera picture across the top of the screen, the picture hint over it, and the mask
// that covers the camera area while the camera is off.
#pragma once

#include "platform/engine/Component.h"

namespace plat::ar {
class ARCamera;
}
namespace plat::ui {
class Canvas;
class Image;
class Node;
class RawImage;
} // namespace plat::ui

namespace ghostline {

struct ARCameraView {
    plat::ui::Node* root = nullptr;
    plat::ui::RawImage* cameraImage = nullptr;
    plat::ui::Image* imgHint = nullptr;
    plat::ui::Image* maskBottomBG = nullptr;
};

ARCameraView BuildARCameraView(plat::ui::Node& parent);

class ARCameraViewCtrler : public plat::Component {
public:
    plat::ar::ARCamera* camera = nullptr;
    plat::ui::RawImage* cameraImage = nullptr;

protected:
    void LateUpdate() override;
};

} // namespace ghostline
