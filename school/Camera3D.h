// A camera of a 3D scene: looks down its transform's -z, with a vertical field of view over
// a screen of the given logical size. Cameras draw in ascending depth; the item-view camera
// draws over the main one.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene3d/Bounds.h"

namespace ghostline {

class Camera3D : public plat::Component {
public:
    float fieldOfView = 60; // degrees, vertical
    float nearClip = 0.05f;
    float farClip = 200;
    int depth = 0;
    // Only objects whose layer bit is in the mask are drawn (the item-view camera draws the
    // viewed item's layer alone).
    uint32_t cullingMask = 1;
    bool clearDepthOnly = false; // draws over the cameras before it
    plat::Vec2 screenSize{405, 720};

    plat::Mat4 View() const;
    plat::Mat4 Projection() const;
    plat::Mat4 ViewProjection() const { return Projection() * View(); }
    // A ray from the camera through a screen point (logical units, origin top-left).
    plat::Ray ScreenPointToRay(plat::Vec2 screen) const;
    // A world point in the viewport: x, y in 0..1 from the bottom-left, z the distance ahead.
    plat::Vec3 WorldToViewportPoint(const plat::Vec3& world) const;
};

} // namespace ghostline
