// A scroll view: content moved inside a viewport by dragging, with inertia after release and
// elastic (or clamped) ends. Normalised positions run 0..1: vertical 0 is the bottom of the
// content in view, 1 the top; horizontal 0 is the left end. Give the viewport a RectMask to
// clip the content; whatever lies outside the viewport is then neither drawn nor visited.
#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Widget.h"

namespace plat::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Widget {
public:
    Node* content = nullptr;
    Node* viewport = nullptr; // the node itself when null
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept per second
    float scrollSensitivity = 30;    // canvas units per wheel line
    Vec2 velocity;                   // content units per second
    UIEvent<Vec2> onValueChanged;    // the normalised position

    ScrollRect();
    ScrollRect(const ScrollRect& other);
    std::unique_ptr<Widget> Clone() const override { return CloneAs<ScrollRect>(); }
    void RemapRefs(const CloneMap& map) override;

    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetNormalizedPosition(float value, int axis);
    float NormalizedPosition(int axis) const;
    void StopMovement() { velocity = {0, 0}; }
    bool IsDragging() const { return dragging; }

    // The viewport's rect and the content's (widened to the viewport when smaller), canvas space.
    Rect ViewBounds() const;
    Rect ContentBounds() const;
    const Node& ViewNode() const;

    bool HandlesDrag() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    bool HandlesScroll() const override { return true; }
    void OnScroll(Vec2 wheel) override;
    void Tick(float dt) override;

protected:
    // How far the content must move (canvas units) to be back inside its bounds after moving
    // by delta.
    Vec2 CalculateOffset(Vec2 delta) const;
    // Moves the content to an anchored position (only along the scrolling axes).
    virtual void SetContentAnchoredPosition(Vec2 position);
    Vec2 ParentScale() const;
    bool dragging = false;

private:
    Vec2 pointerStart;
    Vec2 contentStart;
    Vec2 prevPosition;
    bool hasPrev = false;
};

// Unity-style critically damped spring toward target, as used for elastic ends.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

} // namespace plat::ui
