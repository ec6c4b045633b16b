/*
 * Builds the camera view's nodes and, late in the frame, puts the camera's current texture on the
 * picture and sizes it to the texture's shape. The picture node starts with no height and gets one
 * from LateUpdate once a texture has arrived. While the controller's camera or picture pointer is
 * null it does nothing.
 */
#include "media/ARCameraView.h"

#include "platform/ar/ARCamera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"

namespace ghostline {

ARCameraView BuildARCameraView(plat::ui::Node& parent) {
    ARCameraView v;
    v.root = &parent.CreateChild("ARCameraView");
    v.root->StretchToParent();
    v.root->AddWidget<plat::ui::Image>(plat::Colour{0.05f, 0.05f, 0.07f, 1});
    // The camera's 4:3 picture across the width, from the top.
    auto& camera = v.root->CreateChild("CameraImage");
    // Both anchors lie on the top edge, so the size's x is an offset to the parent's width and its
    // y is the height itself.
    camera.SetAnchors({0, 1}, {1, 1});
    camera.SetPivot({0.5f, 1});
    camera.SetSizeDelta({0, 0});
    v.cameraImage = &camera.AddWidget<plat::ui::RawImage>();
    v.cameraImage->raycastTarget = false;
    auto& mask = v.root->CreateChild("MaskBottomBG");
    mask.StretchToParent();
    v.maskBottomBG = &mask.AddWidget<plat::ui::Image>(plat::Colour{0.05f, 0.05f, 0.07f, 1});
    auto& hint = v.root->CreateChild("ImgHint");
    hint.Place({0.5f, 0.79f}, {0, 0}, {420, 262}); // over the camera picture
    v.imgHint = &hint.AddWidget<plat::ui::Image>();
    v.imgHint->preserveAspect = true;
    v.imgHint->raycastTarget = false;
    hint.SetActive(false);
    return v;
}

void ARCameraViewCtrler::LateUpdate() {
    if (!camera || !cameraImage)
        return;
    cameraImage->texture = camera->viewTexture;
    if (auto t = camera->viewTexture; t && t->Height() > 0) {
        // Keeps the picture's shape across the view's width.
        plat::ui::Node& node = cameraImage->GetNode();
        // A 640 by 480 texture under a parent 720 wide gets a height of 720 * 480 / 640 = 540.
        const float width = node.Parent() ? node.Parent()->Size().x : 720;
        node.SetSizeDelta({0, width * float(t->Height()) / float(t->Width())});
    }
}

} // namespace ghostline
