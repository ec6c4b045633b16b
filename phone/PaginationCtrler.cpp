/*
 * Keeps the page count and the indicator's place in plain fields and mirrors them to the widgets
 * that exist. SetNumPages has to come before SetPageIndex, which does nothing while the count is
 * one or less.
 */
#include "phone/PaginationCtrler.h"

#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Toggle.h"

namespace ghostline {

void PaginationCtrler::HidePagination() {
    indicatorOn = false;
    bgEnabled = false;
    if (indicator)
        indicator->SetIsOnWithoutNotify(false);
    if (bg)
        bg->SetEnabled(false);
}

void PaginationCtrler::SetNumPages(int n) {
    if (n <= 1) {
        HidePagination();
    } else if (n > maxNumPages) {
        plat::Log::Error("out of maxNumPages bound");
    } else {
        // The pictures start at two marks, so 3 pages use index 1.
        bgSpriteIndex = n - 2;
        bgEnabled = true;
        if (bg) {
            if (size_t(bgSpriteIndex) < bgSprites.size())
                bg->SetSprite(bgSprites[size_t(bgSpriteIndex)]);
            bg->SetEnabled(true);
        }
    }
    curNumPages = n;
}

// With spacing 20, initOffset 0, maxNumPages 5 and 3 pages, page 1 lands at 20 + 0 + 2 * 10 = 40.
void PaginationCtrler::SetPageIndex(int i) {
    if (curNumPages <= 1)
        return;
    // The pictures of fewer marks are centred: each missing page shifts the first mark by
    // half a spacing of the full row.
    indicatorX = spacing * float(i) + initOffset + float(maxNumPages - curNumPages) * 10;
    indicatorOn = true;
    if (indicatorRectTrans) {
        plat::ui::Vec2 p = indicatorRectTrans->AnchoredPosition();
        indicatorRectTrans->SetAnchoredPosition({indicatorX, p.y});
    }
    if (indicator)
        indicator->SetIsOnWithoutNotify(true);
}

} // namespace ghostline
