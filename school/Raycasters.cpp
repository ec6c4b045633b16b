/*
 * Casts rays from a camera into the scene on two occasions: when a short, still press ends, and
 * repeatedly through the screen centre. The tap side passes the collider it hit to its listeners.
 * The centre side notifies receiver components on the object hit, then uses the object's tag to
 * show, move or hide a hint. Both use the assigned camera, or else the one on their own object.
 */
#include "school/Raycasters.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "school/Camera3D.h"
#include "school/Collider.h"
#include "school/Transform.h"

#include <variant>

namespace ghostline {

void ClickRaycaster::ListenToOnRaycastedEvent(std::function<void(Collider*)> listener) {
    // The event is created with its first listener, so a null onRaycasted means nobody is
    // listening.
    if (!onRaycasted)
        onRaycasted = std::make_unique<OnRaycastedEvent>();
    onRaycasted->Subscribe(std::move(listener));
}

void ClickRaycaster::Update() {
    plat::Input* input = plat::Input::Current();
    Camera3D* camera = cam ? cam : Owner().GetComponent<Camera3D>();
    if (!input || !camera)
        return;
    double now = GetEngine().Time().unscaledTime;
    for (const plat::InputEvent& e : input->Events()) {
        const auto* p = std::get_if<plat::PointerEvent>(&e);
        if (!p)
            continue;
        // One press is followed at a time; further fingers are ignored until its Up or Cancel
        // frees the id.
        if (p->phase == plat::PointerPhase::Down && pressId < 0) {
            pressId = p->id;
            btnDownTime = now;
            downPosition = p->position;
        } else if (p->id == pressId &&
                   (p->phase == plat::PointerPhase::Up || p->phase == plat::PointerPhase::Cancel)) {
            pressId = -1;
            float dx = p->position.x - downPosition.x, dy = p->position.y - downPosition.y;
            // Compares squared distances, so no root is needed: a move of 6 by 10 gives 136 and
            // passes the limit of 144, while 8 by 9 gives 145 and is dropped. A cancelled press is
            // never a tap.
            if (p->phase != plat::PointerPhase::Up || now - btnDownTime >= MaxTapSeconds ||
                dx * dx + dy * dy > MaxTapTravel * MaxTapTravel)
                continue;
            RaycastHit hit;
            if (Physics::Raycast(GetEngine(), camera->ScreenPointToRay(p->position), maxDist,
                                 hit) &&
                onRaycasted)
                onRaycasted->Raise(hit.collider);
        }
    }
}

int AutoRaycaster::HintOf(const std::string& tag) {
    // The order must match HintKind, because the index also selects the icon and the label.
    static const char* tags[] = {"ViewableItem", "door", "exit", "upstair", "downstair"};
    for (int i = 0; i < 5; ++i)
        if (tag == tags[i])
            return i;
    return -1;
}

void AutoRaycaster::Start() {
    Camera3D* camera = cam ? cam : Owner().GetComponent<Camera3D>();
    if (camera)
        centre = {camera->screenSize.x / 2, camera->screenSize.y / 2};
}

void AutoRaycaster::Hide() {
    shownKind = -1;
    if (indicatorDisplay)
        indicatorDisplay->SetActive(false);
}

void AutoRaycaster::Update() {
    // A frame either adds time or casts. With a period of 0.01 and frames of 0.016 s, one frame
    // adds 0.016 and the next casts and resets, so every second frame casts.
    if (!(timer > period)) {
        timer += GetEngine().Time().deltaTime;
        return;
    }
    Camera3D* camera = cam ? cam : Owner().GetComponent<Camera3D>();
    RaycastHit hit;
    if (!camera ||
        !Physics::Raycast(GetEngine(), camera->ScreenPointToRay(centre), RayLength, hit)) {
        Hide();
    } else {
        plat::GameObject& object = hit.collider->Owner();
        // Receivers are told whatever the object's tag is, even when no hint follows; disabled
        // components are skipped.
        for (const auto& c : object.Components())
            if (auto* r = dynamic_cast<AutoRaycastReceiver*>(c.get()); r && c->IsActiveAndEnabled())
                r->OnAutoRaycasted();
        const Transform* t = Transform::Of(object);
        int kind = HintOf(t ? t->tag : std::string());
        if (kind < 0) {
            Hide();
        } else {
            shownKind = kind;
            if (indicatorDisplay) {
                // t cannot be null here: an object without a Transform gave an empty tag, which
                // has no hint kind.
                plat::Vec3 vp = camera->WorldToViewportPoint(t->Position());
                // Viewport and UI space both run upwards from the lower-left corner.
                plat::ui::Vec2 anchor{vp.x, vp.y};
                // Putting both anchors on one point pins the node to the object's place on screen,
                // with no offset.
                indicatorDisplay->SetAnchors(anchor, anchor);
                indicatorDisplay->SetAnchoredPosition(plat::ui::Vec2{0, 0});
                if (auto* image = indicatorDisplay->GetWidget<plat::ui::RawImage>())
                    image->externalTexture = indicatorIcons[size_t(kind)];
                if (indicatorText)
                    indicatorText->SetText(indicatorLabels[size_t(kind)]);
                indicatorDisplay->SetActive(true);
            }
        }
    }
    timer = 0;
}

} // namespace ghostline
