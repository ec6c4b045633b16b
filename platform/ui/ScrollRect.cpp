/*
 * Moves a content node inside a view by drag, wheel, inertia and spring, and converts its place to
 * and from a normalised position. Drag, wheel and tick work out a wanted anchored position,
 * correct it through CalculateOffset where the movement type calls for it, and hand it to
 * SetContentAnchoredPosition, which locks the axes that do not scroll and raises the event. Tick
 * also measures the velocity during a drag, which then carries the content on after release.
 * Bounds are in canvas space but anchored positions are in the parent's units, so ParentScale
 * converts between the two.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/ui/Canvas.h"

#include <cmath>

namespace plat::ui {

// Advances the spring by one step of dt, with e standing in for exp(-x). The velocity is both read
// and written, so the caller has to keep it from one step to the next.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0)
        return current;
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // The two sides agree when the step went past the target, as from 0 towards 10 with an output
    // of 10.4. Landing exactly on the target also makes the velocity 0, so the spring does not
    // swing back.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / dt;
    }
    return output;
}

namespace {
// Turns an overshoot into a smaller one that nears viewSize but does not reach it, keeping the
// sign. An overshoot of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0)
        return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}
} // namespace

ScrollRect::ScrollRect() {
    RegisterTick();
}

// Copies the settings only: velocity, drag state and listeners start fresh. The node pointers
// still name the source's nodes until RemapRefs runs.
ScrollRect::ScrollRect(const ScrollRect& o)
    : Widget(o), content(o.content), viewport(o.viewport), horizontal(o.horizontal),
      vertical(o.vertical), movementType(o.movementType), elasticity(o.elasticity),
      inertia(o.inertia), decelerationRate(o.decelerationRate),
      scrollSensitivity(o.scrollSensitivity) {}

void ScrollRect::RemapRefs(const CloneMap& map) {
    RemapNode(content, map);
    RemapNode(viewport, map);
}

const Node& ScrollRect::ViewNode() const {
    return viewport ? *viewport : GetNode();
}

Rect ScrollRect::ViewBounds() const {
    return ViewNode().WorldRect();
}

Rect ScrollRect::ContentBounds() const {
    if (!content)
        return Rect();
    Rect view = ViewBounds();
    Rect c = content->WorldRect();
    Vec2 size = c.Size();
    Vec2 center = c.Center();
    Vec2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float excess = view.Size()[axis] - size[axis];
        if (excess > 0) {
            // Grows the rect around the pivot, so the pivot side stays put. With pivot y 1 and an
            // excess of 100 the centre drops by 50 and the top edge does not move.
            center[axis] -= excess * (pivot[axis] - 0.5f);
            size[axis] = view.Size()[axis];
        }
    }
    return {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
}

Vec2 ScrollRect::ParentScale() const {
    if (!content || !content->Parent())
        return {1, 1};
    Vec2 s = content->Parent()->WorldScale();
    // A zero scale becomes 1 because callers divide by the result.
    return {s.x == 0 ? 1 : s.x, s.y == 0 ? 1 : s.y};
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted || !content)
        return offset;
    Rect view = ViewBounds();
    Rect c = ContentBounds();
    Vec2 mn = c.Min(), mx = c.Max();
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        // A gap on the left is closed before one on the right. With the view at 0..100 and content
        // at 0..300, a delta of 20 leaves the left edge at 20 and gives an offset of -20.
        if (mn.x > view.x)
            offset.x = view.x - mn.x;
        else if (mx.x < view.XMax())
            offset.x = view.XMax() - mx.x;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        if (mx.y < view.YMax())
            offset.y = view.YMax() - mx.y;
        else if (mn.y > view.y)
            offset.y = view.y - mn.y;
    }
    return offset;
}

float ScrollRect::NormalizedPosition(int axis) const {
    if (!content)
        return 0;
    // The layout has to be current before the world rects are read, or the result would describe
    // old sizes.
    if (Canvas* c = GetNode().GetCanvas())
        c->EnsureLayout();
    Rect view = ViewBounds();
    Rect cb = ContentBounds();
    float contentSize = cb.Size()[axis], viewSize = view.Size()[axis];
    float viewMin = view.Min()[axis], contentMin = cb.Min()[axis];
    // Nothing is hidden here, so the division below would be by zero; the answer is just one end
    // or the other.
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.f : 0.f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

float ScrollRect::VerticalNormalizedPosition() const {
    return NormalizedPosition(1);
}

float ScrollRect::HorizontalNormalizedPosition() const {
    return NormalizedPosition(0);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    if (!content)
        return;
    if (Canvas* c = GetNode().GetCanvas())
        c->EnsureLayout();
    Rect view = ViewBounds();
    Rect cb = ContentBounds();
    float hidden = cb.Size()[axis] - view.Size()[axis];
    // The inverse of NormalizedPosition: with 300 hidden and a value of 0.5, the content's lower
    // edge belongs 150 before the view's. The value is not clamped, and the horizontal and
    // vertical flags are not consulted.
    float wantMin = view.Min()[axis] - value * hidden;
    float delta = wantMin - cb.Min()[axis];
    if (std::fabs(delta) > 0.01f) {
        Vec2 pos = content->AnchoredPosition();
        pos[axis] += delta / ParentScale()[axis];
        content->SetAnchoredPosition(pos);
        velocity[axis] = 0;
        // Without this, a Tick during a drag would take the jump for pointer movement and turn it
        // into velocity.
        prevPosition = content->AnchoredPosition();
        onValueChanged.Invoke({HorizontalNormalizedPosition(), VerticalNormalizedPosition()});
    }
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
    if (!content)
        return;
    Vec2 cur = content->AnchoredPosition();
    if (!horizontal)
        position.x = cur.x;
    if (!vertical)
        position.y = cur.y;
    if (position == cur)
        return;
    content->SetAnchoredPosition(position);
    onValueChanged.Invoke({HorizontalNormalizedPosition(), VerticalNormalizedPosition()});
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
    if (!content)
        return;
    dragging = true;
    velocity = {0, 0};
    pointerStart = e.position;
    contentStart = content->AnchoredPosition();
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    if (!dragging || !content)
        return;
    Vec2 s = ParentScale();
    Vec2 d = e.position - pointerStart;
    // Measured from the start of the drag, not from the last event, so the rubber damping below
    // does not build up from event to event.
    Vec2 position = contentStart + Vec2{d.x / s.x, d.y / s.y};
    Vec2 cur = content->AnchoredPosition();
    Vec2 moveWorld = (position - cur).Scale(s);
    Vec2 offset = CalculateOffset(moveWorld);
    Vec2 offsetLocal = {offset.x / s.x, offset.y / s.y};
    position += offsetLocal;
    if (movementType == MovementType::Elastic) {
        Vec2 viewSize = ViewBounds().Size();
        // The position now sits at the edge; this gives back the damped part of the overshoot. A
        // pull 100 too far in a view of 200 shows about 43.
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0)
                position[axis] -= RubberDelta(offset[axis], viewSize[axis]) / s[axis];
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEvent&) {
    dragging = false;
}

void ScrollRect::OnScroll(Vec2 wheel) {
    if (!content)
        return;
    Vec2 delta = {wheel.x, -wheel.y};
    if (vertical && !horizontal) {
        // With a single scrolling axis, the stronger wheel direction drives it, so a sideways
        // wheel also scrolls a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    // Wheel lines move the view; the content moves the other way.
    Vec2 position = content->AnchoredPosition() + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped) {
        Vec2 s = ParentScale();
        Vec2 off = CalculateOffset((position - content->AnchoredPosition()).Scale(s));
        position += Vec2{off.x / s.x, off.y / s.y};
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::Tick(float dt) {
    if (!content || dt <= 0)
        return;
    Vec2 s = ParentScale();
    Vec2 offsetWorld = CalculateOffset({0, 0});
    Vec2 offset = {offsetWorld.x / s.x, offsetWorld.y / s.y};
    // During a drag the pointer owns the position, so spring and inertia wait for the release.
    if (!dragging && (offset != Vec2{0, 0} || velocity != Vec2{0, 0})) {
        Vec2 position = content->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            bool on = axis == 0 ? horizontal : vertical;
            if (!on) {
                velocity[axis] = 0;
                continue;
            }
            // The spring takes precedence over inertia on an axis that is out of bounds, and it
            // works even with inertia off.
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity[axis];
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed,
                                            elasticity, dt);
                if (std::fabs(speed) < 1)
                    speed = 0;
                velocity[axis] = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of the frame rate: two ticks
                // of half a second slow the content as much as one of a whole second.
                velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity[axis]) < 1)
                    velocity[axis] = 0;
                position[axis] += velocity[axis] * dt;
            } else {
                velocity[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            Vec2 off = CalculateOffset((position - content->AnchoredPosition()).Scale(s));
            position += Vec2{off.x / s.x, off.y / s.y};
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging && inertia && hasPrev) {
        Vec2 newVelocity = (content->AnchoredPosition() - prevPosition) / dt;
        // Blends towards the latest speed instead of taking it over, which evens out jerky pointer
        // events. A tick of 0.02 s moves the velocity a fifth of the way.
        velocity = Lerp(velocity, newVelocity, std::min(1.f, dt * 10));
    }
    prevPosition = content->AnchoredPosition();
    hasPrev = true;
}

} // namespace plat::ui
