/*
 * Gives each child of the chat stack a width between its minimum and its preferred or capped size,
 * then pins it to the left or right edge by its tag.
 */
#include "phone/MessagerLayoutGroup.h"

#include "platform/ui/Node.h"

#include <algorithm>

namespace ghostline {

using plat::ui::Edge;
using plat::ui::Node;

void MessagerLayoutGroup::SetLayoutHorizontal() {
    const float width = GetNode().Size().x;
    const float inner = width - padding.Horizontal();
    for (Node* child : rectChildren) {
        float mn, pref, flex;
        GetChildSizes(*child, 0, childControlWidth, childForceExpandWidth, mn, pref, flex);
        float upper = flex > 0 ? width : pref;
        if (maxChildWidth > 0)
            upper = std::min(upper, maxChildWidth);
        // std::clamp needs a low bound no higher than the high one, hence the max. With inner 300,
        // mn 40 and pref 200, w is 200.
        float w = std::clamp(inner, mn, std::max(mn, upper));
        if (!childControlWidth)
            w = child->SizeDelta().x;
        float inset = GetStartOffset(0, w);
        bool right = child->CompareTag(LayoutConfig::RightAlignedTag);
        child->SetInsetAndSizeFromParentEdge(right ? Edge::Right : Edge::Left, inset, w);
    }
}

} // namespace ghostline
