// Vertical and horizontal stacking of a node's children: padding, spacing, child alignment,
// whether the group sets its children's sizes (control child size) and whether children share
// the surplus (force expand).
//
// The group is also a layout element: it reports the minimum, preferred and flexible size of
// its stack, so a content size fitter on the same node grows it with its children. Subclasses
// may replace any of the four passes; the helpers they need are protected.
#pragma once

#include "platform/ui/Widget.h"

#include <vector>

namespace plat::ui {

// Where a block sits in its container: rows upper, middle, lower; columns left, centre, right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

class HorizontalOrVerticalLayoutGroup : public Widget {
public:
    Padding padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    bool IsVertical() const { return vertical; }

    // --- layout element: the stack's sizes ---
    bool IsLayoutElement() const override { return true; }
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float MinWidth() const override { return totalMin[0]; }
    float PreferredWidth() const override { return totalPreferred[0]; }
    float FlexibleWidth() const override { return totalFlexible[0]; }
    float MinHeight() const override { return totalMin[1]; }
    float PreferredHeight() const override { return totalPreferred[1]; }
    float FlexibleHeight() const override { return totalFlexible[1]; }

    // --- controller: places the children ---
    bool IsLayoutController() const override { return true; }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, vertical); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, vertical); }

    // The active children that take part, in order (after the last layout).
    const std::vector<Node*>& RectChildren() const { return rectChildren; }
    // Every active child takes part (none ignores layout), so RectChildren is the draw list.
    bool CoversAllActiveChildren() const { return coversAll; }

    void RemapRefs(const CloneMap&) override { rectChildren.clear(); }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical(vertical) {}

    void CollectChildren();
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);
    void GetChildSizes(const Node& child, int axis, bool controlSize, bool childForceExpand,
                       float& min, float& preferred, float& flexible) const;
    // The start of a block of that size (without padding) under the child alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    // Pins the child to the top (y) or left (x) edge at pos, with or without a new size.
    static void SetChildAlongAxis(Node& child, int axis, float pos);
    static void SetChildAlongAxis(Node& child, int axis, float pos, float size);
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float GetTotalMinSize(int axis) const { return totalMin[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible[axis]; }

    std::vector<Node*> rectChildren;

private:
    bool vertical;
    bool coversAll = true;
    float totalMin[2] = {0, 0};
    float totalPreferred[2] = {0, 0};
    float totalFlexible[2] = {0, 0};
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    std::unique_ptr<Widget> Clone() const override { return CloneAs<VerticalLayoutGroup>(); }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    std::unique_ptr<Widget> Clone() const override { return CloneAs<HorizontalLayoutGroup>(); }
};

} // namespace plat::ui
