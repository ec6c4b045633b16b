// The finger look used without the gyroscope: the view turns for as long as the finger stays
// away from where it came down, faster the farther it is. The container turns about Y (yaw),
// the camera about X (pitch), which stays within [MinimumX, MaximumX].
#pragma once

#include "platform/render/Math3D.h"
#include "platform/render/RenderTypes.h"

namespace ghostline {

class Transform;

class MouseLook {
public:
    float XSensitivity = 2;
    float YSensitivity = 2;
    bool clampVerticalRotation = true;
    float MinimumX = -90;
    float MaximumX = 90;

    plat::Quat characterTargetRot; // the container's
    plat::Quat cameraTargetRot;    // the camera's
    plat::Vec2 firstPos, lastPos;
    plat::Vec2 screenSize{405, 720};

    void Init(const Transform& character, const Transform& camera);
    void LookRotation(Transform& character, Transform& camera);

private:
    int fingerId = -1;
    plat::Quat ClampRotationAroundXAxis(plat::Quat q) const;
};

} // namespace ghostline
