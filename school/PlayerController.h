// The player rig of a 3D scene: a container that carries the yaw and is what teleporting
// moves, and the camera (this object) under it carrying the pitch. The look comes from the
// gyroscope, or from the finger (MouseLook) without one or with the "NoGyro" preference.
// Also the item view: a viewed item is shown with the scene blurred behind it, the look and
// the main raycasters off.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/Math3D.h"
#include "school/EnvItemInfo.h"
#include "school/MouseLook.h"

#include <memory>
#include <optional>

namespace ghostline {

class AutoRaycaster;
class Camera3D;
class ClickRaycaster;
class Collider;
class MovePosition;
class ScreenBlur;
class TelePt;
class Transform;

class PlayerController : public plat::Component {
public:
    static constexpr const char* NoGyroPref = "NoGyro";
    static constexpr float BlurAmount = 6;

    ScreenBlur* blurry = nullptr;
    plat::GameObject* cameraParent = nullptr;
    ClickRaycaster* mainCamRaycaster = nullptr;
    ClickRaycaster* viewItemCamRaycaster = nullptr;
    plat::GameObject* placeHolder = nullptr;
    AutoRaycaster* autoRaycaster = nullptr;
    MovePosition* movPos = nullptr;
    std::unique_ptr<MouseLook> mouseLook;
    plat::Quat rot;
    bool enableHeadRot = true;
    Camera3D* viewItemCam = nullptr;
    bool useGyro = false;

    struct ItemViewRecord {
        EnvItemInfo* info = nullptr;
        plat::Vec3 position;
        plat::Quat rotation;
    } ctrlObjInfo;

    void Init();
    void MoveToPt(TelePt& telePt, bool immediate);

    void OnRaycastInMainCam(Collider* collider);
    void OnRaycastInViewItemCam(Collider* collider);
    void View3DItem(EnvItemInfo& info);
    void View2DItem(EnvItemInfo& info);
    void DisableCurItem();
    void DisableItemView();
    void SetItemViewMode(bool enable);
    bool IsViewing() const { return viewMode; }

protected:
    void Awake() override { SetEnabled(false); } // Init turns the rig on
    void Update() override;

private:
    bool viewMode = false;
};

} // namespace ghostline
