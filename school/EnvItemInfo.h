// An object the player can pick up and look at: a 3D object lifted in front of the camera, or
// a 2D panel switched on.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Math3D.h"

#include <functional>

namespace ghostline {

class Collider;

enum class ItemType { item3D = 0, item2D = 1 };

class EnvItemInfo : public plat::Component {
public:
    ItemType itemType = ItemType::item3D;
    plat::GameObject* item = nullptr;
    plat::Vec3 eulerAngles;
    plat::Vec3 posOffset;
    Collider* collider = nullptr;
    std::function<void()> onPickedUp;
    std::function<void()> onPutDown;

protected:
    void Awake() override;
};

} // namespace ghostline
