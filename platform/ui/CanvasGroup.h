// Alpha, interactivity and pointer blocking for a whole subtree (fades of pages and panels).
#pragma once

#include "platform/ui/Widget.h"

namespace plat::ui {

class CanvasGroup : public Widget {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Ignores the groups above it (its alpha and flags are the whole story).
    bool ignoreParentGroups = false;

    std::unique_ptr<Widget> Clone() const override { return CloneAs<CanvasGroup>(); }

    // The product of the alphas of the groups over the node (1 without any).
    static float AlphaFor(const Node& node);
    // False when a group over the node is not interactable.
    static bool AllowsInteraction(const Node& node);
};

} // namespace plat::ui
