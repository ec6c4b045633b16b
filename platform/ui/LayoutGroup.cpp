/*
 * Stacks a node's children along one axis and aligns them on the other. The calculate passes store
 * the group's minimum, preferred and flexible totals for each axis, 0 being x and 1 being y; the
 * set passes read those totals to place the children. The calculate passes must therefore run
 * first, and again after the children change, because rectChildren holds plain pointers gathered
 * there. Measuring and placing both take child sizes from GetChildSizes, which keeps them in
 * agreement.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/ui/LayoutUtility.h"
#include "platform/ui/Node.h"

#include <algorithm>

namespace plat::ui {

void HorizontalOrVerticalLayoutGroup::CollectChildren() {
    rectChildren.clear();
    coversAll = true;
    for (const auto& c : GetNode().Children()) {
        // An inactive child leaves coversAll true, as that flag speaks of active children only.
        if (!c->ActiveSelf())
            continue;
        if (LayoutUtility::IgnoresLayout(*c)) {
            coversAll = false;
            continue;
        }
        rectChildren.push_back(c.get());
    }
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The vertical pass and both set passes reuse this list, so the horizontal calculation has to
    // come before them.
    CollectChildren();
    CalcAlongAxis(0, vertical);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, vertical);
}

void HorizontalOrVerticalLayoutGroup::SetLayoutInputForAxis(float min, float preferred,
                                                            float flexible, int axis) {
    totalMin[axis] = min;
    totalPreferred[axis] = preferred;
    totalFlexible[axis] = flexible;
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const Node& child, int axis, bool controlSize,
                                                    bool childForceExpand, float& min,
                                                    float& preferred, float& flexible) const {
    // Without size control the child's own size delta serves as minimum and preferred alike, so it
    // is never squeezed between the two.
    if (!controlSize) {
        min = child.SizeDelta()[axis];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Force expand gives every child at least one share of the surplus; a child that already asks
    // for 3 keeps its 3.
    if (childForceExpand)
        flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = axis == 0 ? padding.Horizontal() : padding.Vertical();
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float tMin = combinedPadding, tPref = combinedPadding, tFlex = 0;
    // True when the axis runs across the stack: a vertical group gives true on axis 0 and false on
    // axis 1.
    bool alongOtherAxis = isVertical ^ (axis == 1);
    for (Node* child : rectChildren) {
        float mn, pref, flex;
        GetChildSizes(*child, axis, controlSize, forceExpand, mn, pref, flex);
        // Across the stack the largest child decides the size; along it, the sizes add up.
        if (alongOtherAxis) {
            tMin = std::max(mn + combinedPadding, tMin);
            tPref = std::max(pref + combinedPadding, tPref);
            tFlex = std::max(flex, tFlex);
        } else {
            tMin += mn + spacing;
            tPref += pref + spacing;
            tFlex += flex;
        }
    }
    // Each child added one spacing, so the last is taken off: three children of 20 with spacing 5
    // and no padding make 75 - 5 = 70.
    if (!alongOtherAxis && !rectChildren.empty()) {
        tMin -= spacing;
        tPref -= spacing;
    }
    tPref = std::max(tMin, tPref);
    SetLayoutInputForAxis(tMin, tPref, tFlex, axis);
}

float HorizontalOrVerticalLayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = int(childAlignment);
    // Relies on TextAnchor listing its values row by row, three to a row: LowerCenter is 7, so the
    // column is 1 (0.5) and the row is 2 (1.0).
    return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

float HorizontalOrVerticalLayoutGroup::GetStartOffset(int axis,
                                                      float requiredSpaceWithoutPadding) const {
    float required =
        requiredSpaceWithoutPadding + (axis == 0 ? padding.Horizontal() : padding.Vertical());
    float available = GetNode().Size()[axis];
    // With size 100, padding 10 on both sides and a block of 40, the surplus is 40, and centring
    // starts the block at 10 + 20 = 30.
    float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildAlongAxis(Node& child, int axis, float pos) {
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? Edge::Left : Edge::Top, pos,
                                        child.SizeDelta()[axis]);
}

void HorizontalOrVerticalLayoutGroup::SetChildAlongAxis(Node& child, int axis, float pos,
                                                        float size) {
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? Edge::Left : Edge::Top, pos, size);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = GetNode().Size()[axis];
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignmentOnAxis = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == 1);
    if (alongOtherAxis) {
        float innerSize = size - (axis == 0 ? padding.Horizontal() : padding.Vertical());
        for (Node* child : rectChildren) {
            float mn, pref, flex;
            GetChildSizes(*child, axis, controlSize, forceExpand, mn, pref, flex);
            // A flexible child may fill the inner size, others stop at their preferred size: min
            // 30 and preferred 50 in an inner 80 give 50, or 80 when flexible. Taking the larger
            // of mn and upper keeps the bounds in the order std::clamp requires.
            float upper = flex > 0 ? size : pref;
            float required = std::clamp(innerSize, mn, std::max(mn, upper));
            float start = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // The child keeps its size and is aligned inside its cell: 20 wide in a cell of
                // 50, centred, it moves by 15.
                float offsetInCell = (required - child->SizeDelta()[axis]) * alignmentOnAxis;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float itemFlexibleMultiplier = 0;
    float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        // With nobody to take the surplus, the whole block shifts by the alignment. The preferred
        // total includes the padding and GetStartOffset adds it again, hence the subtraction.
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) -
                                           (axis == 0 ? padding.Horizontal() : padding.Vertical()));
        else if (GetTotalFlexibleSize(axis) > 0)
            itemFlexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0;
    // Places the group between its minimum (0) and preferred (1) size: 150 between 100 and 200
    // gives 0.5, so a child of 20 to 60 gets 40. Equal totals are left out, as they would divide
    // by zero.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = Clamp01((size - GetTotalMinSize(axis)) /
                             (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    for (Node* child : rectChildren) {
        float mn, pref, flex;
        GetChildSizes(*child, axis, controlSize, forceExpand, mn, pref, flex);
        float childSize = Lerp(mn, pref, minMaxLerp) + flex * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - child->SizeDelta()[axis]) * alignmentOnAxis;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Steps by the cell and not by the child's own size, so uncontrolled children still keep
        // their share of the surplus around them.
        pos += childSize + spacing;
    }
}

} // namespace plat::ui
