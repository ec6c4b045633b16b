/*
 * Turns pointer clicks and calls from code into onClick, if interactable.
 */
#include "platform/ui/Button.h"

namespace plat::ui {

void Button::OnPointerClick(const PointerEvent&) {
    Press();
}

void Button::Press() {
    if (!IsInteractable())
        return;
    onClick.Invoke();
}

} // namespace plat::ui
