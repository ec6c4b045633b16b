/*
 * Runs the player's view in two states: looking around, where each update turns the container and
 * the camera, and viewing one item, where the look is frozen. Init must come first, since it
 * builds the container, picks the gyroscope or the finger and switches the component on. A tap
 * reported by the main raycaster leads into the item view, and a tap on the disabler or a call to
 * DisableItemView leads out. Both directions share ctrlObjInfo, the record of the current item and
 * the pose to return it to.
 */
#include "school/PlayerController.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "school/Camera3D.h"
#include "school/CameraEffects.h"
#include "school/Collider.h"
#include "school/Raycasters.h"
#include "school/TelePoints.h"
#include "school/Transform.h"

namespace ghostline {

void PlayerController::Init() {
    // The item-view camera's object is switched whole: what hangs under it (the area that
    // closes the view) exists only while an item is viewed.
    if (viewItemCam)
        viewItemCam->Owner().SetActive(false);
    if (viewItemCamRaycaster)
        viewItemCamRaycaster->ListenToOnRaycastedEvent(
            [this](Collider* c) { OnRaycastInViewItemCam(c); });
    if (mainCamRaycaster)
        mainCamRaycaster->ListenToOnRaycastedEvent([this](Collider* c) { OnRaycastInMainCam(c); });
    Transform& camera = TransformOf(Owner());
    if (!cameraParent) {
        // The world position is read before reparenting. The container takes it over and the
        // camera's local position is zeroed, so the view stays where it was.
        plat::Vec3 at = camera.Position();
        plat::GameObject& container = GetEngine().CreateObject("Camera Container");
        TransformOf(container).localPosition = at;
        Owner().SetParent(&container);
        camera.localPosition = {};
        cameraParent = &container;
    }
    Transform& container = TransformOf(*cameraParent);
    if (!movPos)
        movPos = Owner().GetComponent<MovePosition>();
    if (movPos) {
        movPos->ctrlTrans = &container;
        movPos->Init();
    }
    plat::Input* input = plat::Input::Current();
    bool noGyro = plat::Preferences::Shared().GetInt(NoGyroPref, 0) == 1;
    // EnableGyro is tried last, so the sensor is not switched on when the preference forbids it.
    // If it refuses, the finger look takes over.
    if (input && input->Gyro().available && !noGyro && input->EnableGyro(true)) {
        useGyro = true;
        rot = QuatAxisAngle({1, 0, 0}, 90);
        mouseLook.reset();
    } else {
        useGyro = false;
        mouseLook = std::make_unique<MouseLook>();
        // Drags are measured as fractions of the screen, so the camera's own size replaces the
        // default one.
        if (Camera3D* cam = Owner().GetComponent<Camera3D>())
            mouseLook->screenSize = cam->screenSize;
        mouseLook->Init(container, camera);
    }
    // Awake left the component off; updates begin from here, once a look source has been chosen.
    SetEnabled(true);
}

void PlayerController::MoveToPt(TelePt& telePt, bool immediate) {
    if (movPos)
        movPos->MoveToPt(telePt, immediate);
}

void PlayerController::Update() {
    if (!enableHeadRot || !cameraParent)
        return;
    Transform& camera = TransformOf(Owner());
    Transform& container = TransformOf(*cameraParent);
    if (useGyro) {
        plat::Input* input = plat::Input::Current();
        if (!input)
            return;
        // The attitude is relative to the pose the phone had when the gyroscope was turned
        // on (held upright, looking ahead): its pitch goes to the camera, its yaw to the
        // container, and the roll is dropped so the horizon stays level.
        plat::Vec3 e = EulerOf(input->Gyro().attitude);
        camera.localRotation = QuatAxisAngle({1, 0, 0}, e.x);
        container.localRotation = QuatAxisAngle({0, 1, 0}, e.y);
    } else if (mouseLook) {
        mouseLook->LookRotation(container, camera);
    }
}

void PlayerController::OnRaycastInMainCam(Collider* collider) {
    if (!collider)
        return;
    const Transform* t = Transform::Of(collider->Owner());
    if (!t || t->tag != "ViewableItem")
        return;
    EnvItemInfo* info = collider->Owner().GetComponent<EnvItemInfo>();
    if (!info || !info->item)
        return;
    if (info->itemType == ItemType::item3D)
        View3DItem(*info);
    else
        View2DItem(*info);
}

void PlayerController::OnRaycastInViewItemCam(Collider* collider) {
    if (!collider)
        return;
    const Transform* t = Transform::Of(collider->Owner());
    if (t && t->tag == "ItemViewDisabler") {
        // The item goes back first, because SetItemViewMode(false) clears the record that
        // DisableCurItem reads.
        DisableCurItem();
        SetItemViewMode(false);
    }
}

void PlayerController::View3DItem(EnvItemInfo& info) {
    // An item still being viewed is put back before its record is overwritten, or its old pose
    // would be lost.
    DisableCurItem();
    Transform& item = TransformOf(*info.item);
    // Keeps the world pose from before the move, which DisableCurItem restores.
    ctrlObjInfo = {&info, item.Position(), item.Rotation()};
    plat::Vec3 at = placeHolder ? TransformOf(*placeHolder).Position() : plat::Vec3{};
    // The item's pose for viewing is given as seen from the camera, whichever way it faces.
    plat::Quat facing = placeHolder ? TransformOf(*placeHolder).Rotation() : plat::Quat{};
    // The offset turns with the placeholder: if that faces 180 degrees about Y, an offset of {0,
    // 0, -2} lands 2 units along positive Z from it.
    item.SetPosition(at + Rotate(facing, info.posOffset));
    item.SetRotation(QuatMul(facing, QuatEuler(info.eulerAngles)));
    if (info.collider)
        info.collider->SetEnabled(false);
    if (info.onPickedUp)
        info.onPickedUp();
    SetItemViewMode(true);
}

void PlayerController::View2DItem(EnvItemInfo& info) {
    DisableCurItem();
    // A 2D item is shown and hidden rather than moved, so the saved pose stays empty.
    ctrlObjInfo = {&info, {}, {}};
    if (info.item)
        info.item->SetActive(true);
    if (info.collider)
        info.collider->SetEnabled(false);
    if (info.onPickedUp)
        info.onPickedUp();
    SetItemViewMode(true);
}

// Undoes what the two View methods did to the item but leaves the record in place. The caller must
// then overwrite it or call SetItemViewMode(false); with an empty record nothing happens.
void PlayerController::DisableCurItem() {
    EnvItemInfo* info = ctrlObjInfo.info;
    if (!info)
        return;
    if (info->item) {
        if (info->itemType == ItemType::item2D) {
            info->item->SetActive(false);
        } else {
            Transform& item = TransformOf(*info->item);
            item.SetPosition(ctrlObjInfo.position);
            item.SetRotation(ctrlObjInfo.rotation);
        }
    }
    if (info->collider)
        info->collider->SetEnabled(true);
    if (info->onPutDown)
        info->onPutDown();
}

void PlayerController::DisableItemView() {
    DisableCurItem();
    SetItemViewMode(false);
}

void PlayerController::SetItemViewMode(bool enable) {
    viewMode = enable;
    if (blurry) {
        if (enable)
            blurry->SetEnabled(true);
        // On leaving, the blur is brought to 0 but its component is not disabled here.
        blurry->amount = enable ? BlurAmount : 0;
    }
    if (mainCamRaycaster)
        mainCamRaycaster->SetEnabled(!enable);
    if (viewItemCam)
        viewItemCam->Owner().SetActive(enable);
    // Needs the item's type, so it has to run before the record is cleared below. For a 2D item
    // this raycaster is left as it is.
    if (ctrlObjInfo.info && ctrlObjInfo.info->itemType == ItemType::item3D && viewItemCamRaycaster)
        viewItemCamRaycaster->SetEnabled(enable);
    enableHeadRot = !enable;
    if (!enable)
        ctrlObjInfo = {};
    if (autoRaycaster)
        autoRaycaster->SetEnabled(!enable);
}

} // namespace ghostline
