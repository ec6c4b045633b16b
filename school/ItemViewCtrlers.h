// The small forwarders that scene buttons and events bind to for the item view: they reach
// the player rig without holding it themselves.
#pragma once

#include "platform/engine/Component.h"

namespace plat {
class GameObject;
namespace ui {
class Node;
}
} // namespace plat

namespace ghostline {

class Camera3D;
class EnvItemInfo;
class PlayerController;

// Buttons of 2D item panels: open one, put it back, close the view. The player is the one
// of the scene's game manager; without one the call is logged and dropped.
class ItemViewModeCtrler : public plat::Component {
public:
    void View2DItem(EnvItemInfo& info);
    void DisableCurItem();
    void DisableItemViewMode();

private:
    PlayerController* Player() const;
};

// For scenes whose items are shown by their own camera: switches the view mode together with
// that camera. The item arguments only mark what was tapped; the view shows whatever the
// camera sees.
class EnvObjectInteraction : public plat::Component {
public:
    PlayerController* playerController = nullptr;
    Camera3D* viewItemCam = nullptr;

    void View3DItem(plat::GameObject* item);
    void View2DItem(plat::ui::Node* image);
    void DisableItemView();

protected:
    // The camera is wired after the component is added, so it is switched off at the first
    // frame, unless a view was opened before then.
    void Start() override;

private:
    void SetViewing(bool on);
    bool switched = false;
};

} // namespace ghostline
