// Explicit layout sizes for a node, above what its text or image would report (-1: no
// opinion), or a request to be left out of the parent's layout.
#pragma once

#include "platform/ui/Widget.h"

namespace plat::ui {

// Reports stored numbers as a node's layout sizes. LayoutUtility passes over values below zero, so
// a field left at -1 leaves that size to the node's other elements. Where several have an opinion,
// the priority, 1 unless set, decides before the values are compared. The setters mark the layout
// dirty, so that a change can reach the next layout.
class LayoutElement : public Widget {
public:
    std::unique_ptr<Widget> Clone() const override { return CloneAs<LayoutElement>(); }

    bool IsLayoutElement() const override { return true; }
    int LayoutPriority() const override { return priority; }
    float MinWidth() const override { return minWidth; }
    float MinHeight() const override { return minHeight; }
    float PreferredWidth() const override { return preferredWidth; }
    float PreferredHeight() const override { return preferredHeight; }
    float FlexibleWidth() const override { return flexibleWidth; }
    float FlexibleHeight() const override { return flexibleHeight; }
    bool IgnoreLayout() const override { return ignoreLayout; }

    void SetMinWidth(float v) { Set(minWidth, v); }
    void SetMinHeight(float v) { Set(minHeight, v); }
    void SetPreferredWidth(float v) { Set(preferredWidth, v); }
    void SetPreferredHeight(float v) { Set(preferredHeight, v); }
    void SetFlexibleWidth(float v) { Set(flexibleWidth, v); }
    void SetFlexibleHeight(float v) { Set(flexibleHeight, v); }
    void SetIgnoreLayout(bool v) {
        // Marks the layout dirty even if the flag did not change, unlike the size setters, which
        // go through Set.
        ignoreLayout = v;
        SetLayoutDirty();
    }
    void SetPriority(int p) {
        priority = p;
        SetLayoutDirty();
    }

private:
    // Compares first, so a caller may set the same size repeatedly without asking for a new layout
    // each time.
    void Set(float& field, float v) {
        if (field != v) {
            field = v;
            SetLayoutDirty();
        }
    }
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    bool ignoreLayout = false;
    int priority = 1;
};

} // namespace plat::ui
