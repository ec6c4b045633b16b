/*
 * Passes item-view requests on to the player. One class looks the player up through the game
 * manager at each call, so it holds no pointer that a scene change could leave stale; the other
 * uses a wired controller and switches the item camera along with the view mode.
 */
#include "school/ItemViewCtrlers.h"

#include "platform/core/Log.h"
#include "school/Camera3D.h"
#include "school/PlayerController.h"
#include "school/SceneLoading.h"

namespace ghostline {

PlayerController* ItemViewModeCtrler::Player() const {
    GameManager* gm = GameManager::GetInstanceDirectly();
    if (!gm || !gm->player) {
        plat::Log::Warning("ItemViewModeCtrler: no player in this scene");
        return nullptr;
    }
    return gm->player;
}

void ItemViewModeCtrler::View2DItem(EnvItemInfo& info) {
    if (PlayerController* p = Player())
        p->View2DItem(info);
}

void ItemViewModeCtrler::DisableCurItem() {
    if (PlayerController* p = Player())
        p->DisableCurItem();
}

void ItemViewModeCtrler::DisableItemViewMode() {
    if (PlayerController* p = Player())
        p->DisableItemView();
}

void EnvObjectInteraction::Start() {
    // A view opened before the first frame has set switched, and its camera must stay on.
    if (viewItemCam && !switched)
        viewItemCam->SetEnabled(false);
}

void EnvObjectInteraction::View3DItem(plat::GameObject*) {
    SetViewing(true);
}

void EnvObjectInteraction::View2DItem(plat::ui::Node*) {
    SetViewing(true);
}

void EnvObjectInteraction::DisableItemView() {
    SetViewing(false);
}

void EnvObjectInteraction::SetViewing(bool on) {
    // Set on closing too: from the first request on, Start leaves the camera alone.
    switched = true;
    if (playerController)
        playerController->SetItemViewMode(on);
    if (viewItemCam)
        viewItemCam->SetEnabled(on);
}

} // namespace ghostline
