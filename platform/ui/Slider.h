// A horizontal slider from left (minimum) to right (maximum): pressing or dragging sets the
// value; the fill rect grows from the left and the handle follows.
#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace plat::ui {

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Node* fillRect = nullptr;   // anchored 0..value along x
    Node* handleRect = nullptr; // anchored at value along x
    UIEvent<float> onValueChanged;

    std::unique_ptr<Widget> Clone() const override { return CloneAs<Slider>(); }
    void RemapRefs(const CloneMap& map) override {
        Selectable::RemapRefs(map);
        RemapNode(fillRect, map);
        RemapNode(handleRect, map);
    }

    float Value() const { return value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float n) { SetValue(Lerp(minValue, maxValue, Clamp01(n))); }

    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

private:
    void FromPointer(Vec2 p);
    void UpdateVisuals();
    float Clamped(float v) const;
    float value = 0;
};

} // namespace plat::ui
