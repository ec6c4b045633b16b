// Sizes its own node to the node's minimum or preferred size on each axis (a text that grows,
// a list whose content grows).
#pragma once

#include "platform/ui/Widget.h"

namespace plat::ui {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Widget {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    ContentSizeFitter() = default;
    ContentSizeFitter(FitMode horizontal, FitMode vertical)
        : horizontalFit(horizontal), verticalFit(vertical) {}
    std::unique_ptr<Widget> Clone() const override { return CloneAs<ContentSizeFitter>(); }

    bool IsLayoutController() const override { return true; }
    bool ControlsSelf() const override { return true; }
    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

private:
    void Fit(int axis);
};

} // namespace plat::ui
