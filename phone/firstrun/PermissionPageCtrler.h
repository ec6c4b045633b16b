// The page that explains why the game asks for the camera, the location and the pictures; its
// agree button moves the page sequence on, which asks for them.
#pragma once

#include "platform/engine/Component.h"

namespace plat::ui {
class UIElement;
}

namespace ghostline {

class UISoundEffectManager;

class PermissionPageCtrler : public plat::Component {
public:
    plat::ui::UIElement* selfElement = nullptr;
    UISoundEffectManager* seMgr = nullptr;

    void AgreePermission();
};

} // namespace ghostline
