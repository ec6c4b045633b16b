// The chat list's layout: a vertical stack in which bubbles tagged "RightAligned" (the
// player's) sit against the right edge and all others against the left, each inset from its
// edge by the same amount.
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace ghostline {

struct LayoutConfig {
    static constexpr const char* RightAlignedTag = "RightAligned";
};

class MessagerLayoutGroup : public plat::ui::VerticalLayoutGroup {
public:
    // The widest a child may become (0: only the list's width limits it); a chat bubble
    // should not span the whole screen.
    float maxChildWidth = 0;

    std::unique_ptr<plat::ui::Widget> Clone() const override {
        return CloneAs<MessagerLayoutGroup>();
    }
    void SetLayoutHorizontal() override;
};

} // namespace ghostline
