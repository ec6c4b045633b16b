// An on/off switch: a click flips it; its graphic (the check mark) shows while on.
#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace plat::ui {

class Toggle : public Selectable {
public:
    Graphic* graphic = nullptr;
    UIEvent<bool> onValueChanged;

    std::unique_ptr<Widget> Clone() const override { return CloneAs<Toggle>(); }
    void RemapRefs(const CloneMap& map) override {
        Selectable::RemapRefs(map);
        Remap(graphic, map);
    }

    bool IsOn() const { return isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(const PointerEvent&) override;

private:
    void ShowGraphic();
    bool isOn = false;
};

} // namespace plat::ui
