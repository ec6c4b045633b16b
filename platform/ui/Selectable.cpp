/*
 * Keeps the interactable and pressed state of a control and shows it by writing the target
 * graphic's tint. State changes made here end in ApplyTint, which picks the colour anew from the
 * current state.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Node.h"

namespace plat::ui {

void Selectable::SetInteractable(bool on) {
    interactable = on;
    // Drops a press in progress, so switching the control on again does not show it as pressed.
    if (!on)
        pressed = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetNode());
}

void Selectable::OnPointerDown(const PointerEvent&) {
    if (!IsInteractable())
        return;
    pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEvent&) {
    pressed = false;
    ApplyTint();
}

void Selectable::ApplyTint() {
    if (!targetGraphic)
        return;
    Colour c = !IsInteractable() ? colors.disabledColor
               : pressed         ? colors.pressedColor
                                 : colors.normalColor;
    float m = colors.colorMultiplier;
    targetGraphic->tint = Colour(c.r * m, c.g * m, c.b * m, c.a * m);
}

} // namespace plat::ui
