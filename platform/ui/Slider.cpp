/*
 * Maps a pointer position on the track to a value and the value back to the anchors of fill and
 * handle. Pointer input goes through SetNormalizedValue to SetValue, which clamps, redraws and
 * then notifies.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/Node.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

float Slider::Clamped(float v) const {
    // The range may run backwards, with minValue above maxValue, but std::clamp needs its bounds
    // in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    float c = Clamped(v);
    // An unchanged value raises no event, but the visuals are still refreshed since the range may
    // have changed.
    if (c == value) {
        UpdateVisuals();
        return;
    }
    value = c;
    UpdateVisuals();
    onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clamped(v);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue)
        return 0;
    return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    if (fillRect) {
        fillRect->SetAnchors({0, fillRect->AnchorMin().y}, {n, fillRect->AnchorMax().y});
    }
    if (handleRect) {
        handleRect->SetAnchors({n, handleRect->AnchorMin().y}, {n, handleRect->AnchorMax().y});
        handleRect->SetAnchoredPosition(0, 0);
    }
}

void Slider::FromPointer(Vec2 p) {
    // The track is the fill's parent when there is one, else the slider itself.
    const Node* track = fillRect && fillRect->Parent() ? fillRect->Parent() : &GetNode();
    Rect r = track->WorldRect();
    if (r.width <= 0)
        return;
    // A pointer at 150 on a track from 100 that is 200 wide gives 0.25; in a range of 0 to 10 that
    // is 2.5, or 3 with whole numbers.
    SetNormalizedValue((p.x - r.x) / r.width);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable())
        FromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable())
        FromPointer(e.position);
}

} // namespace plat::ui
