/*
 * Combines the enabled groups at and above a node by walking its parent links, giving one alpha or
 * one yes/no answer.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/ui/Node.h"

namespace plat::ui {

float CanvasGroup::AlphaFor(const Node& node) {
    float a = 1;
    for (const Node* n = &node; n; n = n->Parent())
        if (auto* g = n->GetWidget<CanvasGroup>(); g && g->IsEnabled()) {
            a *= g->alpha;
            // Tested after the multiply: 0.5 under a 0.4 parent gives 0.2, or 0.5 if the inner
            // group ignores parents.
            if (g->ignoreParentGroups)
                break;
        }
    return a;
}

bool CanvasGroup::AllowsInteraction(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent())
        if (auto* g = n->GetWidget<CanvasGroup>(); g && g->IsEnabled()) {
            if (!g->interactable)
                return false;
            if (g->ignoreParentGroups)
                break;
        }
    return true;
}

} // namespace plat::ui
