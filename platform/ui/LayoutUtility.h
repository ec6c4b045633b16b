// Reading a node's layout sizes from its layout elements: the element with the highest
// priority that has an opinion wins; equal priorities take the largest value.
#pragma once

namespace plat::ui {

class Node;

class LayoutUtility {
public:
    static float GetMinSize(const Node& node, int axis);
    // Never below the minimum.
    static float GetPreferredSize(const Node& node, int axis);
    static float GetFlexibleSize(const Node& node, int axis);
    // Whether any enabled element of the node asks to be left out of its parent's layout.
    static bool IgnoresLayout(const Node& node);
};

} // namespace plat::ui
