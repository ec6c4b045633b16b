// The base of the controls: interactable flag and the colour-tint transition of a target
// graphic (normal, pressed, disabled), honouring the canvas groups above.
#pragma once

#include "platform/ui/Graphic.h"

namespace plat::ui {

struct ColorBlock {
    Colour normalColor = Colour::White();
    Colour highlightedColor = Colour(0.96f, 0.96f, 0.96f, 1);
    Colour pressedColor = Colour(0.78f, 0.78f, 0.78f, 1);
    Colour disabledColor = Colour(0.78f, 0.78f, 0.78f, 0.5f);
    float colorMultiplier = 1;
};

class Selectable : public Widget {
public:
    Graphic* targetGraphic = nullptr;
    ColorBlock colors;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool on);
    // Interactable, active, and not switched off by a canvas group.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed; }

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void RemapRefs(const CloneMap& map) override { Remap(targetGraphic, map); }

    // Applies the tint of the current state to the target graphic.
    void ApplyTint();

protected:
    bool interactable = true;
    bool pressed = false;
};

} // namespace plat::ui
