// The tap raycaster of a camera, the centre-of-screen raycaster with its hint icon, and the
// receiver side of the centre ray's "looked at" message.
#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/render/RenderTypes.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace plat::ui {
class Node;
class Text;
class Image;
} // namespace plat::ui

namespace ghostline {

class Camera3D;
class Collider;

using OnRaycastedEvent = plat::Event<Collider*>;

// Casts a ray through the point where a short press (under 1 s) ends and announces the
// collider hit. A press that moved away from where it came down is the finger look turning
// the view, not a tap.
class ClickRaycaster : public plat::Component {
public:
    static constexpr double MaxTapSeconds = 1.0;
    static constexpr float MaxTapTravel = 12; // logical units
    Camera3D* cam = nullptr;                  // null: the camera on this object
    std::unique_ptr<OnRaycastedEvent> onRaycasted;
    float maxDist = 500;
    double btnDownTime = 0;

    void ListenToOnRaycastedEvent(std::function<void(Collider*)> listener);

protected:
    void Update() override;

private:
    int pressId = -1;
    plat::Vec2 downPosition;
};

// Components that react to being in the centre of the view.
class AutoRaycastReceiver {
public:
    virtual ~AutoRaycastReceiver() = default;
    virtual void OnAutoRaycasted() = 0;
};

class AutoRaycastedTrigger : public plat::Component, public AutoRaycastReceiver {
public:
    std::function<void()> raycastedEvent;
    void OnAutoRaycasted() override {
        if (raycastedEvent)
            raycastedEvent();
    }
};

enum class HintKind { ViewableItem = 0, Door = 1, Exit = 2, Upstair = 3, Downstair = 4 };

class AutoRaycaster : public plat::Component {
public:
    static constexpr float RayLength = 500;
    float period = 0.01f;
    Camera3D* cam = nullptr;
    plat::ui::Node* indicatorDisplay = nullptr; // a node with an Image
    std::array<plat::TextureId, 5> indicatorIcons{};
    std::array<plat::Vec2, 5> indicatorIconSizes{};
    // A caption for each kind, shown in indicatorText when it is set (a scene without icons).
    std::array<std::string, 5> indicatorLabels{};
    plat::ui::Text* indicatorText = nullptr;
    double timer = 0;
    int shownKind = -1; // the hint on show, -1 when hidden

    // The hint kind of a tag, -1 for a tag without one.
    static int HintOf(const std::string& tag);

protected:
    void Start() override;
    void Update() override;
    // Destroyed with its scene, the raycaster leaves the hint alone: its canvas may be gone.
    void OnDisable() override {
        if (!IsDestroyPending())
            Hide();
    }

private:
    void Hide();
    plat::Vec2 centre;
};

} // namespace ghostline
