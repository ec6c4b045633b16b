/*
 * Settles on one layout number for a node from what its enabled layout elements report. Query does
 * the choosing for one kind of size on one axis, and the getters give it 0 as the answer for a
 * node without opinions.
 */
#include "platform/ui/LayoutUtility.h"

#include "platform/ui/Node.h"

namespace plat::ui {

namespace {

enum class Prop { Min, Preferred, Flexible };

float Query(const Node& node, int axis, Prop prop, float fallback) {
    float value = fallback;
    // Starts far below ordinary priorities, so the first opinion replaces the fallback even if it
    // is smaller.
    int priority = -(1 << 30);
    for (const auto& w : node.Widgets()) {
        if (!w->IsEnabled() || !w->IsLayoutElement())
            continue;
        float v = -1;
        switch (prop) {
        case Prop::Min:
            v = axis == 0 ? w->MinWidth() : w->MinHeight();
            break;
        case Prop::Preferred:
            v = axis == 0 ? w->PreferredWidth() : w->PreferredHeight();
            break;
        case Prop::Flexible:
            v = axis == 0 ? w->FlexibleWidth() : w->FlexibleHeight();
            break;
        }
        // Zero still counts as an opinion and can beat a larger value of lower priority.
        if (v < 0)
            continue;
        int p = w->LayoutPriority();
        // 50 at priority 0 against 30 at priority 1 gives 30; at equal priority it gives 50.
        if (p > priority) {
            priority = p;
            value = v;
        } else if (p == priority && v > value) {
            value = v;
        }
    }
    return value;
}

} // namespace

float LayoutUtility::GetMinSize(const Node& node, int axis) {
    return Query(node, axis, Prop::Min, 0);
}

float LayoutUtility::GetPreferredSize(const Node& node, int axis) {
    // Minimum and preferred may come from different elements, so a preferred 50 is raised to a
    // minimum of 80.
    float mn = GetMinSize(node, axis);
    float pref = Query(node, axis, Prop::Preferred, 0);
    return pref > mn ? pref : mn;
}

float LayoutUtility::GetFlexibleSize(const Node& node, int axis) {
    return Query(node, axis, Prop::Flexible, 0);
}

bool LayoutUtility::IgnoresLayout(const Node& node) {
    for (const auto& w : node.Widgets())
        if (w->IsEnabled() && w->IgnoreLayout())
            return true;
    return false;
}

} // namespace plat::ui
