/*
 * Measures the node's own minimum or preferred size on one axis and writes it back as the node's
 * size there; Unconstrained leaves the axis untouched.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/ui/LayoutUtility.h"
#include "platform/ui/Node.h"

namespace plat::ui {

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained)
        return;
    Node& n = GetNode();
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(n, axis)
                                          : LayoutUtility::GetPreferredSize(n, axis);
    n.SetSizeWithCurrentAnchors(axis, size);
}

} // namespace plat::ui
