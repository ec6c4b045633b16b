/*
 * Keeps the on state and its graphic in step; a click goes through SetIsOn, which raises
 * onValueChanged only when the value changes.
 */
#include "platform/ui/Toggle.h"

namespace plat::ui {

void Toggle::SetIsOn(bool on) {
    if (on == isOn) {
        ShowGraphic();
        return;
    }
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (graphic)
        graphic->SetEnabled(isOn);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (IsInteractable())
        SetIsOn(!isOn);
}

} // namespace plat::ui
