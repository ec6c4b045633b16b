// A button: a click while interactable raises onClick.
#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace plat::ui {

class Button : public Selectable {
public:
    UIEvent<> onClick;

    std::unique_ptr<Widget> Clone() const override { return CloneAs<Button>(); }
    void OnPointerClick(const PointerEvent&) override;
    // A click from code (the send button forwarding "OnClick", tests), with the same checks.
    virtual void Press();
};

} // namespace plat::ui
