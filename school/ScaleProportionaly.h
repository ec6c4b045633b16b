// Sizes a UI element relative to a reference element (the canvas, usually), so that a panel
// keeps its share of the screen whatever the screen's shape.
#pragma once

#include "platform/ui/Widget.h"

namespace ghostline {

class ScaleProportionaly : public plat::ui::Widget {
public:
    plat::ui::Node* rectTrans = nullptr; // unset: this widget's own node
    plat::ui::Node* refCanvasTrans = nullptr;
    bool scaleWidth = false;
    float widthFactor = 0.1f;
    bool scaleHeight = false;
    float heightFactor = 0.1f;

    ScaleProportionaly() { RegisterTick(); }
    std::unique_ptr<plat::ui::Widget> Clone() const override;
    void RemapRefs(const plat::ui::CloneMap& map) override;

    // Done once, at the element's first frame; public for elements built after that.
    void Apply();
    void Tick(float unscaledDt) override;

private:
    bool applied = false;
};

} // namespace ghostline
